// The Objects menu's operations on a document window's OLE objects: the
// Links and Insert Object dialogs, a verb of the selected object, the
// Convert dialog. Least forms until the OLE container glue is built: each
// is named in the call log with its arguments; the verb count asks the OLE
// library.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;
struct QxOleObject;

void EditLinksCommand(DocumentRecord* window);
void InsertObjectCommand(DocumentRecord* window);
// Performs verb number verb (from 0) of the selected object.
void DoObjectVerbCommand(DocumentRecord* window, int16_t verb);
void ConvertObjectCommand(DocumentRecord* window, QxOleObject* object);

// The OLE object the Objects menu acts on: in Layout mode the object
// remembered as pending, otherwise that of the container field being
// edited (none yet: no container field holds an OLE object).
QxOleObject* CommandOleObject(DocumentRecord* window);
// How many verbs the object has (0 for none).
int32_t ObjectVerbCount(QxOleObject* object);
