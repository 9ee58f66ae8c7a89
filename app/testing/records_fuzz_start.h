// Start-up shared by the fuzz targets over the record layer: a fresh
// platform root, the memory zone, the record layer's state and the engine.
// Aborts when the engine does not start, since no input could then mean
// anything.
#pragma once

#include <cstdlib>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/shell/engine_start.h"
#include "app/shell/test_reset.h"
#include "app/slots/slots.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "toolbox/memory.h"

inline void StartRecordsLayerForFuzz() {
    plat::ResetForTest(MakeFuzzRoot());
    MemInitZone();
    ResetRecordsLayerForTest();
    StartEngine();
    if (SlotState().lastEngineError != 0) std::abort();
}

// A new empty database file at the Windows path, opened as a document.
inline DocumentRecord* OpenNewFileForFuzz(const char* path) {
    FileSpec spec{};
    MakeFileSpec(path, &spec);
    FileRecord file{};
    slots::Slot made = slots::kNoSlot;
    NewSlot(&made);
    if (!CreateFileSlot(made, &spec, &file)) std::abort();
    GiveEmptyPasswords(made);
    CloseFileSlot(made);
    SlotFreeId(made);
    DocumentRecord* document = nullptr;
    if (OpenDocument(&document, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                     nullptr) != 0 ||
        !document)
        std::abort();
    return document;
}
