// The open files and their scripts as the plug-in call-backs offer them.
#include "app/exchange/extern_files.h"

#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/scripts/script_names.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "toolbox/strings.h"

// Steps through the open files and through the script names of one file. A null file starts at the
// head of the open list, and ExternFindOpenFile uses the same stepping for its search. A script
// walk owns a slot from a successful open until ExternCloseScriptList frees it.
DocumentRecord* ExternNextOpenFile(DocumentRecord* file, uint8_t* name) {
    DocumentRecord* next = file ? file->next : OpenFileListHead();
    if (next && name)
        std::memcpy(name, FileSpecName(&next->spec), 1u + FileSpecName(&next->spec)[0]);
    return next;
}

// The first match wins. Case is ignored but accents count, so "NOTES" finds "Notes" while "resume"
// does not find "résumé".
DocumentRecord* ExternFindOpenFile(const uint8_t* name) {
    std::array<uint8_t, 256> found{};
    for (DocumentRecord* d = ExternNextOpenFile(nullptr, found.data()); d;
         d = ExternNextOpenFile(d, found.data()))
        if (EqualString(found.data(), name, false, true)) return d;
    return nullptr;
}

bool ExternOpenScriptList(DocumentRecord* d, ExternScriptWalk* walk) {
    *walk = ExternScriptWalk{};
    const KeyPath level{catalog::top::kScripts, catalog::kind::kItems};
    NewSlot(&walk->level);
    if (walk->level == slots::kNoSlot) return false;
    if (!SlotFindLevel(d->workingFile, level.data(), walk->level)) {
        // Freed here and marked as none, so that a close after a failed open does not free it
        // again.
        SlotFreeId(walk->level);
        walk->level = slots::kNoSlot;
        return false;
    }
    walk->document = d;
    return true;
}

// Keys whose name cannot be read are passed over, so false means that the list has ended or was
// never opened.
bool ExternNextScriptName(ExternScriptWalk* walk, uint8_t* name) {
    std::array<uint8_t, 256> key{};
    while (walk->level != slots::kNoSlot && SlotNextKey(walk->level, key.data()))
        if (ReadScriptName(walk->document, key.data(), name)) return true;
    return false;
}

void ExternCloseScriptList(ExternScriptWalk* walk) {
    if (walk->level != slots::kNoSlot) SlotFreeId(walk->level);
    *walk = ExternScriptWalk{};
}
