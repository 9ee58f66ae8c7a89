// The document window's measuring and drawing of its own owner-drawn menus
// (menu numbers 0 and 0xFE: the pop-up lists): the items of the value-list
// menu (0xFE) are measured and drawn in the field's menu font (the check
// mark at the left, the text after it); other items keep the sizes the
// window system gave them. Every call is recorded.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "win/owner_draw.h"

void MeasurePopupListItem(MEASUREITEMSTRUCT* measure);
void DrawPopupListItem(const DRAWITEMSTRUCT* draw);

// The calls so far and the item id of the last; tests start from none.
struct PopupListMeasures {
    int32_t calls = 0;
    uint32_t lastItem = 0;
    int32_t draws = 0;
    uint32_t lastDrawn = 0;
    int32_t lastWidth = 0, lastHeight = 0;  // the last value-list item measured
};
const PopupListMeasures& RecordedPopupListMeasures();
void ResetPopupListMeasuresForTest();
