// Fields that Define Fields made, placed on the current layout: for each,
// in the order the fields were made, a label (a text object holding the
// field's name) and the field object on one row below the lowest object of
// the body, the body growing to hold them and the parts below moving down
// with their objects.
//
// Geometry (layout units): the label at kLabelLeft, kLabelWidth wide; the
// field at kFieldLeft, kFieldWidth by kFieldHeight (containers
// kContainerWidth by kContainerHeight); kRowGap between rows and below the
// lowest object. Both take the program's default font.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

constexpr int16_t kLabelLeft = 16, kLabelWidth = 96, kFieldLeft = 120;
constexpr int16_t kFieldWidth = 240, kFieldHeight = 16;
constexpr int16_t kContainerWidth = 120, kContainerHeight = 90;
constexpr int16_t kRowGap = 8;

// Places every field whose key follows highestBefore (the last field id
// before the run) on the document's current layout; the caller holds the
// layout's edit lock and saves the layout. Nothing without a current
// layout. The count of fields placed.
int16_t PlaceNewFields(DocumentRecord* document, const uint8_t* highestBefore);
