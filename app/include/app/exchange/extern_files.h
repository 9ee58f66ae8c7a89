// What the plug-in call-backs offer of the open files and their scripts:
// the open-file list walked and searched by name, and the walk over a
// file's script names (the name records of the scripts level K17/K5).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"

struct DocumentRecord;

// The open file after `file` (none: the first) in the order of the
// open-file list, its file name (256 bytes, none: not wanted) in name; none
// after the last.
DocumentRecord* ExternNextOpenFile(DocumentRecord* file, uint8_t* name);
// The open file whose name equals name, case ignored; none when none does.
DocumentRecord* ExternFindOpenFile(const uint8_t* name);

struct ExternScriptWalk {
    DocumentRecord* document = nullptr;
    slots::Slot level = slots::kNoSlot;  // in the scripts level, key order
};
// False when the file has no scripts level (nothing to close).
bool ExternOpenScriptList(DocumentRecord* document, ExternScriptWalk* walk);
// The next script's name (256 bytes); scripts without a name record are
// passed over. False after the last.
bool ExternNextScriptName(ExternScriptWalk* walk, uint8_t* name);
void ExternCloseScriptList(ExternScriptWalk* walk);
