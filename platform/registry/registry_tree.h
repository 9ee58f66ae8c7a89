// The registry's keys and values in memory, and their text file form
// (internal to the platform layer). Names are cp1252 and compared without
// regard to case; each keeps the spelling it was created with.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace plat::reg {

struct Value {
    std::string name;  // "" is the key's default value
    DWORD type;
    std::string data;  // the bytes exactly as set
};

struct Key {
    std::string name;
    std::vector<Value> values;               // in the order first set
    std::vector<std::unique_ptr<Key>> keys;  // sorted by name, case folded

    Key* Find(std::string_view keyName);
    Key& Add(std::string_view keyName);  // the existing key of that name, or a new one
    bool Remove(std::string_view keyName);
    Value* FindValue(std::string_view valueName);
    void SetValue(std::string_view valueName, DWORD type, std::string data);
    bool RemoveValue(std::string_view valueName);
};

// The two top-level keys.
enum class Root { ClassesRoot, CurrentUser };
constexpr Root kRoots[] = {Root::ClassesRoot, Root::CurrentUser};
const char* RootName(Root root);

struct Tree {
    Key classesRoot{"HKEY_CLASSES_ROOT", {}, {}};
    Key currentUser{"HKEY_CURRENT_USER", {}, {}};
    Key& root(Root r) { return r == Root::ClassesRoot ? classesRoot : currentUser; }
    const Key& root(Root r) const { return r == Root::ClassesRoot ? classesRoot : currentUser; }
};

// Reads the file form; false when a line is malformed (out is then partial).
bool ParseTree(std::string_view text, Tree& out);
std::string FormatTree(const Tree& tree);

}  // namespace plat::reg
