// Busy states, progress displays and the engine's call-backs.
#include "app/support/progress.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/progress_items.h"
#include "app/support/progress_services.h"
#include "app/support/resource_access.h"
#include "app/support/responder.h"
#include "app/support/script_services.h"
#include "app/support/text_operations.h"
#include "support/dialog_records.h"
#include "toolbox/datetime.h"
#include "win/input.h"
#include "win/windows.h"

namespace {

// Ticks between two real polls, before a dialog shows, and between two
// display updates.
constexpr uint32_t kPollTicks = 6;
constexpr uint32_t kDialogDelay = 240;
constexpr uint32_t kDisplayTicks = 45;
// Open flags of the dialog: the busy cursor stays, refused while the
// frame is minimised or the program inactive, no template id recorded.
constexpr uint16_t kProgressDialogFlags = 0x1803;
constexpr int16_t kCancellableBusy = 3, kPlainBusy = 4;
constexpr int16_t kParamTextLength = 63;
// The items among which the bar, the counter and the button are found.
constexpr int16_t kFirstSearchedItem = 2, kLastSearchedItem = 4;
// The networking module's window messages.
constexpr UINT kFirstNetworkMessage = 0x419, kLastNetworkMessage = 0x432;
constexpr uint8_t kEscapeKeyCode = 53;

uint32_t g_lastPoll = 0;
uint32_t g_polls = 0;

// True only while a script runs that forbids the user to abort; with no script services installed
// it is false.
bool UserAbortOff() {
    return InstalledServices<ScriptServices>::Installed() && Scripts().ScriptRunning() &&
           !Scripts().UserMayAbort();
}

ProgressServices* Services() {
    return InstalledServices<ProgressServices>::Installed()
               ? &InstalledServices<ProgressServices>::Get()
               : nullptr;
}

// Truncation works on a local copy, so the caller's text stays as it is. At most 63 characters and
// the length byte fill the 64 bytes; a null text becomes an empty string.
void CopyParam(std::array<uint8_t, 64>& into, const uint8_t* text) {
    uint8_t t[256] = {0};
    if (text) std::memcpy(t, text, size_t(text[0]) + 1);
    TruncatePStr(t, kParamTextLength);
    std::memcpy(into.data(), t, size_t(t[0]) + 1);
}

// Runs with the display's dialog current (item calls work on the current
// dialog; another dialog may be up above it).
template <typename Step>
void InDialog(const ProgressRecord* r, Step step) {
    const DialogPtr was = SetCurrentDialog(r->dialog);
    step();
    SetCurrentDialog(was);
}

void ShowIndexedText(const ProgressRecord* r, int16_t item, int16_t list, int16_t index) {
    uint8_t text[256];
    GetIndexedString(text, list, index);
    InDialog(r, [&] { SetItemText(item, text); });
}

// Also restarts the clock that ProgressTick measures from. Before the dialog exists only the time
// and the value are recorded, so a call then puts off the dialog's opening as well.
void UpdateProgressDisplay(ProgressRecord* r, int32_t value) {
    if (r->dialog && r->barItem)
        SetProgressValue(r->dialog, r->barItem, value, r->rangeStart, r->rangeEnd);
    if (r->dialog && r->countItem && value != r->lastValue) {
        // With no range and a value of 0 the counter is blank instead of showing "0".
        const bool none = r->rangeStart == 0 && r->rangeEnd == 0 && value == 0;
        SetWindowTextA(r->countItem, none ? "" : std::to_string(value).c_str());
    }
    r->lastUpdateTime = TickCount();
    r->lastValue = value;
    // The user sees the update once the dialog is on screen (the first one
    // is told when the dialog has been shown).
    if (r->dialog && IsWindowVisible(r->dialog))
        shell::CurrentResponder().ProgressDisplayed(r->dialog);
}

// Takes the first item of each kind. A static text counts as the counter only while it is empty,
// so this runs before any pending text is shown.
void FindItems(ProgressRecord* r) {
    for (int16_t item = kFirstSearchedItem; item <= kLastSearchedItem; ++item) {
        const int16_t type = GetItemType(item);
        if (!GetItemWindow(item)) continue;
        if (type == kUserItemType && !r->barItem) {
            InstallProgressItem(r->dialog, item, r->rangeStart, r->rangeEnd);
            r->barItem = item;
        } else if (type == kButtonItemType && !r->cancelItem) {
            r->cancelItem = item;
            if (UserAbortOff()) HideDialogItem(item);
        } else if (type == kStaticItemType && !r->countItem && GetItemString(item).empty()) {
            r->countItem = GetItemWindow(item);
        }
    }
}

void ShowProgressDialog(ProgressRecord* r, int32_t value) {
    // Saved before OpenDialog can change the port; EndProgress sets it again.
    GetPort(&r->savedPort);
    r->dialog = OpenDialog(r->dialogId, kProgressDialogFlags);
    if (!r->dialog) {
        // An id of 0 marks the failure, so that neither ProgressTick nor GetProgressDialog tries
        // again.
        r->dialogId = 0;
        return;
    }
    // These are the texts kept in the record, not whatever the parameters hold by the time the
    // dialog opens.
    ParamText(r->paramTexts[0].data(), r->paramTexts[1].data(), r->paramTexts[2].data(),
              r->paramTexts[3].data());
    InDialog(r, [&] {
        FindItems(r);
        if (r->cancelItem) SetDefaultAndCancel(-1, r->cancelItem);
    });
    // A text set before the dialog existed is shown now; -1 means there is none.
    if (r->pendingTextItem != -1)
        ShowIndexedText(r, r->pendingTextItem, r->pendingList, r->pendingIndex);
    r->pendingTextItem = -1;
    UpdateProgressDisplay(r, value);
    SetupDialogItems(r->dialog);
    UpdateWindow(r->dialog);
    shell::CurrentResponder().ProgressDisplayed(r->dialog);
}

void ProgressTick(ProgressRecord* r, int32_t value) {
    if (r->dialogId == 0) return;
    const uint32_t now = TickCount();
    if (!r->dialog) {
        // Until the dialog opens, lastUpdateTime is normally the start time. The unsigned
        // difference stays right when the tick count wraps.
        if (now - r->lastUpdateTime > kDialogDelay) ShowProgressDialog(r, value);
        return;
    }
    // Equal bounds mean that the total is unknown.
    const bool known = r->rangeStart != r->rangeEnd;
    // Reaching the end is shown at once, without waiting for the interval. With an unknown total
    // the call below moves the hatch one step in between.
    if (now - r->lastUpdateTime > kDisplayTicks || (known && value == r->rangeEnd)) {
        UpdateProgressDisplay(r, value);
        if (ProgressServices* s = Services()) s->IdleFlush();
    } else if (!known && r->barItem) {
        SetProgressValue(r->dialog, r->barItem, value, r->rangeStart, r->rangeEnd);
    }
}

void ChangeModalNesting(int by) {
    dialogs::State().modalNesting += by;
}

void PollHostsAndAnimate() {
    if (ProgressServices* s = Services()) s->PollHosts();
    AnimateCursor();
}

}  // namespace

