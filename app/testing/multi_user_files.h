// A new database file whose stored window settings say multi-user, so that
// its open hosts it: for the tests and for the peer program.
#pragma once

#include "app/docwindow/document_state.h"
#include "app/files/access_privileges.h"
#include "app/slots/slots.h"
#include "toolbox/file_spec.h"

// Made and closed again; false when it cannot be created.
inline bool MakeMultiUserDatabase(FileSpec spec) {
    FileRecord file{};
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    const bool made = CreateFileSlot(s, &spec, &file);
    if (made) {
        GiveEmptyPasswords(s);
        WindowStateRecord settings;
        InitWindowState(&settings);
        settings.flags &= ~1u;
        StoreWindowState(s, settings);
        CloseFileSlot(s);
    }
    SlotFreeId(s);
    return made;
}
