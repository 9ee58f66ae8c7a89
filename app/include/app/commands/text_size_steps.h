// The text size steps of the navigation menu (items 11 to 14: one point
// larger or smaller, the next larger or smaller standard size). Least form
// until the text formatting commands are built: named in the call log.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

void StepTextSize(DocumentRecord* window, int16_t item);