// The two busy handles are mere markers and must not be read as records. They give null, as a null
// handle does, and callers then skip the record's work.
ProgressRecord* ProgressRecordOf(ProgressRef handle) {
    if (handle == kBusyHandleEscape || handle == BusyHandlePlain()) return nullptr;
    return static_cast<ProgressRecord*>(handle);
}

// The list is positional, so its order has to match the fields of AssistsCallbacks.
void FillAssistsCallbacks(AssistsCallbacks* record) {
    *record = {BeginBusy,        StartProgress,   EndProgress,           UpdateProgress,
               SetProgressRange, SetProgressText, SetProgressParamTexts, GetProgressDialog};
}

// Pushes a cursor and raises the modal nesting. EndProgress undoes both, so each BeginBusy or
// StartProgress needs one EndProgress.
void WINAPI BeginBusy(ProgressRef* out, uint8_t escapeAllowed) {
    PushCursor(escapeAllowed ? kCancellableBusy : kPlainBusy);
    *out = escapeAllowed ? kBusyHandleEscape : BusyHandlePlain();
    ChangeModalNesting(1);
}

void WINAPI StartProgress(ProgressRef* out, uint8_t cancellable, int16_t dialogId,
                          int32_t rangeStart, int32_t rangeEnd) {
    // Decided before BeginBusy, so that the cursor agrees with what the record allows.
    if (UserAbortOff()) cancellable = 0;
    BeginBusy(out, cancellable);
    auto* r = new (std::nothrow) ProgressRecord{};
    // The cursor and the nesting level are already in place, so the null handle must still go to
    // EndProgress, which undoes them without a record.
    if (!r) {
        *out = nullptr;
        return;
    }
    r->dialogId = dialogId;
    r->cancellable = cancellable ? 1 : 0;
    r->rangeStart = rangeStart;
    r->lastValue = rangeStart;
    r->rangeEnd = rangeEnd;
    r->lastUpdateTime = TickCount();
    r->pendingTextItem = -1;
    // The parameter texts are copied now because the dialog may open much later, when others could
    // be set.
    for (int16_t i = 0; i < 4; ++i) {
        uint8_t text[256];
        GetParamTextCopy(i, text);
        CopyParam(r->paramTexts[size_t(i)], text);
    }
    *out = r;
}

