// Progress bars in dialog items: an item of a dialog becomes a bar over a
// range of 32-bit values. The platform's bar takes 16-bit positions, so
// both bounds are halved together (keeping their signs) until they fit in
// -32767..32767 and every value is shifted by as many places. A range whose
// bounds are equal has no known total: no bar then, the item shows a
// moving hatch (drawn with the item classes) that moves one step at each
// new value. The item's own window is hidden under the bar.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/dialog_manager.h"

// The item of dialog becomes a bar from `from` to `to` at value `from`;
// nothing when the item does not exist or no memory is left.
void InstallProgressItem(DialogPtr dialog, int16_t item, int32_t from, int32_t to);
// New bounds (when they changed) and the value, clamped into them; with
// equal bounds the hatch moves one step. Redrawn at once.
void SetProgressValue(DialogPtr dialog, int16_t item, int32_t value, int32_t from, int32_t to);
// The value moved by delta, clamped into the bounds (equal bounds: the
// value becomes `from`, the hatch keeps its phase), redrawn.
void AdvanceProgress(DialogPtr dialog, int16_t item, int32_t delta);

// The halvings that bring both bounds within -32767..32767.
int16_t ProgressShift(int32_t from, int32_t to);
// What the item holds: the value, the bar's window (null without one) and
// the hatch's phase; false when the item is no bar.
struct ProgressItemState {
    int32_t value = 0;
    int16_t shift = 0;
    HWND bar = nullptr;
    int16_t hatchPhase = 0;
};
bool GetProgressItem(DialogPtr dialog, int16_t item, ProgressItemState* state);
