// The dialog procedure of every dialog of the manager, the item-hit filter
// that turns the platform's notifications into item hits, and the step of
// the modal loop.
#include <cstring>
#include <string>

#include "app/support/dialog_manager.h"
#include "app/support/item_drawing.h"
#include "app/support/owner_menu_items.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "support/item_classes.h"
#include "toolbox/intl_text.h"
#include "win/combo_boxes.h"
#include "win/commctrl.h"
#include "win/dialogs.h"
#include "win/frames.h"
#include "win/list_boxes.h"
#include "win/windows.h"

namespace dialogs {
namespace {

// Item hits not yet made (the step's item hit before anything is hit).
constexpr int16_t kNoHit = 17229;

// Types and marks are kept as window properties, so they can be read from the window alone, even
// before the dialog has a record.
const char kItemTypeProperty[] = "ItemType";
const char kVisibleProperty[] = "DlogVisible";
const char kItemEnableProperty[] = "ItemEnable";

// The focus coming or going is no item hit; each class has its own codes.
bool IsFocusNotice(HWND item, WORD code, int16_t type) {
    if (type == kEditItemType || type == kEditItemType + kDisabledItemMark)
        return code == EN_SETFOCUS || code == EN_KILLFOCUS;
    char cls[32] = "";
    GetClassNameA(item, cls, sizeof cls);
    // The class must be known first because the codes overlap: 4 is LBN_SETFOCUS for a list box
    // but CBN_KILLFOCUS for a combo box.
    if (strcasecmp(cls, "ListBox") == 0) return code == LBN_SETFOCUS || code == LBN_KILLFOCUS;
    // A list control's commands carry its item number, never a notice.
    if (strcasecmp(cls, "QX3List") == 0) return false;
    return code == CBN_SETFOCUS || code == CBN_KILLFOCUS;
}

void CheckButton(DialogPtr dialog, int16_t item, bool on) {
    SendDlgItemMessageA(dialog, item, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

const RadioGroup* GroupOf(const DialogRecord* r, int16_t item) {
    // Both ends of a group belong to it, and the first group that holds the item wins. The pointer
    // leads into the record, so it must not outlive a change of its groups.
    for (const RadioGroup& g : r->radioGroups)
        if (item >= g.first && item <= g.last) return &g;
    return nullptr;
}

bool OwnerDrawn(HWND combo) {
    return (GetWindowLongA(combo, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

bool IsDefaultPushButton(HWND w) {
    // The low four bits of a button's style are one number, not separate flags, so they are
    // compared as a whole.
    return w && ItemTypeOf(w) == kButtonItemType &&
           (GetWindowLongA(w, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
}

// What a step answers when an item was hit or the dialog painted.
bool TakeAnswer(int16_t* itemHit) {
    DialogState& s = State();
    // Each flag is cleared as it is answered, so one event gives one answer. With both set the hit
    // goes first and the paint waits for a later call; a paint answers as item 0.
    if (s.pendingHit) {
        s.pendingHit = false;
        *itemHit = s.pendingItem;
        return true;
    }
    if (s.paintEvent) {
        s.paintEvent = false;
        *itemHit = 0;
        return true;
    }
    return false;
}

void PostHit(DialogPtr dialog, int16_t item) {
    DialogState& s = State();
    // There is room for one hit only: a second one before TakeAnswer runs replaces the first.
    s.pendingHit = true;
    s.pendingItem = item;
    // A message follows the hit, so that a waiting loop takes it.
    if (HWND w = GetDlgItem(dialog, item)) {
        RECT r;
        GetWindowRect(w, &r);
        PostMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 1));
    } else {
        PostMessageA(dialog, WM_NULL, 0, 0);
    }
}

}  // namespace

int16_t ItemTypeOf(HWND item) {
    // A window without the property gives null and so reads as type 0, the same as one stored with
    // type 0.
    return item ? int16_t(intptr_t(GetPropA(item, kItemTypeProperty))) : int16_t(0);
}

void SetItemTypeOf(HWND item, int16_t type) {
    SetPropA(item, kItemTypeProperty, reinterpret_cast<HANDLE>(intptr_t(type)));
}

void RemoveItemProperties(HWND item) {
    RemovePropA(item, kItemTypeProperty);
    RemovePropA(item, kItemEnableProperty);
}

void SetItemEnableMark(HWND item, bool on) {
    if (on)
        SetPropA(item, kItemEnableProperty, reinterpret_cast<HANDLE>(1));
    else
        RemovePropA(item, kItemEnableProperty);
}

bool ItemEnableMark(HWND item) {
    return GetPropA(item, kItemEnableProperty) != nullptr;
}

void SetDialogVisibleMark(DialogPtr dialog, bool on) {
    if (on)
        SetPropA(dialog, kVisibleProperty, reinterpret_cast<HANDLE>(intptr_t(1)));
    else
        RemovePropA(dialog, kVisibleProperty);
}

bool DialogVisibleMark(DialogPtr dialog) {
    return GetPropA(dialog, kVisibleProperty) != nullptr;
}

void ToMac(std::string* text) {
    MapText(reinterpret_cast<unsigned char*>(text->data()), int32_t(text->size()), kMapWinToMac, 0);
}

void ToWindows(std::string* text) {
    MapText(reinterpret_cast<unsigned char*>(text->data()), int32_t(text->size()), kMapMacToWin, 0);
}

std::string WithParamTexts(DialogPtr dialog, std::string text) {
    // Texts without a caret skip the two mappings and the cut to 255 bytes that the
    // length-prefixed buffer brings.
    if (text.find('^') == std::string::npos) return text;
    ToMac(&text);
    uint8_t p[256];
    p[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(p + 1, text.data(), p[0]);
    // The buffer's 256 bytes are the length byte and the 255 characters SubstituteInto may write,
    // so the result fits even when it grows.
    SubstituteInto(dialog, p);
    text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
    ToWindows(&text);
    return text;
}

void ReadTypeDigits(DialogPtr dialog, int16_t from) {
    DialogRecord* r = RecordOf(dialog);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(c);
        // Item numbers are kept as int16_t, so larger ids are passed over. `from` leaves items
        // below it alone, whose texts have lost their digit already if they were read before.
        if (id < from || id > 0x7FFF) continue;
        if (r && id > r->lastItem) r->lastItem = int16_t(id);
        // A picture's text names its picture: a user item as it is.
        char cls[32] = "";
        GetClassNameA(c, cls, sizeof cls);
        const LONG kind = GetWindowLongA(c, GWL_STYLE) & 0x1F;
        if (strcasecmp(cls, "Static") == 0 && (kind == SS_BITMAP || kind == SS_ICON)) {
            SetItemTypeOf(c, kUserItemType);
            continue;
        }
        char raw[1024] = "";
        GetWindowTextA(c, raw, sizeof raw);
        std::string text = raw;
        int16_t type = kUserItemType;
        if (!text.empty()) {
            // The first character of the text gives the type and is then removed: "4Name" becomes
            // type 4 with the text "Name", and '9' stands for an edit item. Any other first
            // character is removed too and leaves a user item.
            if (text[0] == '9')
                type = kEditItemType;
            else if (text[0] >= '0' && text[0] <= '8')
                type = int16_t(text[0] - '0');
            text.erase(0, 1);
        }
        if (type == kEditItemType && !IsWindowEnabled(c)) type += kDisabledItemMark;
        SetItemTypeOf(c, type);
        // No dialog is passed, so the markers of these items are filled from the global texts at
        // this moment.
        if (type == kCheckBoxItemType || type == kRadioItemType)
            text = WithParamTexts(nullptr, text);
        if (type == kEditItemType || type == kEditItemType + kDisabledItemMark) text.clear();
        // The program's own change: no item hit.
        const bool hits = State().itemHitsEnabled;
        // Setting an edit item's text can send EN_CHANGE before the call returns, so hits must be
        // off during it. The former value is put back rather than true, since a caller may have
        // turned hits off itself.
        State().itemHitsEnabled = false;
        SetWindowTextA(c, text.c_str());
        State().itemHitsEnabled = hits;
    }
}

void RenderGroupBoxes(DialogPtr dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (strcasecmp(cls, "Button") != 0 || (GetWindowLongA(c, GWL_STYLE) & 0xF) != BS_GROUPBOX)
            continue;
        char raw[256] = "";
        GetWindowTextA(c, raw, sizeof raw);
        // Only captions with a caret are set again, which spares the others a needless redraw.
        if (!std::strchr(raw, '^')) continue;
        SetWindowTextA(c, WithParamTexts(dialog, raw).c_str());
    }
}

// Decides whether a command counts as an item hit. It also does what the hit implies, such as
// checking buttons or moving the focus, and may put another item number in `item`, so callers must
// post the number it leaves there. The order of the tests matters: focus notices go first, then
// the item's own kind, then the keys.
bool FilterItemHit(DialogPtr dialog, int16_t* item, WORD code, HWND sender) {
    DialogState& s = State();
    DialogRecord* r = RecordOf(dialog);
    if (!r || !s.itemHitsEnabled) return false;
    HWND w = GetDlgItem(dialog, *item);
    const int16_t type = ItemTypeOf(w);
    // A command another window posts for the item (a list pressing its
    // default button) carries that window's item number, not a notice.
    if ((!sender || sender == w) && IsFocusNotice(w, code, type)) return false;
    // While Return or Escape is being handled the command stands for the key, not for a click on
    // the item, so the branches for the item's kind are passed over.
    const bool key = s.returnPressed || s.escapePressed;
    if (!key && type == kCheckBoxItemType) {
        // The new state is worked out before anything is set. In a group of 5 to 7, turning 6 on
        // clears 5 and 7; turning 6 off leaves the others alone, so the whole group may be off.
        const bool on = SendMessageA(w, BM_GETCHECK, 0, 0) != BST_CHECKED;
        CheckButton(dialog, *item, on);
        if (const RadioGroup* g = GroupOf(r, *item); g && on)
            for (int16_t n = g->first; n <= g->last; ++n)
                if (n != *item) CheckButton(dialog, n, false);
        return true;
    }
    if (!key && type == kRadioItemType) {
        // One pass sets the chosen button and clears the rest of its group. A button outside every
        // group still counts as hit, but its check is not changed here.
        if (const RadioGroup* g = GroupOf(r, *item))
            for (int16_t n = g->first; n <= g->last; ++n) CheckButton(dialog, n, n == *item);
        return true;
    }
    if (!key && AnyItemRecord(dialog, *item) &&
        AnyItemRecord(dialog, *item) == ItemRecord(dialog, *item, kEditRecord, false)) {
        // Focus notices were refused above, so every other code from the edit item is a hit except
        // the one for a full item, which shows the alert instead.
        if (code != EN_MAXTEXT) return true;
        ShowEditAlert(w, kAlertEditFull);
        return false;
    }
    if (!key) {
        DialogItemRecord* popup = ItemRecord(dialog, *item, kPopupRecord, false);
        if (!popup) popup = ItemRecord(dialog, *item, kPalettePopupRecord, false);
        if (popup) {
            switch (code) {
                case CBN_SELCHANGE: {
                    // An owner-drawn pop-up reports the entry it drew chosen;
                    // one without a menu draws no entry to report.
                    if (popup->kind == kPopupRecord && popup->menu && OwnerDrawn(w)) {
                        // The report is cleared as it is read, so one chosen entry gives one hit
                        // and a further selection change without a new report gives none.
                        const bool reported = popup->selectionReported;
                        popup->selectionReported = false;
                        return reported;
                    }
                    const LRESULT chosen = SendMessageA(w, CB_GETCURSEL, 0, 0);
                    // Entries count from 1 here and from 0 in the combo box: index 2 is stored as
                    // 3. A negative answer means no selection and keeps the old entry.
                    if (chosen >= 0) popup->current = int16_t(chosen + 1);
                    return true;
                }
                case CBN_EDITCHANGE:
                    return true;
                case CBN_DROPDOWN:
                    s.comboDropped = true;
                    return false;
                case CBN_CLOSEUP:
                    s.comboDropped = false;
                    // Moving through the open list can leave another entry selected, so the stored
                    // one is shown again: 3 selects index 2, and 0 gives -1, which clears the
                    // selection.
                    SendMessageA(w, CB_SETCURSEL, WPARAM(popup->current - 1), 0);
                    return false;
                default:
                    return false;
            }
        }
    }
    if (s.returnPressed) {
        HWND focus = GetFocus();
        // Return goes to the focused button if it is a default push button directly in this
        // dialog, then to the record's default item, then to item 1.
        const int16_t target = IsDefaultPushButton(focus) && GetParent(focus) == dialog
                                   ? int16_t(GetDlgCtrlID(focus))
                                   : (r->defaultItem > 0 ? r->defaultItem : int16_t(1));
        *item = target;
        SetDefaultButton(target);
        if (HWND t = GetDlgItem(dialog, target)) SetFocus(t);
        s.returnPressed = false;
        // The flag was on at the top of the function, but the focus change can run other code, so
        // it is read again here.
        return s.itemHitsEnabled;
    }
    if (s.escapePressed) {
        s.escapePressed = false;
        *item = r->cancelItem ? r->cancelItem : int16_t(1);
        if (HWND t = GetDlgItem(dialog, *item)) SetFocus(t);
        return true;
    }
    if (!AnyItemRecord(dialog, *item) && type == kButtonItemType && code == BN_CLICKED) {
        // The focus is moved before the hit counts, so that the edit item is left, and its check
        // made, first. If the focus is back in the edit item, the click is dropped.
        HWND focus = GetFocus();
        if (focus && ItemTypeOf(focus) == kEditItemType && GetParent(focus) == dialog) {
            SetFocus(w);
            // The edit item's check on leaving took the focus back.
            if (GetFocus() == focus) return false;
        }
    }
    return true;
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // TRUE lets the system set the first focus. This comes before the record is looked up, since
    // the dialog may have none yet.
    if (message == WM_INITDIALOG) return TRUE;
    DialogState& s = State();
    DialogRecord* r = RecordOf(dialog);
    // A dialog without an entry (being made, or disposed) is left alone.
    if (!r) return FALSE;
    const bool current = dialog == s.current;
    const bool visibleCurrent = current && DialogVisibleMark(dialog);
    // A dialog procedure gives a message's result through DWLP_MSGRESULT, and TRUE says that the
    // message was handled; returning the result itself would not reach the sender for most
    // messages.
    const auto handled = [&](LRESULT result) {
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
        return TRUE;
    };
    switch (message) {
        case WM_NCACTIVATE: {
            // After a click in another dialog, answering TRUE lets the deactivation go on without
            // the caption being redrawn as inactive. Both click marks end here, whichever way the
            // message goes.
            const bool swallow =
                !wParam &&
                (s.activation & (kOtherDialogClickedActive | kOtherDialogClickedInactive));
            s.activation &= uint16_t(~(kOtherDialogClickedActive | kOtherDialogClickedInactive));
            return swallow ? handled(TRUE) : FALSE;
        }
        case WM_ACTIVATEAPP:
            if (!current) return FALSE;
            if (!wParam) {
                s.activation &= uint16_t(~kAppActive);
            } else {
                if (FrameWindow)
                    SetWindowPos(FrameWindow, HWND_TOP, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                s.activation |= kAppActive;
            }
            return FALSE;
        case WM_NCPAINT:
            return (s.activation & kOtherDialogClickedInactive) ? handled(0) : FALSE;
        case WM_PAINT:
            // The mark from WM_MOUSEACTIVATE is used up by the first paint after it, which puts
            // the current dialog back on top without activating it.
            if (s.activation & kOtherDialogClickedInactive) {
                s.activation &= uint16_t(~kOtherDialogClickedInactive);
                if (s.current)
                    SetWindowPos(s.current, HWND_TOP, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            } else if (s.activation & kFrameActivated) {
                s.activation &= uint16_t(~kFrameActivated);
                if (s.current && !s.modelessHook)
                    SetWindowPos(s.current, HWND_TOP, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            if (current) {
                // This is set even for a dialog not yet marked visible, so the step still answers
                // a paint; the painting itself is then left to the system.
                s.paintEvent = true;
                if (!DialogVisibleMark(dialog)) return FALSE;
                PAINTSTRUCT ps;
                // The pair validates the dialog; without it WM_PAINT would keep coming. The
                // pictures are drawn afterwards, and DrawItemPictures gets the dialog rather than
                // the paint's device context.
                BeginPaint(dialog, &ps);
                EndPaint(dialog, &ps);
                DrawItemPictures(dialog);
                return handled(0);
            }
            {
                // Only validated, as a paint validates.
                PAINTSTRUCT ps;
                BeginPaint(dialog, &ps);
                EndPaint(dialog, &ps);
            }
            return handled(0);
        case WM_MEASUREITEM: {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (measure->CtlType == ODT_COMBOBOX) {
                MeasurePopupEntry(dialog, measure);
            } else {
                if (!IsOwnerMenuItem(measure->CtlType) || !OwnerMenuItems().measure) return FALSE;
                OwnerMenuItems().measure(measure);
            }
            return handled(TRUE);
        }
        case WM_DRAWITEM: {
            const auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (draw->CtlType == ODT_COMBOBOX) {
                DrawPopupEntry(dialog, draw);
            } else {
                if (!IsOwnerMenuItem(draw->CtlType) || !OwnerMenuItems().draw) return FALSE;
                OwnerMenuItems().draw(draw);
            }
            return handled(TRUE);
        }
        case WM_MOUSEMOVE:
            if (!(r->flags & kDialogKeepCursor)) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return FALSE;
        case WM_SETCURSOR:
            // Answering TRUE stops the system from setting a cursor of its own over the one the
            // program keeps.
            return (r->flags & kDialogKeepCursor) ? handled(TRUE) : FALSE;
        case WM_MOUSEACTIVATE:
            // Which mark is set depends on whether the application was active at the click.
            // WM_NCACTIVATE, WM_NCPAINT and WM_PAINT read the marks later.
            if (!current)
                s.activation |= (s.activation & kAppActive) ? kOtherDialogClickedActive
                                                            : kOtherDialogClickedInactive;
            return FALSE;
        case WM_COMMAND: {
            if (!visibleCurrent) return FALSE;
            auto item = int16_t(LOWORD(wParam));
            const WORD code = HIWORD(wParam);
            // The item is marked changed before the filter runs, so the mark stays even when no
            // hit comes of it. Changes made while hits are off are not marked.
            if (code == EN_CHANGE && s.itemHitsEnabled) {
                DialogItemRecord* e = ItemRecord(dialog, item, kPasswordRecord, false);
                if (!e) e = ItemRecord(dialog, item, kEditRecord, true);
                if (e) e->flags |= kItemChanged;
            }
            if (!FilterItemHit(dialog, &item, code, reinterpret_cast<HWND>(lParam))) return FALSE;
            PostHit(dialog, item);
            return TRUE;
        }
        case WM_SYSCOMMAND: {
            // The system uses the low four bits of a WM_SYSCOMMAND value itself, so they are
            // masked off: 0xF063 still counts as SC_CLOSE, 0xF060.
            if ((wParam & 0xFFF0) != SC_CLOSE || !visibleCurrent) return FALSE;
            int16_t item = IDCANCEL;
            // The close box is treated as Escape, so the filter replaces IDCANCEL with the
            // record's cancel item, or 1. The flag is cleared again afterwards because the filter
            // can return before it gets to it. TRUE keeps the system from closing the dialog
            // itself.
            s.escapePressed = true;
            const bool hit = FilterItemHit(dialog, &item, BN_CLICKED, nullptr);
            s.escapePressed = false;
            if (hit) PostHit(dialog, item);
            return TRUE;
        }
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            if (current) {
                HWND focus = GetFocus();
                // A click elsewhere in the current dialog closes the list of a pop-up that has the
                // focus.
                if (focus && GetParent(focus) == dialog &&
                    ItemRecord(dialog, int16_t(GetDlgCtrlID(focus)), kPopupRecord, false))
                    SendMessageA(focus, CB_SHOWDROPDOWN, FALSE, 0);
                return FALSE;
            }
            if (message == WM_NCLBUTTONDOWN) {
                // A click on the frame of another dialog goes no further, so it cannot be dragged.
                // With the application inactive, the current dialog is raised and, as
                // SWP_NOACTIVATE is absent, activated.
                if (!(s.activation & kAppActive) && s.current)
                    SetWindowPos(s.current, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                return handled(0);
            }
            return FALSE;
        case WM_NOTIFY:
            // Notifications do not pass through FilterItemHit: each one that carries data is a hit
            // on its sender while the dialog is current and visible.
            if (visibleCurrent && lParam)
                PostHit(dialog, int16_t(reinterpret_cast<const NMHDR*>(lParam)->idFrom));
            return FALSE;
        case WM_DESTROY:
            s.activation &= uint16_t(~kDialogBelowVisible);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace dialogs

using namespace dialogs;

// Takes at most one message from the queue and never waits. True means that `itemHit` holds an
// answer; false means that the caller should call again.
bool DialogEventStep(DialogPtr dialog, void*, int16_t* itemHit) {
    if (!dialog) return false;
    *itemHit = kNoHit;
    if (const DialogRecord* failed = RecordOf(dialog); failed && failed->failed) {
        *itemHit = FailedDialogAnswer(dialog);
        return true;
    }
    DialogState& s = State();
    MSG m;
    // The queue may be empty while an answer is waiting, since PeekMessageA also delivers messages
    // sent from other threads.
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return TakeAnswer(itemHit);
    if (m.message == WM_QUIT) {
        // The program is asked to end: the dialog answers as cancelled and
        // the request waits for the loop outside every dialog.
        s.quitPending = true;
        s.quitCode = int(m.wParam);
        const int16_t cancel = DialogCancelItem(dialog);
        *itemHit = cancel ? cancel : int16_t(1);
        return true;
    }
    const bool toChild = m.hwnd && IsChild(dialog, m.hwnd);
    if (m.message == WM_KEYDOWN && toChild) {
        // IsDialogMessageA turns these keys into commands, and the flags tell FilterItemHit that a
        // key made them. They are cleared right after the call, so that a later click is not taken
        // for a key.
        s.returnPressed = m.wParam == VK_RETURN;
        s.escapePressed = m.wParam == VK_ESCAPE;
    }
    // Without a record the message is dispatched in the plain way, with no dialog keys.
    const bool taken = RecordOf(dialog) && IsDialogMessageA(dialog, &m);
    s.returnPressed = s.escapePressed = false;
    if (!taken) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
        // A hit made during this dispatch is answered by a later step, which the message from
        // PostHit brings about.
        return false;
    }
    if (TakeAnswer(itemHit)) return true;
    // Handling the message may have disposed the dialog, so its record is looked up afresh. The
    // filter sees only messages that IsDialogMessageA took and that left no answer.
    const DialogRecord* r = RecordOf(dialog);
    if (r && r->filter) return r->filter(dialog, m.message, m.wParam, m.lParam, itemHit);
    return false;
}