void WINAPI EndProgress(ProgressRef* handle) {
    if (ProgressRecord* r = ProgressRecordOf(*handle)) {
        if (r->dialog) {
            // Shows the bar at its end before the dialog closes.
            UpdateProgressDisplay(r, r->rangeEnd);
            DisposeDialog(&r->dialog);
            // Only an opened dialog has a port to give back.
            SetPort(r->savedPort);
        }
        delete r;
    }
    *handle = nullptr;
    // Runs for plain busy handles and null ones too, to balance BeginBusy.
    ChangeModalNesting(-1);
    PopCursor();
}

// Returns 1 to go on and 0 when the user cancels. Calls close together cost almost nothing: after
// a poll that ended at tick 100, calls up to tick 106 return 1 at once and the one at 107 polls.
// Their values are not shown, and the poll time is shared by all handles.
uint8_t WINAPI UpdateProgress(ProgressRef handle, int32_t value) {
    if (TickCount() - g_lastPoll <= kPollTicks) return 1;
    ++g_polls;
    ProgressRecord* r = ProgressRecordOf(handle);
    const bool escapeAllowed = r ? r->cancellable != 0 : handle == kBusyHandleEscape;
    if (r) ProgressTick(r, value);
    const bool cancelled = PollProgressCancel(r, escapeAllowed);
    if (cancelled) {
        SetCursorKind(kPlainBusy);
        // Kept in the record because a later call returns 0 only for a fresh cancel.
        if (r) r->cancelled = 1;
    }
    // Read again after the poll, so a slow poll does not use up the pause before the next one.
    g_lastPoll = TickCount();
    return cancelled ? 0 : 1;
}

void WINAPI SetProgressRange(ProgressRef handle, int32_t rangeStart, int32_t rangeEnd) {
    ProgressRecord* r = ProgressRecordOf(handle);
    if (!r) return;
    // The old range is shown as finished before the new one replaces it.
    UpdateProgressDisplay(r, r->rangeEnd);
    r->rangeStart = rangeStart;
    r->rangeEnd = rangeEnd;
    if (r->dialog && r->barItem)
        SetProgressValue(r->dialog, r->barItem, rangeStart, rangeStart, rangeEnd);
    UpdateProgressDisplay(r, rangeStart);
}

void WINAPI SetProgressText(ProgressRef handle, int16_t item, int16_t list, int16_t index) {
    ProgressRecord* r = ProgressRecordOf(handle);
    if (!r) return;
    if (r->dialog) {
        ShowIndexedText(r, item, list, index);
        return;
    }
    // There is one slot, so a later call before the dialog opens replaces the earlier text.
    r->pendingTextItem = item;
    r->pendingList = list;
    r->pendingIndex = index;
}

