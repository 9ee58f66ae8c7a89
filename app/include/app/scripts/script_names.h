// Scripts' names: the name record (catalogue key 1) in a script's level
// K17/K5/key of the document's file.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct DocumentRecord;

// The name of the script with the key (length-prefixed) into name (256
// bytes); false, and an empty name, when it has none.
bool ReadScriptName(DocumentRecord* document, const uint8_t* scriptKey, uint8_t* name);

// A script as the pop-ups list it: its key (length-prefixed, at most 7
// characters) and its name.
struct ScriptListEntry {
    std::array<uint8_t, 8> key{};
    std::array<uint8_t, 256> name{};
};
// The file's scripts in their stored order.
std::vector<ScriptListEntry> ListScripts(DocumentRecord* document);
