// The current layout of a document: its object list, loaded in the layout
// list table under the index the document record keeps.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

struct DocumentRecord;

// Locks the current layout's object array and gives it with its count;
// none and 0 when the document has no current layout loaded.
void LockLayout(DocumentRecord* doc, Handle* objects, int16_t* count);
void UnlockLayout(DocumentRecord* doc);