void WINAPI SetProgressParamTexts(ProgressRef handle, const uint8_t* t0, const uint8_t* t1,
                                  const uint8_t* t2, const uint8_t* t3) {
    ProgressRecord* r = ProgressRecordOf(handle);
    if (!r) return;
    if (r->dialog) {
        InDialog(r, [&] { SetDialogParamText(t0, t1, t2, t3); });
        return;
    }
    const uint8_t* texts[4] = {t0, t1, t2, t3};
    for (size_t i = 0; i < 4; ++i) CopyParam(r->paramTexts[i], texts[i]);
}

// Opens the dialog at once, without the usual delay. The result is null for a busy handle, for a
// dialog id of 0 and when the dialog cannot be opened.
HWND WINAPI GetProgressDialog(ProgressRef handle) {
    ProgressRecord* r = ProgressRecordOf(handle);
    if (!r) return nullptr;
    if (!r->dialog && r->dialogId != 0) ShowProgressDialog(r, r->lastValue);
    return r->dialog;
}

// Escape is tried first. Failing that, an open dialog gets its events, and without a dialog only
// the networking messages are taken, so other input stays queued.
bool PollProgressCancel(ProgressRecord* r, bool escapeAllowed) {
    bool cancelled = false;
    if (escapeAllowed && CheckEscapeKey()) {
        cancelled = true;
    } else if (r && r->dialog) {
        MSG m;
        // The peek leaves the message in the queue, so the loop relies on DialogEventStep to take
        // it out.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            int16_t hit = 0;
            // A hit on the cancel item counts only when cancelling is allowed.
            if (DialogEventStep(r->dialog, nullptr, &hit) && escapeAllowed && r->cancelItem &&
                hit == r->cancelItem) {
                cancelled = true;
                break;
            }
        }
    } else {
        MSG m;
        while (PeekMessageA(&m, nullptr, kFirstNetworkMessage, kLastNetworkMessage, PM_REMOVE))
            if (ProgressServices* s = Services()) s->NetworkMessage(m.message, m.wParam, m.lParam);
    }
    PollHostsAndAnimate();
    return cancelled;
}

bool CheckEscapeKey() {
    bool pressed = false;
    // GetAsyncKeyState sees the keyboard whichever program has the focus, so an Escape meant for
    // another one is ignored here.
    if (dialogs::State().activation & dialogs::kAppActive) {
        pressed = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
        // The key messages waiting: those up to and including an Escape
        // key-down go (keys typed ahead of it with them); without one they
        // all go back in their order.
        std::vector<MSG> keys;
        // All messages are collected before any is posted back; posting inside the loop would
        // fetch the same ones again without end.
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) keys.push_back(m);
        size_t kept = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].message == WM_KEYDOWN && keys[i].wParam == VK_ESCAPE) {
                pressed = true;
                // With A, Escape and B waiting, kept becomes 2 and only B is posted back.
                kept = i + 1;
                break;
            }
        for (size_t i = kept; i < keys.size(); ++i)
            PostMessageA(keys[i].hwnd, keys[i].message, keys[i].wParam, keys[i].lParam);
    }
    PollHostsAndAnimate();
    return pressed;
}

// The key code is in bits 8 to 15 and the character in the low byte: 0x351B has key code 53 and
// character 27.
bool IsEscapeKey(uint32_t message) {
    return ((message >> 8) & 0xFF) == kEscapeKeyCode;
}

// Character 27 counts only with a key code other than Escape's: 0x351B gives false, 0x471B true.
bool IsDeleteKey(uint32_t message) {
    const uint8_t c = uint8_t(message & 0xFF);
    return (c == 8 || c == 27 || c == 127) && !IsEscapeKey(message);
}

// g_polls runs on, so a test has to compare two readings of it.
void ResetProgressForTest() {
    g_lastPoll = 0;
}

uint32_t ProgressPollsForTest() {
    return g_polls;
}
