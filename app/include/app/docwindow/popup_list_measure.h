// The document window's measuring and drawing of its own owner-drawn menus
// (menu numbers 0 and 0xFE: the pop-up lists), least form: each call is
// recorded, the sizes left as the window system gave them, nothing drawn.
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
};
const PopupListMeasures& RecordedPopupListMeasures();
void ResetPopupListMeasuresForTest();
