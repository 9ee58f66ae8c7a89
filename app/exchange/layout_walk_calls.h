// The layout walk as the plug-in call-back table offers it: a walk over
// the fields of a layout, or of every field of the file for the layout key
// K255, each with its layout object and the related rows it shows.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "exchange/column_walk.h"

struct DocumentRecord;

using ExternLayoutWalk = ColumnWalk;

// Begins the walk; false when the layout cannot be read (the walk then
// holds nothing to close). The walk yields field objects only, so
// fieldsOnly changes nothing; sorted orders them by their place on the
// layout (top, then left).
bool ExternOpenLayoutObjects(DocumentRecord* document, const uint8_t* layoutKey, uint8_t fieldsOnly,
                             uint8_t sorted, ExternLayoutWalk* walk);
// The next field: its qualified reference (kFieldRefRoom bytes), its
// object and the number of related rows it shows. False after the last.
bool ExternNextLayoutObject(ExternLayoutWalk* walk, uint8_t* fieldRef, ColumnObject* object,
                            int32_t* number);
// Frees the walk's slots and object list.
void ExternCloseLayoutObjects(ExternLayoutWalk* walk);
