// The Configure Font Menu dialog: the faces of the font menu in list 7,
// the faces that appear in two lists at one place (8, the visible one: the
// typeface list drawn from the previews, or the plain list), and the menu
// rebuilt from the choice on OK or Apply Font.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "toolbox/font_menu.h"
#include "toolbox/font_preview.h"
#include "toolbox/font_table.h"
#include "toolbox/settings.h"
#include "ui/font_cache.h"
#include "ui/font_menu_items.h"
#include "ui/font_settings.h"
#include "ui/menu_items.h"
#include "win/controls.h"
#include "win/debug.h"
#include "win/dialogs.h"
#include "win/draw.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/icons.h"
#include "win/list_boxes.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/resources.h"
#include "win/string_compare.h"
#include "win/system_colours.h"
#include "win/user.h"

namespace menus {
namespace {

// Runs the dialog in which the user chooses the faces the font menu shows. DoFontMenuDialog hangs
// a DialogRecord on the frame window, and each message finds it again through RecordOf. The chosen
// faces are held twice, as names in the plain list and as text handles in the typeface list, and
// every insertion or deletion must be made in both at the same index. Nothing reaches the item
// flags or the face settings until OK or Apply Font calls SaveAndApply, which reads the plain
// list.
constexpr char kProperty[] = "Font Menu";
constexpr char kTemplate[] = "FONTMENUDLG";
constexpr UINT kProgramNameId = 10000;  // the caption of the failed-write box
constexpr UINT kMoveTextId = 15200;     // "» &Move »"
constexpr UINT kClearTextId = 15201;    // "&Clear"
constexpr int kEmptyFocusHeight = 16;

enum : int {
    kClearAll = 3,
    kMoveAll = 4,
    kMove = 5,
    kApplyFont = 6,
    kAvailable = 7,
    // Ids 8 and 10 are exchanged between the two windows by SwapLists, so neither id stands for a
    // fixed window; PlainList and TypefaceList find the right one.
    kInMenu = 8,  // the visible one of the two lists
    kTypeface = 9,
    kOtherInMenu = 10,
};

// The dialog record, the frame window's property while the dialog is open.
struct DialogRecord {
    int32_t changed;
    int32_t focus;  // kAvailable or kInMenu: the list that last had the focus
    MenuHandle menu;
    int32_t typeface;  // the typeface list shows
};

// The list font for names without a preview, made by DoFontMenuDialog.
HFONT gListFont = nullptr;

HWND Frame(HWND dialog) {
    // The record hangs on the dialog's owner; the parent is asked only when there is no owner.
    HWND owner = GetWindow(dialog, GW_OWNER);
    return owner ? owner : GetParent(dialog);
}

DialogRecord* RecordOf(HWND dialog) {
    auto* r = static_cast<DialogRecord*>(GetPropA(Frame(dialog), kProperty));
    if (!r)
        OutputDebugStringA("GetProp failed!.");
    else if (!r->menu)
        OutputDebugStringA("Null property.\n");
    // Callers get null both for a missing property and for a record without a menu, and must test
    // for it.
    return r && r->menu ? r : nullptr;
}

std::string ResourceText(UINT id) {
    char buf[256];
    const int n = LoadStringA(GetQXToolsResourceInstance(), id, buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// ---- The two appear-in-menu lists ---------------------------------------------------
// The plain list holds the names; the typeface list, owner-drawn, holds the
// text handles of the menu's items of the same names, in the same order.
HWND PlainList(HWND dialog, const DialogRecord& r) {
    // With r.typeface set the plain list is the hidden one, under id 10; otherwise it has id 8.
    return GetDlgItem(dialog, r.typeface ? kOtherInMenu : kInMenu);
}
HWND TypefaceList(HWND dialog, const DialogRecord& r) {
    return GetDlgItem(dialog, r.typeface ? kInMenu : kOtherInMenu);
}

int Count(HWND list) {
    return int(SendMessageA(list, LB_GETCOUNT, 0, 0));
}
int SelectedCount(HWND list) {
    const LRESULT n = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
    // LB_ERR is -1, which Selected would otherwise turn into an enormous vector size.
    return n == LB_ERR ? 0 : int(n);
}
std::vector<int> Selected(HWND list) {
    std::vector<int> items(size_t(SelectedCount(list)));
    if (!items.empty())
        SendMessageA(list, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
    return items;
}
std::string TextAt(HWND list, int index) {
    char text[256] = "";
    // The length leaves out the final zero, so 255 characters just fit; a longer text comes back
    // as an empty string.
    if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0) < LRESULT(sizeof text))
        SendMessageA(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
    return text;
}
void DeselectAll(HWND list) {
    // An index of -1 makes LB_SETSEL act on all items.
    if (Count(list) > 0) SendMessageA(list, LB_SETSEL, FALSE, -1);
}

// The index of the name in the plain list, or where it belongs (*found false).
int PlaceOf(HWND plain, const std::string& name, bool* found) {
    const int n = Count(plain);
    // The scan stops at the first name that does not sort before the one sought, so the list must
    // be in lstrcmpiA order. In Arial, Courier, Times, "courier" gives 1 and found, while
    // "Georgia" gives 2 and not found.
    for (int i = 0; i < n; ++i) {
        const int order = lstrcmpiA(name.c_str(), TextAt(plain, i).c_str());
        if (order <= 0) return *found = order == 0, i;
    }
    return *found = false, n;
}

// Adds the face to both lists at its sorted place unless a name equal but
// for case is there; true when added.
bool AddToMenuLists(HWND dialog, DialogRecord& r, const std::string& name) {
    HWND plain = PlainList(dialog, r);
    bool found = false;
    const int at = PlaceOf(plain, name, &found);
    if (found) return false;
    int32_t position = 0;
    // The typeface list needs the menu item's text handle, so a name that is no item of the menu
    // is turned away before either list changes.
    if (!FindFontItem(r.menu, name.c_str(), &position)) return false;
    HLOCAL text = GetMItemHandle(Record(r.menu)->itemStore, Keys(r.menu)[position]);
    // LB_INSERTSTRING puts the row exactly at the index and does no sorting of its own, which
    // keeps the two lists in step.
    SendMessageA(plain, LB_INSERTSTRING, WPARAM(at), reinterpret_cast<LPARAM>(name.c_str()));
    // The handle comes back as itemData in the measure and draw messages, where FontItemId looks
    // it up.
    SendMessageA(TypefaceList(dialog, r), LB_INSERTSTRING, WPARAM(at),
                 reinterpret_cast<LPARAM>(text));
    r.changed = 1;
    return true;
}

void EmptyMenuLists(HWND dialog, DialogRecord& r) {
    SendMessageA(PlainList(dialog, r), LB_RESETCONTENT, 0, 0);
    SendMessageA(TypefaceList(dialog, r), LB_RESETCONTENT, 0, 0);
}

// Both lists filled with the items that are not hidden.
void FillMenuLists(HWND dialog, DialogRecord& r) {
    EmptyMenuLists(dialog, r);
    HWND available = GetDlgItem(dialog, kAvailable);
    for (int16_t k = 1; k <= CountMItems(r.menu); ++k)
        if (!(EntryOf(r.menu, k).flags & kMenuItemHidden))
            AddToMenuLists(dialog, r, TextAt(available, k - 1));
}

// ---- Buttons ------------------------------------------------------------------------
void UpdateButtons(HWND dialog) {
    HWND available = GetDlgItem(dialog, kAvailable), inMenu = GetDlgItem(dialog, kInMenu);
    const int selAvailable = SelectedCount(available), selInMenu = SelectedCount(inMenu);
    // Apply Font needs exactly one face. FocusList clears the other list's selection, so normally
    // at most one of the two counts is above 0.
    EnableWindow(GetDlgItem(dialog, kApplyFont), selAvailable == 1 || selInMenu == 1);
    EnableWindow(GetDlgItem(dialog, kMove), selAvailable > 0 || selInMenu > 0);
    // The names in the menu lists come from list 7, so equal counts mean that there is nothing
    // left to move.
    EnableWindow(GetDlgItem(dialog, kMoveAll), Count(available) != Count(inMenu));
    EnableWindow(GetDlgItem(dialog, kClearAll), Count(inMenu) > 0);
}

void FocusList(HWND dialog, DialogRecord& r, int list) {
    DeselectAll(GetDlgItem(dialog, list == kAvailable ? kInMenu : kAvailable));
    // The button adds or removes depending on the list last used, and its caption changes along
    // with r.focus.
    SetDlgItemTextA(dialog, kMove,
                    ResourceText(list == kAvailable ? kMoveTextId : kClearTextId).c_str());
    r.focus = list;
}

// The visible list changes: the hidden one shows under id 8 with the same
// selection.
void SwapLists(HWND dialog, DialogRecord& r) {
    // Both windows are fetched before the ids change, because afterwards the same ids would name
    // the opposite windows.
    HWND shown = GetDlgItem(dialog, kInMenu), hidden = GetDlgItem(dialog, kOtherInMenu);
    DeselectAll(hidden);
    for (int i : Selected(shown)) SendMessageA(hidden, LB_SETSEL, TRUE, i);
    SetWindowLongA(shown, GWL_ID, kOtherInMenu);
    SetWindowLongA(hidden, GWL_ID, kInMenu);
    ShowWindow(shown, SW_HIDE);
    ShowWindow(hidden, SW_SHOW);
    // This must flip together with the ids, since PlainList and TypefaceList work out their id
    // from it.
    r.typeface = !r.typeface;
}

// ---- Commands ------------------------------------------------------------------------
void MoveSelected(HWND dialog, DialogRecord& r) {
    HWND available = GetDlgItem(dialog, kAvailable);
    if (r.focus == kAvailable) {
        for (int i : Selected(available)) AddToMenuLists(dialog, r, TextAt(available, i));
        return;
    }
    const std::vector<int> chosen = Selected(GetDlgItem(dialog, kInMenu));
    // Deleting a row moves the later ones up, so the last goes first: with rows 2 and 5 chosen,
    // removing 5 leaves 2 where it was.
    for (auto i = chosen.rbegin(); i != chosen.rend(); ++i) {
        SendMessageA(PlainList(dialog, r), LB_DELETESTRING, WPARAM(*i), 0);
        SendMessageA(TypefaceList(dialog, r), LB_DELETESTRING, WPARAM(*i), 0);
        r.changed = 1;
    }
}

void MoveAll(HWND dialog, DialogRecord& r) {
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    HWND available = GetDlgItem(dialog, kAvailable);
    // Faces already in the menu lists are refused by AddToMenuLists, so only the missing ones are
    // added.
    for (int i = 0; i < Count(available); ++i) AddToMenuLists(dialog, r, TextAt(available, i));
    SetCursor(old);
}

void ToggleTypeface(HWND dialog, DialogRecord& r) {
    SwapLists(dialog, r);
    CheckDlgButton(dialog, kTypeface, r.typeface ? BST_CHECKED : BST_UNCHECKED);
    // The previews are built here only when the typeface list has just been turned on and the
    // cache has no entries.
    if (!r.typeface || !fontcache::Index().empty()) return;
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    UpdateFontFile(1);
    // Measured again now that the previews exist.
    const std::vector<int> chosen = Selected(GetDlgItem(dialog, kInMenu));
    FillMenuLists(dialog, r);
    for (int i : chosen) SendDlgItemMessageA(dialog, kInMenu, LB_SETSEL, TRUE, i);
    SetCursor(old);
}

// Settings written and the menu rebuilt from the lists.
void SaveAndApply(HWND dialog, DialogRecord& r) {
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const std::string key = fonts::FontKeyName(fonts::kShowNativeKeyId);
    if (!key.empty()) {
        // A result of 0 is taken as a failed write: the user is told, and the menu is still
        // rebuilt.
        if (WriteFontProfileString(key.c_str(), r.typeface ? "1" : "0") == 0)
            MessageBoxA(dialog, "Error in writing native pref",
                        ResourceText(kProgramNameId).c_str(), MB_OK | MB_ICONEXCLAMATION);
        else if (r.typeface)
            UpdateFontFile(0);
    }
    MenuHandle menu = r.menu;
    // The menu leaves its list before its popup is replaced, and M_InsertMenu puts it back once
    // the flags and size are new.
    ML_DeleteMenu(Record(menu)->menuList, Record(menu)->menuId);
    const HMENU oldWin = Record(menu)->winMenu;
    // The new popup is stored before the old one is destroyed, so the record does not hold a dead
    // handle in between.
    Record(menu)->winMenu = CreatePopupMenu();
    DestroyMenu(oldWin);
    HWND plain = PlainList(dialog, r);
    Handle store = Record(menu)->itemStore;
    for (int16_t k = 1; k <= CountMItems(menu); ++k) {
        char name[256];
        GetMItemText(store, Keys(menu)[k - 1], name, true);
        bool shown = false;
        // Only the found result matters here; the place is dropped.
        PlaceOf(plain, name, &shown);
        uint16_t flags = EntryOf(menu, k).flags;
        flags = uint16_t(shown ? flags & ~kMenuItemHidden : flags | kMenuItemHidden);
        // The preview flag is asked for afresh, as UpdateFontFile may have changed the cache just
        // above.
        flags = uint16_t(FontBitmapExists(name) ? flags & ~kMenuItemNoPreview
                                                : flags | kMenuItemNoPreview);
        EntryOf(menu, k).flags = flags;
        // AddFace reads this same setting when a menu is filled: "1" shows the face, anything else
        // hides it.
        WriteFontProfileString(name, shown ? "1" : "0");
    }
    SetFontMenuFlags(menu, r.typeface != 0);
    // The size depends on the flags set above, so it is worked out after them and before the menu
    // goes back.
    ML_CalcMenuSize(menu, 0);
    M_InsertMenu(menu, -1, 0);
    SetCursor(old);
}

// Apply Font: the one selected face's place in list 7 names its command.
void ApplyFont(HWND dialog, DialogRecord& r) {
    HWND available = GetDlgItem(dialog, kAvailable);
    std::vector<int> chosen = Selected(available);
    if (chosen.empty()) {
        HWND inMenu = GetDlgItem(dialog, kInMenu);
        const std::vector<int> inMenuChosen = Selected(inMenu);
        if (inMenuChosen.empty()) return;
        // The name comes from the plain list even when the typeface list is the visible one, since
        // that one holds handles instead of text; the rows match.
        const std::string name = TextAt(PlainList(dialog, r), inMenuChosen[0]);
        const LRESULT at = SendMessageA(available, LB_FINDSTRINGEXACT, WPARAM(-1),
                                        reinterpret_cast<LPARAM>(name.c_str()));
        if (at == LB_ERR) return;
        chosen = {int(at)};
    }
    // The menu's id goes in from bit 12 up, with bit 15 set and the item number, counted from 1,
    // below. Menu id 5 and row 2 give 0x5000 | 0x8000 | 3 = 0xD003. FontItemId builds its ids the
    // same way, and the two must agree.
    const uint32_t id = uint32_t(uint16_t(Record(r.menu)->menuId)) << 12 | 0x8000u |
                        ((uint32_t(chosen[0]) + 1) & 0x7FFFu);
    // The command is posted, so the frame takes it from its message queue and this call does not
    // wait for it.
    PostMessageA(Frame(dialog), WM_COMMAND, WPARAM(id), 0);
    SaveAndApply(dialog, r);
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, DialogRecord& r, int id, int code) {
    if ((id == kAvailable || id == kInMenu) && code == LBN_SETFOCUS)
        return FocusList(dialog, r, id);
    // A double click acts as the Move button: it adds from list 7 and removes from the menu list.
    if ((id == kAvailable || id == kInMenu) && code == LBN_DBLCLK) id = kMove;
    switch (id) {
        case kMove:
            MoveSelected(dialog, r);
            break;
        case kMoveAll:
            MoveAll(dialog, r);
            break;
        case kClearAll:
            EmptyMenuLists(dialog, r);
            r.changed = 1;
            SetFocus(GetDlgItem(dialog, kAvailable));
            // SetFocus brings no notification when the list already has the focus, so the caption
            // and r.focus are set directly as well.
            FocusList(dialog, r, kAvailable);
            break;
        case kTypeface:
            ToggleTypeface(dialog, r);
            break;
        case IDOK:
            SaveAndApply(dialog, r);
            EndDialog(dialog, IDOK);
            return;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return;
        case kApplyFont:
            ApplyFont(dialog, r);
            return;
        default:
            break;
    }
    // Other notifications, such as a changed selection, do nothing in the switch and just refresh
    // the buttons. The cases that end the dialog return before this.
    UpdateButtons(dialog);
}

// ---- Opening and owner drawing ----------------------------------------------------
void CentreOnScreen(HWND dialog) {
    RECT box;
    GetWindowRect(dialog, &box);
    const int w = int(box.right - box.left), h = int(box.bottom - box.top);
    // On an 800 by 600 screen a 300 by 200 dialog goes to (250, 200).
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool OnInit(HWND dialog) {
    DialogRecord* r = RecordOf(dialog);
    if (!r) return EndDialog(dialog, IDCANCEL), false;
    CentreOnScreen(dialog);
    // The resource's list 8 is the typeface list; the plain one takes id 8
    // while it is the one shown.
    const bool keysMissing = fonts::FontKeyName(fonts::kShowNativeKeyId).empty() ||
                             fonts::FontKeyName(fonts::kIgnoreFileKeyId).empty();
    const bool typeface = !fonts::IgnoreFontFile() && fonts::ShowFontsNative();
    // The record first describes the ids as the resource has them; SwapLists then flips it to 0
    // when the plain list is to show.
    r->typeface = 1;
    if (!typeface) SwapLists(dialog, *r);
    // When no swap took place, these two calls are what set the visibility.
    ShowWindow(GetDlgItem(dialog, kOtherInMenu), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kInMenu), SW_SHOW);
    CheckDlgButton(dialog, kTypeface, typeface ? BST_CHECKED : BST_UNCHECKED);
    // The box is disabled when the cache file is ignored or a setting's name is missing; without
    // its name SaveAndApply cannot store the choice.
    EnableWindow(GetDlgItem(dialog, kTypeface), !fonts::IgnoreFontFile() && !keysMissing);
    HWND available = GetDlgItem(dialog, kAvailable);
    for (int16_t k = 1; k <= CountMItems(r->menu); ++k) {
        char name[256];
        GetMItemText(Record(r->menu)->itemStore, Keys(r->menu)[k - 1], name, true);
        SendMessageA(available, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    FillMenuLists(dialog, *r);
    // Filling the lists goes through AddToMenuLists, which marks the record as changed, so the
    // mark is cleared only now.
    r->changed = 0;
    SetFocus(available);
    FocusList(dialog, *r, kAvailable);
    UpdateButtons(dialog);
    return true;
}

// The font item's command id and text handle stand in for the list's.
int FontItemId(const DialogRecord& r, HLOCAL text) {
    // The handle is matched against each item in turn; 0 means that no item has it.
    for (int16_t k = 1; k <= CountMItems(r.menu); ++k)
        if (GetMItemHandle(Record(r.menu)->itemStore, Keys(r.menu)[k - 1]) == text)
            return int(uint32_t(uint16_t(Record(r.menu)->menuId)) << 12 | 0x8000u | uint32_t(k));
    return 0;
}

void OnMeasure(HWND dialog, MEASUREITEMSTRUCT* m) {
    DialogRecord* r = RecordOf(dialog);
    if (!r) return;
    // The menu's own measuring code expects a command id, so it gets a copy with the id replaced,
    // and only the height and width are handed back to the list box.
    MEASUREITEMSTRUCT item = *m;
    item.itemID = UINT(FontItemId(*r, reinterpret_cast<HLOCAL>(m->itemData)));
    MenuHandleMeasureItem(&item);
    m->itemHeight = item.itemHeight;
    m->itemWidth = item.itemWidth;
}

// A frame round the entry: grey with the focus, else the selection's or the
// window's colour.
void DrawFocusFrame(const DRAWITEMSTRUCT* d, RECT box) {
    const int colour = (d->itemState & ODS_FOCUS)      ? COLOR_GRAYTEXT
                       : (d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT
                                                       : COLOR_WINDOW;
    // Without the focus the frame takes the entry's background colour, which paints over an
    // earlier grey one.
    FrameRect(d->hDC, &box, GetSysColorBrush(colour));
}

void OnDraw(HWND dialog, const DRAWITEMSTRUCT* d) {
    DialogRecord* r = RecordOf(dialog);
    if (!r) return;
    // An itemID of -1 means the list is empty: there is no handle to look up, so just a focus mark
    // is drawn at the top.
    if (d->itemID == UINT(-1)) {
        RECT box = d->rcItem;
        box.bottom = box.top + kEmptyFocusHeight;
        if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &box);
        return;
    }
    // When only the focus changed, the frame alone is redrawn and the entry stays as it is.
    if (d->itemAction == ODA_FOCUS) return DrawFocusFrame(d, d->rcItem);
    DRAWITEMSTRUCT item = *d;
    item.itemID = UINT(FontItemId(*r, reinterpret_cast<HLOCAL>(d->itemData)));
    HGDIOBJ old = gListFont ? SelectObject(d->hDC, gListFont) : nullptr;
    MenuHandleDrawItem(&item);
    // The device context belongs to the list box, so its former font is put back.
    if (old) SelectObject(d->hDC, old);
    // The frame comes last, because drawing the entry would cover it.
    if (d->itemState & ODS_FOCUS) DrawFocusFrame(d, d->rcItem);
}

}  // namespace
}  // namespace menus

using namespace menus;

INT_PTR DoFontMenuDialog(MenuHandle fontMenu) {
    // The dialog needs a menu that is in a menu list, since the frame that owns the dialog is
    // found through it.
    if (!fontMenu || !Record(fontMenu)->menuList) return IDCANCEL;
    HWND frame = ListHead(Record(fontMenu)->menuList)->frame;
    HLOCAL block = LocalAlloc(LPTR, sizeof(DialogRecord));
    if (!block) return IDCANCEL;
    auto* record = static_cast<DialogRecord*>(LocalLock(block));
    *record = DialogRecord{0, kAvailable, fontMenu, 0};
    // The property is set before the dialog exists, because some messages, WM_MEASUREITEM among
    // them, can arrive before WM_INITDIALOG.
    SetPropA(frame, kProperty, record);
    gListFont =
        CreateFontA(8, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
    const INT_PTR result =
        DialogBoxParamA(GetQXToolsResourceInstance(), kTemplate, frame, FontMenuDlgProc, 0);
    // WM_DESTROY removes the property too; this call also covers a dialog that could not be
    // created. The record is freed only after it.
    RemovePropA(frame, kProperty);
    if (gListFont) DeleteObject(gListFont), gListFont = nullptr;
    LocalUnlock(block);
    LocalFree(block);
    return result;
}

INT_PTR CALLBACK FontMenuDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit(dialog);
            return FALSE;  // the focus is set
        case WM_MEASUREITEM:
            OnMeasure(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DRAWITEM:
            OnDraw(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            // Without a record Cancel is the one command that still works, so that the dialog can
            // be closed.
            if (DialogRecord* r = RecordOf(dialog))
                OnCommand(dialog, *r, LOWORD(wParam), HIWORD(wParam));
            else if (LOWORD(wParam) == IDCANCEL)
                EndDialog(dialog, IDCANCEL);
            return TRUE;
        case WM_DESTROY:
            RemovePropA(Frame(dialog), kProperty);
            return FALSE;
        default:
            return FALSE;
    }
}
