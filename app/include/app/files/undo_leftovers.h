// The undo snapshots a document window keeps in its file (catalogue keys 62
// and 63, a record or a level each) belong to one session of the window. A
// crash leaves them behind: the open of a file deletes them before its
// window shows, and so does Recover.
//
// Thread: the program's main thread only.
#pragma once

#include "app/slots/slots.h"

// Deletes what either undo key holds at the top level of the file at the
// slot; a read-only file or no slot is left alone. True when anything was
// there.
bool DeleteUndoKeys(slots::Slot file);
