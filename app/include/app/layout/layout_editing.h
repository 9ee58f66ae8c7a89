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
// The window keeps no layout: changes not yet written are written, the
// object list and the part list freed.
void CloseCurrentLayout(DocumentRecord* document);
// Writes the current layout's objects and parts back (reserved: 0).
void SaveCurrentLayout(DocumentRecord* document, int16_t reserved);
// The current layout's edit lock (a host lock in a shared file): false
// after error 3400 (the file may not be changed) or 3401 (another user
// edits the layout), or without a message when the layout is gone.
bool LockLayoutForEditing(DocumentRecord* document);
// What RefreshLayoutObjects builds: 0 the fields Define Fields just made,
// 1 a standard layout (its parts and the fields), 2 a blank one (its parts).
enum : int16_t { kNewFieldsOnLayout = 0, kStandardLayout = 1, kBlankLayout = 2 };
// Types 1 and 2 give the layout the standard parts (Header 19, Body 234,
// Footer 18) in place of its part list. Types 0 and 1 place the fields
// created after highestBefore (none: no field is new) on the layout
// (new_field_placement.h). Then the field objects' cached class and type
// are read again from the field definitions. The caller holds the layout's
// edit lock and writes the layout back.
void RefreshLayoutObjects(DocumentRecord* document, int16_t type, const uint8_t* highestBefore);
// The layout's access flag derived again from the privileges; a writable
// file opened by itself first gets the current layout's field index back
// when it was dropped.
void RefreshLayoutAccess(DocumentRecord* document, int16_t reserved);
