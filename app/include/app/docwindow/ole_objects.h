// The live OLE objects of document windows: the two handles the program
// attaches to each object record of the OLE library (its reference record
// and its user data), freed with the record.
//
// Thread: the program's main thread only (OLE's own rule).
#pragma once

#include <cstdint>

struct QxOleObject;

// Deletes the object record and frees its reference and user handles; the
// OLE library's result, 0 for no object.
int32_t DisposeOleObject(QxOleObject* object);
