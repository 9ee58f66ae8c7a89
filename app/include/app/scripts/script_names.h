// Scripts' names: the name record (catalogue key 1) in a script's level
// K17/K5/key of the document's file.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The name of the script with the key (length-prefixed) into name (256
// bytes); false, and an empty name, when it has none.
bool ReadScriptName(DocumentRecord* document, const uint8_t* scriptKey, uint8_t* name);
