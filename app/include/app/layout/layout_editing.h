// The current layout of a document window as Define Fields leaves it: read
// again from the file, its edit lock, its field objects brought up to date
// and written back. The layout is named by its key (length-prefixed
// component under 4, 5), kept in the document's layoutName.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The named layout becomes current again, its objects and parts read from
// the file.
void LoadCurrentLayout(DocumentRecord* document, const uint8_t* layoutKey);
// Writes the current layout's objects and parts back (reserved: 0).
void SaveCurrentLayout(DocumentRecord* document, int16_t reserved);
// The current layout's edit lock (a host lock in a shared file): false
// after error 3400 (the file may not be changed) or 3401 (another user
// edits the layout), or without a message when the layout is gone.
bool LockLayoutForEditing(DocumentRecord* document);
// Fields created after highestBefore (none: no field is new) are placed on
// the layout (new_field_placement.h); then the field objects' cached class
// and type are read again from the field definitions.
void RefreshLayoutObjects(DocumentRecord* document, int16_t reserved, const uint8_t* highestBefore);
// The layout's access flag derived again from the privileges.
void RefreshLayoutAccess(DocumentRecord* document, int16_t reserved);
