// The pop-up lists' measure-item and draw-item calls, recorded.
#include "app/docwindow/popup_list_measure.h"

namespace {
PopupListMeasures g_measures;
}  // namespace

void MeasurePopupListItem(MEASUREITEMSTRUCT* measure) {
    ++g_measures.calls;
    g_measures.lastItem = measure->itemID;
}

void DrawPopupListItem(const DRAWITEMSTRUCT* draw) {
    ++g_measures.draws;
    g_measures.lastDrawn = draw->itemID;
}

const PopupListMeasures& RecordedPopupListMeasures() {
    return g_measures;
}

void ResetPopupListMeasuresForTest() {
    g_measures = PopupListMeasures{};
}
