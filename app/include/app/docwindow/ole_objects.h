// The live OLE objects of document windows: the two handles the program
// attaches to each object record of the OLE library (its reference record
// and its user data), freed with the record.
//
// Thread: the program's main thread only (OLE's own rule).
#pragma once

#include <cstdint>

#include "toolbox/window_records.h"
#include "win/types.h"

struct DocumentRecord;
struct QxOleObject;

// Deletes the object record and frees its reference and user handles; the
// OLE library's result, 0 for no object.
int32_t DisposeOleObject(QxOleObject* object);

// The open verb on the active container's object (Option-Enter): the
// window's undo is dropped first, as for any verb. The OLE library runs no
// verb yet, so the object opens in no server; the field stays active
// either way. False without an object.
bool OpenActiveObject(DocumentRecord* window, QxOleObject* object);

// A notification the OLE library sent a document window, or deferred work
// the container glue posted to it (0x406 to 0x408), with the window's
// record; its result. No object is embedded or linked yet: 0.
LRESULT HandleOleNotification(WindowPtr window, UINT message, WPARAM wParam, LPARAM lParam);
