// The dialog life cycle: opening (with its undo on failure), set-up and
// showing, the current dialog, disposal in or out of nesting order.
#include "app/support/dialog_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/script_services.h"
#include "app/support/toolbox_context.h"
#include "plat/assert.h"
#include "support/dialog_records.h"
#include "support/item_classes.h"
#include "win/dialogs.h"
#include "win/metrics.h"
#include "win/windows.h"

namespace dialogs {
namespace {

// The one shared state of this code: the table of open dialogs in order of opening, the current
// dialog, the nesting count, the activation bits and a waiting item hit. Functions without a
// dialog argument work on its current dialog. Table entries are added only in OpenDialog, so a
// window without an entry is refused by RecordOf and by the functions built on it.
DialogState g_state;

// Parked dialogs stand this far right of their place.
constexpr int kParkOffset = 8000;
// The Open dialog's template, measured to place a dialog above it.
constexpr int16_t kOpenDialogTemplate = 4000;
// Strings naming cancel buttons and the program.
constexpr int16_t kDoneList = 25000, kDoneIndex = 1;
// These two strings are tried only when no button carried the Done string, and then only on items
// 1 and 2.
constexpr int16_t kCancelList = 11, kCancelIndex = 3;
constexpr int16_t kWindowsList = 60, kWindowsIndex = 71;
constexpr int16_t kAppNameList = 25002, kAppNameIndex = 2;
// The error code of "not enough memory".
constexpr int16_t kOutOfMemoryError = 2;

// The low four style bits hold the kind of button, so check boxes and radio buttons fail here.
// Null is answered with false, which lets callers pass a GetDlgItem result straight in.
bool IsPushButton(HWND item) {
    if (!item || ItemTypeOf(item) != kButtonItemType) return false;
    const LONG style = GetWindowLongA(item, GWL_STYLE) & 0xF;
    return style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON;
}

// The button's text without its first "&", in the Macintosh set.
std::string ButtonText(HWND item) {
    char text[256] = "";
    GetWindowTextA(item, text, sizeof text);
    std::string s = text;
    // "&Cancel" gives "Cancel", and "A && B" gives "A & B", because one character is erased at the
    // first place found.
    if (const size_t amp = s.find('&'); amp != std::string::npos) s.erase(amp, 1);
    ToMac(&s);
    return s;
}

// The indexed string has its length in the first byte. An empty string matches nothing, so a
// button without text is not taken for a missing name.
bool TextIs(const std::string& text, int16_t list, int16_t index) {
    uint8_t s[256];
    GetIndexedString(s, list, index);
    return s[0] && text == std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// FALSE for every message leaves the work to the standard dialog handling, which is enough for a
// window that is measured and destroyed.
INT_PTR CALLBACK MeasuredDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Centres on the primary screen: on 1024 by 768, a dialog of 400 by 200 goes to x 312, y 284. Only
// the position changes; size, stacking order and activation stay.
void CentreDialog(DialogPtr dialog, uint16_t flags) {
    RECT r;
    GetWindowRect(dialog, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int x = (screenW - width) / 2;
    int y = (screenH - height) / 2;
    if (flags & kDialogAboveOpen) {
        // The Open dialog is made invisibly, centred and measured.
        HWND open = CreateDialogParamA(ResourceInstance, MAKEINTRESOURCEA(kOpenDialogTemplate),
                                       nullptr, MeasuredDialogProc, 0);
        // If the measured dialog cannot be made, y keeps its centred value. kDialogKeepTop is not
        // looked at once kDialogAboveOpen is set.
        if (open) {
            RECT o;
            GetWindowRect(open, &o);
            const int openTop = (screenH - (o.bottom - o.top)) / 2;
            DestroyWindow(open);
            // Five pixels stay free between the two. With an Open dialog 300 high on a screen 768
            // high, openTop is 234, so a dialog 200 high gets y 29. One 240 high would get -11 and
            // is held at 0.
            y = std::max(0, openTop - 5 - height);
        }
    } else if (flags & kDialogKeepTop) {
        y = r.top;
    }
    SetWindowPos(dialog, nullptr, x, y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Steps 1 to 7 of an opening, as they were done, so that a failure can undo
// them.
struct OpeningUndo {
    // Each field is set only once its step is done, so Undo can run after any number of steps and
    // touches nothing else. A null or false field means there is nothing to take back.
    bool counted = false;
    bool pushedPort = false;
    DialogPtr previous = nullptr;
    HWND previousFocus = nullptr;
    HWND disabledHook = nullptr;
    HWND disabledFileDialog = nullptr;

    void Undo() {
        DialogState& s = g_state;
        if (counted) --s.modalNesting;
        if (pushedPort) PopPort();
        if (disabledHook) EnableWindow(disabledHook, TRUE);
        if (disabledFileDialog) EnableWindow(disabledFileDialog, TRUE);
        if (previous) {
            // The previous dialog is enabled before the focus returns to one of its controls,
            // since a control in a disabled dialog gets no input. The control may be gone by now,
            // hence the IsWindow check.
            EnableWindow(previous, TRUE);
            s.current = previous;
            if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
        }
    }
};

// Replaces the static texts and buttons of the template by the program's own window classes and
// looks for the cancel button on the way. lastItem bounds the walk, so it must be set before this
// runs; numbers without a control are skipped.
void RecreateItems(DialogPtr dialog, DialogRecord* record) {
    for (int16_t n = 1; n <= record->lastItem; ++n) {
        HWND item = GetDlgItem(dialog, n);
        if (!item) continue;
        const int16_t type = ItemTypeOf(item);
        const LONG style = GetWindowLongA(item, GWL_STYLE);
        if (type == kStaticItemType) {
            // Of the old style only the low two bits, which hold the alignment, and SS_NOPREFIX
            // are carried over. A disabled state is put back by RecreateItem.
            RecreateItem(dialog, item, "QX3DlogStat",
                         WS_CHILD | WS_VISIBLE | DWORD(style & (SS_NOPREFIX | 0x3)));
        } else if (type == kButtonItemType) {
            // The new button is created enabled and then disabled by RecreateItem if the old one
            // was. When creation fails, the old window is still there and the steps below go on
            // with it.
            if (HWND made = RecreateItem(dialog, item, "QX3DlogButton",
                                         (DWORD(style) & ~DWORD(WS_DISABLED)) | WS_CHILD))
                item = made;
            if (DialogFont) SendMessageA(item, WM_SETFONT, WPARAM(DialogFont), FALSE);
            // The lowest numbered match wins, because a cancel item already found is not replaced.
            if (record->cancelItem == 0 && TextIs(ButtonText(item), kDoneList, kDoneIndex))
                record->cancelItem = n;
        }
    }
    if (record->cancelItem) return;
    // The first string is tried on both items before the second one, so a match for it on item 2
    // beats a match for the other on item 1.
    for (const auto& [list, index] :
         {std::pair{kCancelList, kCancelIndex}, std::pair{kWindowsList, kWindowsIndex}})
        for (int16_t n = 1; n <= 2 && !record->cancelItem; ++n) {
            HWND item = GetDlgItem(dialog, n);
            if (IsPushButton(item) && TextIs(ButtonText(item), list, index)) record->cancelItem = n;
        }
}

}  // namespace

DialogState& State() {
    return g_state;
}

// Searches from the newest entry back. The record is a heap object owned by its entry, so the
// pointer survives growth of the table but not the removal of the entry in DisposeDialog.
DialogRecord* RecordOf(DialogPtr dialog) {
    if (!dialog) return nullptr;
    auto& t = g_state.table;
    for (auto it = t.rbegin(); it != t.rend(); ++it)
        if (it->window == dialog) return it->record.get();
    return nullptr;
}

// Matches the number and ignores the kind. If an item has records of several kinds, the one added
// last is found, as AddItemRecord puts new ones in front.
DialogItemRecord* AnyItemRecord(DialogPtr dialog, int16_t item) {
    DialogRecord* r = RecordOf(dialog);
    for (DialogItemRecord* i = r ? r->items.get() : nullptr; i; i = i->next.get())
        if (i->item == item) return i;
    return nullptr;
}

// A record is identified by item and kind together. With make set, a missing one is added only if
// the dialog really has that control, so null can mean an unknown dialog, no such control or no
// memory.
DialogItemRecord* ItemRecord(DialogPtr dialog, int16_t item, uint8_t kind, bool make) {
    DialogRecord* r = RecordOf(dialog);
    if (!r) return nullptr;
    for (DialogItemRecord* i = r->items.get(); i; i = i->next.get())
        if (i->item == item && i->kind == kind) return i;
    return make && GetDlgItem(dialog, item) ? AddItemRecord(dialog, item, kind) : nullptr;
}

// Does not look for an existing record of the same item and kind; ItemRecord does that before
// calling here. The list owns its records, and callers only borrow the pointer.
DialogItemRecord* AddItemRecord(DialogPtr dialog, int16_t item, uint8_t kind) {
    DialogRecord* r = RecordOf(dialog);
    if (!r) return nullptr;
    std::unique_ptr<DialogItemRecord> made;
    // Skipping the allocation takes the same path as a lack of memory. The flag is cleared on the
    // next line, so it spoils one record only.
    if (!g_state.failNextItemRecord) made.reset(new (std::nothrow) DialogItemRecord);
    g_state.failNextItemRecord = false;
    if (!made) return nullptr;
    made->item = item;
    made->kind = kind;
    if (IsWindowEnabled(GetDlgItem(dialog, item)) && ItemTypeOf(GetDlgItem(dialog, item)) < 128)
        made->flags |= kItemEnabled;
    // The old list must move into the new record before the head is overwritten, or the records
    // already there would be destroyed.
    made->next = std::move(r->items);
    r->items = std::move(made);
    return r->items.get();
}

// The failed mark makes ModalDialog answer at once instead of waiting. It also limits the error
// report to one per dialog, however many items fail.
void MarkDialogFailed(DialogPtr dialog) {
    DialogRecord* r = RecordOf(dialog);
    if (!r || r->failed) return;
    r->failed = true;
    ReportError(kOutOfMemoryError);
}

// The cancel item comes first, so that a failed dialog ends as if it had been cancelled. Zero
// means there is none, and then the default item answers; an unknown dialog gives 1.
int16_t FailedDialogAnswer(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    if (!r) return 1;
    return r->cancelItem ? r->cancelItem : r->defaultItem;
}

// Puts a control of another class in the place of an old one, with the same number, rectangle,
// font, item type and enabled state. A null text means the old text is copied. If creation fails,
// null is returned and the old control is untouched; otherwise the old handle is dead afterwards.
HWND RecreateItem(DialogPtr dialog, HWND old, const char* className, DWORD style, DWORD exStyle,
                  const char* text) {
    RECT r;
    GetWindowRect(old, &r);
    POINT topLeft{r.left, r.top};
    // GetWindowRect gives screen coordinates, while a child window is placed in the client
    // coordinates of its parent.
    ScreenToClient(dialog, &topLeft);
    char oldText[1024] = "";
    if (!text) GetWindowTextA(old, oldText, sizeof oldText);
    const int id = GetDlgCtrlID(old);
    HWND made = CreateWindowExA(exStyle, className, text ? text : oldText, style, topLeft.x,
                                topLeft.y, r.right - r.left, r.bottom - r.top, dialog,
                                reinterpret_cast<HMENU>(intptr_t(id)), ResourceInstance, nullptr);
    if (!made) return nullptr;
    SendMessageA(made, WM_SETFONT, SendMessageA(old, WM_GETFONT, 0, 0), FALSE);
    // Standing directly behind the old control keeps the place in the tab order, which
    // SetupDialogItems follows when it picks the focus.
    SetWindowPos(made, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetItemTypeOf(made, ItemTypeOf(old));
    if (!IsWindowEnabled(old)) EnableWindow(made, FALSE);
    SetItemEnableMark(made, ItemEnableMark(old));
    // The focus has to be read while the old control exists, and is handed on only after that
    // control is gone.
    const bool focused = GetFocus() == old;
    RemoveItemProperties(old);
    DestroyWindow(old);
    if (focused) SetFocus(made);
    return made;
}

}  // namespace dialogs

using namespace dialogs;

// Opens a dialog over the current one, which stays disabled until the new one is disposed. On
// failure the steps noted in the undo record are taken back and null is returned. The set-up of
// title, focus and default button waits for ShowDialog or ModalDialog.
DialogPtr OpenDialog(int16_t templateId, uint16_t flags) {
    DialogState& s = g_state;
    OpeningUndo undo;
    if (flags & kDialogCountsModal) ++s.modalNesting, undo.counted = true;
    const bool frameDown = FrameWindow && IsIconic(FrameWindow);
    const bool inactive = !(s.activation & kAppActive);
    // Only a running script brings the frame back: a minimised frame is restored, any other is
    // raised without being activated.
    if (FrameWindow && !(flags & kDialogRefuseInactive) && (frameDown || inactive) &&
        InstalledServices<ScriptServices>::Installed() && Scripts().ScriptRunning()) {
        if (frameDown)
            ShowWindow(FrameWindow, SW_RESTORE);
        else
            SetWindowPos(FrameWindow, HWND_TOP, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // At this point only the nesting count can have changed, so Undo has just that to take back.
    if ((flags & kDialogRefuseInactive) && (frameDown || inactive)) {
        undo.Undo();
        return nullptr;
    }
    // A window still holding the mouse capture would keep the mouse input from the new dialog.
    ReleaseCapture();
    // Paired with the PopPort in DisposeDialog, or in Undo if the opening fails.
    PushPort();
    undo.pushedPort = true;
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    DialogPtr previous = s.current;
    HWND savedFocus = nullptr;
    if (previous) {
        // Must be read before the new dialog takes the focus. It goes into the record as well,
        // from which DisposeDialog restores it.
        savedFocus = GetFocus();
        EnableWindow(previous, FALSE);
        undo.previous = previous;
        undo.previousFocus = savedFocus;
    }
    // Only a window that was enabled is noted, so Undo does not enable one that something else had
    // disabled.
    if (s.modelessHook && IsWindowEnabled(s.modelessHook)) {
        EnableWindow(s.modelessHook, FALSE);
        undo.disabledHook = s.modelessHook;
    }
    // An owned window stays above its owner. While a file dialog is up, the frame as owner would
    // not keep the new dialog above it, so the previous dialog or the active window is taken
    // instead.
    HWND owner = FrameWindow;
    if (InFileDialog) {
        const HWND fileDialog = GetActiveWindow();
        if (previous && GetWindow(previous, GW_OWNER) != FrameWindow) {
            owner = previous;
        } else if (fileDialog) {
            owner = fileDialog;
            if (IsWindowEnabled(fileDialog)) {
                EnableWindow(fileDialog, FALSE);
                undo.disabledFileDialog = fileDialog;
            }
        }
    }
    // A previous dialog not yet shown is made visible off the screen, without activation.
    // SetupDialogItems later recognises it by its left edge and moves it back by the same offset.
    if (previous && !IsWindowVisible(previous)) {
        RECT r;
        GetWindowRect(previous, &r);
        SetWindowPos(previous, nullptr, r.left + kParkOffset, r.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(previous, SW_SHOWNOACTIVATE);
    }
    // A hit left over from the dialog below must not be answered as one in the new dialog.
    s.pendingHit = false;
    DialogPtr dialog = CreateDialogParamA(ResourceInstance, MAKEINTRESOURCEA(templateId), owner,
                                          DialogProcedure, 0);
    if (!dialog) {
        undo.Undo();
        return nullptr;
    }
    std::unique_ptr<DialogRecord> record;
    // The record is made without throwing, so a lack of memory can be handled by destroying the
    // window and undoing the opening.
    if (!s.failNextRecord) record.reset(new (std::nothrow) DialogRecord);
    s.failNextRecord = false;
    if (!record) {
        DestroyWindow(dialog);
        undo.Undo();
        return nullptr;
    }
    CentreDialog(dialog, flags);
    record->previous = previous;
    record->savedPort = savedPort;
    record->savedFocus = savedFocus;
    record->flags = flags;
    record->templateId = (flags & kDialogNoTemplateId) ? int16_t(0) : templateId;
    DialogRecord* r = record.get();
    // The entry and the current dialog must both be set before the steps below, because
    // SetDefaultAndCancel finds its record through them. The raw pointer was taken first, since
    // the move empties the local owner.
    s.table.push_back({std::move(record), dialog});
    s.current = dialog;
    ReadTypeDigits(dialog, 1);
    RecreateItems(dialog, r);
    const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    // The reply holds DC_HASDEFID in its high word when the low word is a button number; without
    // it, item 1 is the default. This comes after RecreateItems, so the styles are set on the new
    // buttons.
    const int16_t defaultItem = HIWORD(def) == DC_HASDEFID ? int16_t(LOWORD(def)) : int16_t(1);
    SetDefaultAndCancel(defaultItem, r->cancelItem);
    FrameParentFlag = false;
    return dialog;
}

// Showing at once also runs the set-up. A caller that wants to fill in items first leaves out
// kDialogShowAtOnce and calls ShowDialog later.
DialogPtr OpenDialogShown(int16_t templateId, uint16_t flags) {
    DialogPtr dialog = OpenDialog(templateId, flags);
    if (dialog && (flags & kDialogShowAtOnce)) ShowDialog(dialog);
    return dialog;
}

// Runs the set-up each time it is called; ShowDialog checks the visible mark so that it happens
// once. It makes the dialog current, which SetDefaultButton further down depends on.
void SetupDialogItems(DialogPtr dialog) {
    DialogRecord* r = RecordOf(dialog);
    if (!r) return;
    DialogState& s = g_state;
    // Marked before the work starts, so a ShowDialog reached through a message during set-up does
    // not start it again.
    SetDialogVisibleMark(dialog, true);
    SaveDialogParamText(dialog);
    s.current = dialog;
    RestoreDialogParamText(dialog);
    s.currentEdit = nullptr;
    // The title: the program's name when empty, with the parameter texts.
    char title[256] = "";
    GetWindowTextA(dialog, title, sizeof title);
    uint8_t text[256];
    if (!title[0]) {
        GetIndexedString(text, kAppNameList, kAppNameIndex);
    } else {
        std::string t = title;
        ToMac(&t);
        // The length must fit in the first byte, so the text is held to 255 characters.
        text[0] = uint8_t(std::min<size_t>(t.size(), 255));
        std::memcpy(text + 1, t.data(), text[0]);
    }
    SubstituteInto(dialog, text);
    std::string shown(reinterpret_cast<const char*>(text + 1), text[0]);
    ToWindows(&shown);
    SetWindowTextA(dialog, shown.c_str());
    // The focus: the first enabled edit item in tab order, else the first
    // enabled item that is no static text (a user item only with a record
    // and a tab stop).
    HWND focus = nullptr, fallback = nullptr;
    // The children come in tab order. The first edit item ends the search, while the first other
    // candidate is only remembered, so a later edit item still beats an earlier button.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowEnabled(c) || !IsWindowVisible(c)) continue;
        const int16_t type = ItemTypeOf(c);
        if (type == kEditItemType || type == kEditItemType + kDisabledItemMark) {
            focus = c;
            break;
        }
        if (fallback || type == kStaticItemType) continue;
        if (type == kUserItemType && (!AnyItemRecord(dialog, int16_t(GetDlgCtrlID(c))) ||
                                      !(GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP)))
            continue;
        fallback = c;
    }
    if (!focus) focus = fallback;
    if (focus) {
        SetFocus(focus);
        // An edit item with a scroll bar shows its start; others are
        // selected whole.
        if (ItemTypeOf(focus) == kEditItemType) {
            // This looks for an existing record only. An edit item whose type carries the disabled
            // mark can get the focus above, but its selection is left alone.
            const DialogItemRecord* e =
                ItemRecord(dialog, int16_t(GetDlgCtrlID(focus)), kEditRecord, false);
            SendMessageA(focus, EM_SETSEL, 0, e && e->scrollBar ? 0 : -1);
        }
    }
    // The default button.
    if (r->flags & kDialogFirstChildDefault) {
        if (HWND first = GetWindow(dialog, GW_CHILD))
            SetDefaultButton(int16_t(GetDlgCtrlID(first)));
    } else if (HWND def = GetDlgItem(dialog, r->defaultItem); def && !IsWindowEnabled(def)) {
        if (r->cancelItem) SetDefaultButton(r->cancelItem);
    }
    RECT w;
    GetWindowRect(dialog, &w);
    // A parked dialog is visible but lies beyond the right edge: on a screen 1024 wide, one parked
    // from 300 to 8300 returns to 300. A visible dialog in its place is repainted, and a hidden
    // one is shown.
    if (IsWindowVisible(dialog) && w.left >= GetSystemMetrics(SM_CXSCREEN)) {
        SetWindowPos(dialog, nullptr, w.left - kParkOffset, w.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (IsWindowVisible(dialog)) {
        RenderGroupBoxes(dialog);
        InvalidateRect(dialog, nullptr, TRUE);
    } else {
        ShowWindow(dialog, SW_SHOW);
    }
    UpdateWindow(dialog);
    if (!(r->flags & kDialogKeepCursor)) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

// The first call does the set-up; later calls only repaint. Unknown windows are ignored.
void ShowDialog(DialogPtr dialog) {
    if (!RecordOf(dialog)) return;
    if (!DialogVisibleMark(dialog)) SetupDialogItems(dialog);
    RenderGroupBoxes(dialog);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
}

// Shows the dialog if needed and steps through events until one yields an item; the dialog stays
// open afterwards. The high word of GetQueueStatus tells which input is still queued. It is
// checked because WaitMessage wakes only for new input and would sleep over messages already seen.
void ModalDialog(DialogPtr dialog, int16_t* itemHit) {
    if (!dialog || !RecordOf(dialog)) {
        *itemHit = 1;
        return;
    }
    if (RecordOf(dialog)->failed) {
        *itemHit = FailedDialogAnswer(dialog);
        return;
    }
    if (!DialogVisibleMark(dialog)) ShowDialog(dialog);
    // Waits while nothing is queued: a dialog up costs no processor time.
    while (!DialogEventStep(dialog, nullptr, itemHit))
        if (!g_state.pendingHit && !g_state.paintEvent && !(GetQueueStatus(QS_ALLINPUT) >> 16))
            WaitMessage();
}

// Closes the dialog, gives control back to the one below and clears the caller's variable. A null
// or unknown dialog only has the variable cleared.
void DisposeDialog(DialogPtr* dialog) {
    DialogState& s = g_state;
    DialogPtr d = *dialog;
    DialogRecord* r = RecordOf(d);
    if (!r) {
        *dialog = nullptr;
        return;
    }
    SetDialogVisibleMark(d, false);
    ReleaseItemRecords(r, -1);
    s.currentEdit = nullptr;
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) RemoveItemProperties(c);
    PopPort();
    // This and the saved focus are copied out because erasing the entry destroys the record.
    const DialogPtr previous = r->previous;
    // The bit holds only while the window is being taken down; the masking with kAppActive further
    // on clears it.
    if (previous && IsWindowVisible(previous)) s.activation |= kDialogBelowVisible;
    // With a file dialog or the hook window up, the dialog is first hidden and destroyed only at
    // the end. The windows below are then enabled again by the time Windows looks for one to
    // activate, and the owner can still be asked for.
    const bool deferDestroy = InFileDialog || s.modelessHook;
    if (deferDestroy) {
        ShowWindow(d, SW_HIDE);
    } else {
        DestroyWindow(d);
        *dialog = nullptr;
    }
    if (r->flags & kDialogCountsModal) --s.modalNesting;
    const HWND savedFocus = r->savedFocus;
    // The disposed dialog's own entry goes, whatever its place: a dialog
    // disposed out of nesting order leaves no entry naming a dead window.
    auto& t = s.table;
    const auto own =
        std::find_if(t.begin(), t.end(), [&](const TableEntry& e) { return e.window == d; });
    QX_ASSERT(own == t.end() - 1);  // dialogs are disposed in reverse order of opening
    const bool wasCurrent = s.current == d;
    t.erase(own);
    if (wasCurrent) {
        // The previous dialog counts only if it still has an entry. With A, B and C opened in turn
        // and B disposed first, C stays current; when C goes, B is not found and A, the last
        // entry, becomes current.
        s.current = RecordOf(previous) ? previous : (t.empty() ? nullptr : t.back().window);
        if (s.current) RestoreDialogParamText(s.current);
    }
    s.activation &= kAppActive;
    FrameParentFlag = s.current == nullptr;
    bool reenabled = false;
    // A visible dialog below is raised and enabled, except one owned by the frame while a file
    // dialog is up; that one is enabled without being raised. In both cases enabling comes before
    // the focus.
    if (wasCurrent && s.current && IsWindowVisible(s.current) &&
        !(InFileDialog && GetWindow(s.current, GW_OWNER) == FrameWindow)) {
        SetWindowPos(s.current, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EnableWindow(s.current, TRUE);
        if (savedFocus && IsWindow(savedFocus)) SetFocus(savedFocus);
        if (FrameWindow) DrawMenuBar(FrameWindow);
        reenabled = true;
    } else if (wasCurrent && s.current) {
        EnableWindow(s.current, TRUE);
        if (savedFocus && IsWindow(savedFocus)) SetFocus(savedFocus);
    }
    // If no dialog was raised above, the owner that OpenDialog may have disabled, such as the file
    // dialog, is enabled here while the handle can still name it.
    if (deferDestroy) {
        if (!reenabled && InFileDialog)
            if (HWND owner = GetWindow(d, GW_OWNER); owner && owner != FrameWindow)
                EnableWindow(owner, TRUE);
        if (s.modelessHook) EnableWindow(s.modelessHook, TRUE);
        DestroyWindow(d);
        *dialog = nullptr;
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // A quit asked for while dialogs were open is posted only when the last one has gone. The flag
    // is cleared first, so it is posted once.
    if (t.empty() && s.quitPending) {
        s.quitPending = false;
        PostQuitMessage(s.quitCode);
    }
}

// Works on its own copy of the handle, so the caller's variable still names the closed window.
void CloseDialog(DialogPtr dialog) {
    DisposeDialog(&dialog);
}

// Changes only which dialog is current, not the focus, the enabled state or the parameter texts.
// The old value is returned so that a caller can put it back.
DialogPtr SetCurrentDialog(DialogPtr dialog) {
    const DialogPtr was = g_state.current;
    g_state.current = dialog;
    return was;
}

DialogPtr GetCurrentDialog() {
    return g_state.current;
}

// Applies to the current dialog and does nothing if that has no record.
void SetDialogFilterProc(DialogFilterProc proc) {
    if (DialogRecord* r = RecordOf(g_state.current)) r->filter = proc;
}

void SetDialogRefCon(DialogPtr dialog, int32_t value) {
    if (DialogRecord* r = RecordOf(dialog)) r->refCon = value;
}

// Zero also answers for an unknown dialog, so a stored zero cannot be told from it.
int32_t GetDialogRefCon(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    return r ? r->refCon : 0;
}

// Works on the current dialog. A default of zero or less leaves the default as it is. A cancel
// item of zero means none, and any other number is taken only if it is a push button; otherwise
// the old one stays.
void SetDefaultAndCancel(int16_t defaultItem, int16_t cancelItem) {
    DialogRecord* r = RecordOf(g_state.current);
    if (!r) return;
    if (defaultItem > 0 && defaultItem != r->defaultItem) SetDefaultButton(defaultItem);
    if (defaultItem > 0) r->defaultItem = defaultItem;
    if (cancelItem == 0 || IsPushButton(GetDlgItem(g_state.current, cancelItem)))
        r->cancelItem = cancelItem;
}

void SetDefaultButton(int16_t item) {
    DialogPtr d = g_state.current;
    DialogRecord* r = RecordOf(d);
    if (!r) return;
    // The old default must be read before DM_SETDEFID replaces it. Going from item 1 to 2, button
    // 2 gets the heavy border and button 1 loses it.
    const LRESULT def = SendMessageA(d, DM_GETDEFID, 0, 0);
    const int old = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : r->defaultItem;
    SendMessageA(d, DM_SETDEFID, WPARAM(item), 0);
    r->defaultItem = item;
    // The check keeps BM_SETSTYLE from turning a check box or radio button into a push button.
    if (HWND b = GetDlgItem(d, item); IsPushButton(b))
        SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    if (old != item)
        if (HWND b = GetDlgItem(d, old); IsPushButton(b))
            SendMessageA(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

// Zero means an unknown dialog or one opened with kDialogNoTemplateId.
int16_t DialogTemplateId(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    return r ? r->templateId : int16_t(0);
}

int16_t DialogCancelItem(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    return r ? r->cancelItem : int16_t(0);
}

int16_t DialogDefaultItem(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    return r ? r->defaultItem : int16_t(0);
}

// Gives the upper bound of the item numbers; some numbers below it may have no control.
int16_t DialogItemCount(DialogPtr dialog) {
    const DialogRecord* r = RecordOf(dialog);
    return r ? r->lastItem : int16_t(0);
}

// The flag stays set until an opening gets as far as making its record.
void FailNextDialogRecordForTest() {
    g_state.failNextRecord = true;
}

void FailNextItemRecordForTest() {
    g_state.failNextItemRecord = true;
}

int16_t PendingItemHitForTest() {
    return g_state.pendingHit ? g_state.pendingItem : int16_t(0);
}

// Leaves a waiting paint event in place; ModalDialog looks at both before it sleeps.
void ClearPendingItemHit() {
    g_state.pendingHit = false;
}

void DropPendingItemHitForTest() {
    g_state.pendingHit = false;
    g_state.paintEvent = false;
}

// The IsWindow check is needed because destroying an owner also destroys the dialogs it owns,
// which may have later entries. The entries go only after the windows, so messages sent during
// destruction still find their records.
void CloseDialogsForTest() {
    for (auto& e : g_state.table)
        if (IsWindow(e.window)) DestroyWindow(e.window);
    g_state.table.clear();
    g_state = DialogState{};
}
