// Compiling scripts held in memory, for the compiler's tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script.h"

namespace qxrc::testing {

using Files = std::map<std::string, std::string>;

// Paths are matched as exact strings, so a test keys each file by the path the compiler will ask
// for, such as "inc/shared/cmds.h" for shared/cmds.h found through the include folder "inc".
inline CompileOptions InMemory(const Files& files, std::vector<std::string> includeDirs = {}) {
    CompileOptions o;
    o.includeDirs = std::move(includeDirs);
    // The map is captured by value, so the options stay usable after the caller's Files, often a
    // temporary, is gone.
    o.load = [files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    return o;
}

// The script must be stored under "main.rc"; without that entry the compiler throws because it
// cannot read it.
inline CompiledScript Compile(const Files& files, std::vector<std::string> includeDirs = {}) {
    return CompileScript("main.rc", InMemory(files, std::move(includeDirs)));
}

inline CompiledScript Compile(const std::string& script) {
    return Compile(Files{{"main.rc", script}});
}

// The message of the error the script raises ("" when it compiles).
inline std::string ErrorOf(const Files& files, std::vector<std::string> includeDirs = {}) {
    // Only CompileError becomes text; another kind of exception passes through and fails the test.
    try {
        Compile(files, std::move(includeDirs));
    } catch (const CompileError& e) {
        return e.what();
    }
    return "";
}
inline std::string ErrorOf(const std::string& script) {
    return ErrorOf(Files{{"main.rc", script}});
}

// The data of one resource; fails the test when it is missing.
inline std::vector<uint8_t> Data(const CompiledScript& s, const ResId& type, const ResId& name) {
    for (const Resource& r : s.resources)
        if (r.type.id == type.id && r.type.name == type.name && r.name.id == name.id &&
            r.name.name == name.name)
            return r.data;
    // ADD_FAILURE does not stop the test, so the empty result returned here can cause a second
    // mismatch in the caller.
    ADD_FAILURE() << "no resource " << type.Describe() << " " << name.Describe();
    return {};
}
inline ResId Num(uint16_t n) {
    return ResId{n, ""};
}
inline ResId Named(const std::string& s) {
    return ResId{0, s};
}

// Expected bytes, written field by field.
class Expect {
  public:
    Expect& b(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    // Low byte first: w(0x1234) adds 34 12. d() builds on this with the low word first, so
    // d(0x12345678) adds 78 56 34 12.
    Expect& w(uint16_t v) { return b(static_cast<uint8_t>(v & 0xFF)).b(static_cast<uint8_t>(v >> 8)); }
    Expect& d(uint32_t v) {
        return w(static_cast<uint16_t>(v & 0xFFFF)).w(static_cast<uint16_t>(v >> 16));
    }
    Expect& s(const std::string& text) {  // text and its zero byte
        raw(text);
        return b(0);
    }
    // Adds neither a length nor a terminator. A plain literal ends at its first zero byte, so text
    // that holds one must come as a std::string built with a length.
    Expect& raw(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    Expect& zeros(size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    // Lets a chain initialise a vector directly. EXPECT_EQ applies no such conversion, so there
    // the tests name the vector type.
    operator std::vector<uint8_t>() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace qxrc::testing
