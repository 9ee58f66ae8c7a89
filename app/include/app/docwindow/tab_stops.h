// Which layout objects take the insertion point, and the walk through the
// layout's tab order that Tab and Shift+Tab (and New Record, Perform Find,
// Revert) use to find the next field, row by row through portals.
// Positions are (row, object, repetition) as in record_commits.h; row 0
// stands for a field outside portals.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"

// anyClass: in Browse mode every field class may take the insertion point;
// resolve: the field's reference must resolve.
bool IsTabStop(DocumentRecord* document, const LayoutObjectEntry& entry, uint8_t anyClass,
               uint8_t resolve);
void NextTabStop(DocumentRecord* document, uint8_t forward, int32_t* row, int16_t* object,
                 int16_t* repetition);
// objects: the locked object array of the current layout. Whether the step
// moved to another row of the portal.
bool NextPortalRow(DocumentRecord* document, const LayoutObjectEntry* objects, uint8_t forward,
                   int16_t portal, int32_t* row, int16_t* object, int16_t* repetition);
// portal -1: any portal (filled in).
void FirstPortalField(DocumentRecord* document, int16_t* portal, int16_t* object,
                      int16_t* repetition);
void CurrentOrNextTabStop(DocumentRecord* document, uint8_t restart, uint8_t step, uint8_t forward,
                          int32_t* row, int16_t* object, int16_t* repetition);
void EnterNextField(DocumentRecord* document, uint8_t step, uint8_t forward);
