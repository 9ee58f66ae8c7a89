// Progress bars in dialog items, over the platform's progress control.
#include "app/support/progress_items.h"

#include <algorithm>

#include "app/support/item_drawing.h"
#include "support/dialog_records.h"
#include "win/commctrl.h"
#include "win/windows.h"

using dialogs::DialogItemRecord;

namespace {

constexpr int32_t kLargestPosition = 32767;

DialogItemRecord* BarRecord(DialogPtr dialog, int16_t item) {
    return dialogs::ItemRecord(dialog, item, dialogs::kProgressRecord, false);
}

// The item's rectangle in the dialog's client coordinates.
RECT ItemBounds(DialogPtr dialog, int16_t item) {
    RECT r{};
    HWND w = GetDlgItem(dialog, item);
    GetWindowRect(w, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(dialog, &tl);
    ScreenToClient(dialog, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

// The platform's bar over the item for unequal bounds: made when missing,
// its range set; hidden for equal ones so that the hatch shows.
void FitBar(DialogPtr dialog, DialogItemRecord* r) {
    const int32_t lo = std::min(r->progressFrom, r->progressTo) >> r->progressShift;
    const int32_t hi = std::max(r->progressFrom, r->progressTo) >> r->progressShift;
    if (r->progressFrom == r->progressTo) {
        if (r->progressBar) ShowWindow(r->progressBar, SW_HIDE);
        return;
    }
    if (!r->progressBar) {
        const RECT b = ItemBounds(dialog, r->item);
        r->progressBar =
            CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, b.left, b.top, b.right - b.left,
                            b.bottom - b.top, dialog, nullptr, nullptr, nullptr);
        if (!r->progressBar) return;
    }
    SendMessageA(r->progressBar, PBM_SETRANGE32, WPARAM(lo), LPARAM(hi));
    ShowWindow(r->progressBar, SW_SHOWNA);
}

// The control's position after a change of value; equal bounds show the
// hatch, which moves only where a value is set (and at each repaint).
void SetBarPosition(const DialogItemRecord* r) {
    if (r->progressBar && r->progressFrom != r->progressTo)
        SendMessageA(r->progressBar, PBM_SETPOS, WPARAM(ProgressBarPosition(*r)), 0);
}

int32_t Clamped(const DialogItemRecord* r, int64_t value) {
    return int32_t(std::clamp<int64_t>(value, std::min(r->progressFrom, r->progressTo),
                                       std::max(r->progressFrom, r->progressTo)));
}

}  // namespace

int16_t ProgressShift(int32_t from, int32_t to) {
    // Halved as signed numbers: a negative bound keeps its sign (as an
    // unsigned number it would stand for a huge one and the bar would
    // never move).
    int16_t shift = 0;
    auto outside = [](int32_t v) { return v > kLargestPosition || v < -kLargestPosition; };
    while (outside(from) || outside(to)) from >>= 1, to >>= 1, ++shift;
    return shift;
}

void InstallProgressItem(DialogPtr dialog, int16_t item, int32_t from, int32_t to) {
    HWND own = GetDlgItem(dialog, item);
    if (!own) return;
    DialogItemRecord* r = dialogs::ItemRecord(dialog, item, dialogs::kProgressRecord, true);
    if (!r) return;
    r->progressValue = from;
    r->progressFrom = from;
    r->progressTo = to;
    r->progressShift = ProgressShift(from, to);
    ShowWindow(own, SW_HIDE);
    FitBar(dialog, r);
    if (r->progressBar)
        SendMessageA(r->progressBar, PBM_SETPOS, WPARAM(std::min(from, to) >> r->progressShift), 0);
}

void SetProgressValue(DialogPtr dialog, int16_t item, int32_t value, int32_t from, int32_t to) {
    DialogItemRecord* r = BarRecord(dialog, item);
    if (!r) return;
    if (from != r->progressFrom || to != r->progressTo) {
        r->progressFrom = from;
        r->progressTo = to;
        r->progressShift = ProgressShift(from, to);
        FitBar(dialog, r);
    }
    if (from != to) {
        r->progressValue = Clamped(r, value);
        SetBarPosition(r);
    } else {
        DrawProgressItem(dialog, item);  // the hatch moves one step
    }
}

void AdvanceProgress(DialogPtr dialog, int16_t item, int32_t delta) {
    DialogItemRecord* r = BarRecord(dialog, item);
    if (!r) return;
    r->progressValue = Clamped(r, int64_t(r->progressValue) + delta);
    SetBarPosition(r);
}

bool GetProgressItem(DialogPtr dialog, int16_t item, ProgressItemState* state) {
    const DialogItemRecord* r = BarRecord(dialog, item);
    if (!r) return false;
    *state = {r->progressValue, r->progressShift, r->progressBar, r->hatchPhase};
    return true;
}
