// Busy states and progress displays of long operations, and the record of
// host call-backs the engine gets (the same calls, so that the engine's own
// long operations show the program's dialogs and can be cancelled).
//
// Every busy state pushes a busy cursor (shown only after 45 ticks) and
// counts as a modal state until it ends. A progress display shows its
// dialog only when the operation lasts: 240 ticks after its start (or
// after the last new range), or at once when asked for. The poll is
// throttled to one real look every 6 ticks across all busy states, and a
// showing dialog's counter and bar are updated at most every 45 ticks.
// Cancelling (Escape, or the dialog's Stop or Cancel button) is only
// reported: the caller decides what to undo.
//
// Times are ticks (1/60 second, TickCount).
//
// Thread: the program's main thread only. Polling runs other code
// re-entrantly (the dialog's messages, the networking module's messages,
// the sharing poll, the cursor animation): callers of UpdateProgress must
// be in a consistent state when they call it.
#pragma once

#include <array>
#include <cstdint>

#include "app/support/dialog_manager.h"
#include "engine/file_layer.h"
#include "toolbox/grafport.h"

// One running progress display; its handle is a pointer to it. Zero-filled
// when made.
struct ProgressRecord {
    int16_t dialogId;     // the display's template; 0: no dialog (none could open)
    uint8_t cancellable;  // Escape and the dialog's button may cancel
    uint8_t cancelled;    // the user cancelled
    DialogPtr dialog;     // null until shown
    GrafPtr savedPort;    // current when the dialog was shown, restored at the end
    HWND countItem;       // the empty static that shows the counter; null for none
    int16_t barItem;      // the item that became the bar; 0 for none
    int16_t cancelItem;   // the Stop or Cancel button; 0 for none
    int32_t rangeStart;   // equal to rangeEnd for an operation of unknown length
    int32_t rangeEnd;
    int32_t lastValue;        // value last shown
    uint32_t lastUpdateTime;  // last display update (the start until then)
    // A text (string list entry) for an item once the dialog shows; item
    // -1 for none.
    int16_t pendingTextItem, pendingList, pendingIndex;
    std::array<std::array<uint8_t, 64>, 4> paramTexts;  // ^0 to ^3, 63 characters at most
};

// The handles of busy states without a display: Escape may cancel (null:
// also what a failed StartProgress leaves), or nothing may.
inline const ProgressRef kBusyHandleEscape = nullptr;
inline ProgressRef BusyHandlePlain() {
    return reinterpret_cast<ProgressRef>(~uintptr_t{0});
}
// The record behind a handle; null for the two busy handles.
ProgressRecord* ProgressRecordOf(ProgressRef handle);

// The eight call-backs in the engine's order.
void FillAssistsCallbacks(AssistsCallbacks* record);

// A busy state: busy cursor 3 (escape allowed) or 4, *out the matching busy
// handle.
void WINAPI BeginBusy(ProgressRef* out, uint8_t escapeAllowed);
// A busy state with a display of template dialogId over rangeStart to
// rangeEnd (equal: unknown length); while a script runs that lets no user
// cancel it, cancellable is off. The current parameter texts are kept for
// the dialog (each cut to 63 characters). Not shown yet.
void WINAPI StartProgress(ProgressRef* out, uint8_t cancellable, int16_t dialogId,
                          int32_t rangeStart, int32_t rangeEnd);
// Ends any busy state: a showing dialog shows the range's end once more and
// goes; the cursor is popped; *handle becomes null.
void WINAPI EndProgress(ProgressRef* handle);
// Non-zero to go on, 0 when the user cancelled. At most one real poll
// every 6 ticks; calls in between answer "go on" at once.
uint8_t WINAPI UpdateProgress(ProgressRef handle, int32_t value);
// A new range, shown from its start; before the dialog shows this
// restarts its wait. Nothing for a busy handle.
void WINAPI SetProgressRange(ProgressRef handle, int32_t rangeStart, int32_t rangeEnd);
// The item shows entry index of string list `list` (kept for the moment
// the dialog shows when it is not showing yet).
void WINAPI SetProgressText(ProgressRef handle, int16_t item, int16_t list, int16_t index);
// ^0 to ^3 of the display (length-prefixed; null for an empty text).
void WINAPI SetProgressParamTexts(ProgressRef handle, const uint8_t* t0, const uint8_t* t1,
                                  const uint8_t* t2, const uint8_t* t3);
// The display's dialog, shown at once if it is not showing; null when it
// has none.
HWND WINAPI GetProgressDialog(ProgressRef handle);

// One real poll: true when the user cancelled (Escape when escapeAllowed,
// or the dialog's cancel item). Also serves the sharing connections, hands
// the networking module its messages (without a showing dialog) and
// animates the cursor.
bool PollProgressCancel(ProgressRecord* record, bool escapeAllowed);
// Whether Escape is down or waiting, while the program is active; the key
// messages up to and including that Escape go (keys typed before it with
// them). Also polls the sharing connections and animates the cursor.
bool CheckEscapeKey();
// Key messages: the character in the low byte, the key code (toolbox
// numbering) in bits 8 to 15. Escape is key code 53; delete is a
// backspace, 27 or 127 from any other key.
bool IsEscapeKey(uint32_t message);
bool IsDeleteKey(uint32_t message);

// Tests: the throttle forgotten (the next UpdateProgress polls).
void ResetProgressForTest();
// Tests: the real polls UpdateProgress made (the calls the throttle let
// through) since the process started.
uint32_t ProgressPollsForTest();
