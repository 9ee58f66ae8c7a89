// The item calls on the current dialog's real items.
#include "app/support/dialog_items.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "app/support/dialog_item_records.h"
#include "app/support/item_drawing.h"
#include "app/support/list_control.h"
#include "app/support/memory_calls.h"
#include "app/support/text_operations.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "support/item_classes.h"
#include "toolbox/font_table.h"
#include "toolbox/menus.h"
#include "win/combo_boxes.h"
#include "win/dialogs.h"
#include "win/windows.h"

using namespace dialogs;

namespace {

// The program's own changes to an item are no item hits and leave the
// user's changed mark alone.
class ProgramChange {
  public:
    // The earlier setting is kept and put back on leaving the scope, so these objects can nest: an
    // inner one does not switch item hits back on while an outer one is alive.
    ProgramChange() : was_(State().itemHitsEnabled) { State().itemHitsEnabled = false; }
    ~ProgramChange() { State().itemHitsEnabled = was_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

  private:
    bool was_;
};

std::string WindowText(HWND w) {
    const int length = GetWindowTextLengthA(w);
    // One extra byte is for the terminating zero that GetWindowTextA writes.
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(w, text.data(), length + 1);
    // GetWindowTextLengthA may report more than the real length, so the string is cut at the
    // terminator before conversion.
    text.resize(std::strlen(text.c_str()));
    ToMac(&text);
    return text;
}

void SetWindowTextMac(HWND w, std::string text) {
    // The text is taken by value because the conversion changes it in place. Callers pass Mac text
    // and keep their copy.
    ToWindows(&text);
    ProgramChange quiet;
    SetWindowTextA(w, text.c_str());
}

// Notes hold plain values kept for an item. KindRecord passes over them, so making one does not
// change how the item is enabled.
DialogItemRecord* Notes(int16_t item, bool make) {
    return ItemRecord(GetCurrentDialog(), item, kNoteRecord, make);
}

DialogItemRecord* EditRecord(int16_t item, bool make) {
    return ItemRecord(GetCurrentDialog(), item, kEditRecord, make);
}

DialogItemRecord* PopupRecord(int16_t item) {
    // A colour menu's item has the palette kind and others the pop-up kind, so both are tried.
    DialogPtr d = GetCurrentDialog();
    DialogItemRecord* r = ItemRecord(d, item, kPopupRecord, false);
    return r ? r : ItemRecord(d, item, kPalettePopupRecord, false);
}

bool IsCombo(HWND w) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    // Both the template's class and the class BindPopup replaces it with count as combo boxes.
    return strcasecmp(cls, "ComboBox") == 0 || strcasecmp(cls, "QX3DlogCombo") == 0;
}

// A combo box the user can type into (a drop-down, not a drop-down list).
bool IsEditableCombo(HWND w) {
    // The low two bits hold the combo's type, where 3 is the drop-down list. They must be compared
    // as a whole, because CBS_DROPDOWN is 2 and a plain bit test would match 3 too.
    return IsCombo(w) && (GetWindowLongA(w, GWL_STYLE) & 0x3) == CBS_DROPDOWN;
}

// The record of a kind the routines know (not the notes), null for none.
DialogItemRecord* KindRecord(DialogPtr d, int16_t item) {
    DialogRecord* r = RecordOf(d);
    // The first matching record in list order wins.
    for (DialogItemRecord* i = r ? r->items.get() : nullptr; i; i = i->next.get())
        if (i->item == item && i->kind != kNoteRecord) return i;
    return nullptr;
}

bool IsEditType(int16_t type) {
    return type == kEditItemType || type == kEditItemType + kDisabledItemMark;
}

// Hidden items stand this far right of their place.
constexpr int kHiddenOffset = 8000;
// Texts read from items are length-prefixed.
constexpr size_t kLongestItemText = 255;
// Room for the box or circle beside a check box's or radio button's text,
// in pixels, at up to 96 dots per inch and above.
constexpr int kButtonAllowanceSmall = 22, kButtonAllowanceLarge = 25;
constexpr int kSmallScreenDpi = 96;

RECT ClientRectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    // The result is relative to the parent's client area, which is what SetWindowPos expects for a
    // child and InvalidateRect for the dialog.
    ScreenToClient(GetParent(w), &tl);
    ScreenToClient(GetParent(w), &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

std::string WithoutFirstAmpersand(std::string text) {
    // The first ampersand marks the mnemonic and is not shown. Later ones stay: "&Cut && Paste"
    // gives "Cut && Paste".
    if (const size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
    return text;
}

// A check box or radio button as wide as its text needs; height and place
// unchanged.
void FitButtonToText(HWND w) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    // WS_GROUP is what SetButtonItemKind gives the first button of a group along with DialogFont;
    // the others use the second font. Measuring with the other font would give a wrong width.
    HFONT font = (style & WS_GROUP) ? DialogFont : DialogSecondFont;
    if (!font) font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
    char raw[1024] = "";
    GetWindowTextA(w, raw, sizeof raw);
    const std::string text = WithoutFirstAmpersand(raw);
    HDC dc = GetDC(w);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    if (!text.empty()) GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    // The old font goes back before the context is released.
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    const RECT r = ClientRectOf(w);
    const int allowance = dpi <= kSmallScreenDpi ? kButtonAllowanceSmall : kButtonAllowanceLarge;
    // A text 40 pixels wide makes the button 62 wide at 96 dots per inch and 65 above that.
    SetWindowPos(w, nullptr, 0, 0, size.cx + allowance, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsSizedButton(HWND w) {
    const int16_t type = ItemTypeOf(w);
    return type == kCheckBoxItemType || type == kRadioItemType;
}

void ClearChanged(int16_t item) {
    // Without an edit record there is no mark to clear, so none is made for it.
    if (DialogItemRecord* e = EditRecord(item, false)) e->flags &= uint16_t(~kItemChanged);
}

// The longest text the item's record allows (edit options, password or
// pop-up), at most 255.
size_t TextLimit(int16_t item) {
    size_t limit = kLongestItemText;
    DialogPtr d = GetCurrentDialog();
    for (uint8_t kind : {kEditRecord, kPasswordRecord, kPopupRecord})
        if (const DialogItemRecord* r = ItemRecord(d, item, kind, false))
            limit = std::min(limit, size_t(std::max<int16_t>(r->limit, 0)));
    return limit;
}

void ToPascal(const std::string& from, uint8_t* text, size_t limit) {
    // The length must fit its byte, so the limit may be at most 255 and the buffer needs one byte
    // more. Longer text is cut: 300 characters at a limit of 255 store 255.
    text[0] = uint8_t(std::min(from.size(), limit));
    std::memcpy(text + 1, from.data(), text[0]);
}

// A selection's end that stands for the end of the text.
constexpr int32_t kSelectionToTheEnd = 0x7FFFFFFF;
// Enabling an edit item selects this much of its text.
constexpr int16_t kSelectAllEnd = 32767;

// The item as the program's own edit class (its template's class first).
void RecreateAsEdit(int16_t item) {
    HWND w = GetItemWindow(item);
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    // A window already in the edit class is left alone, so setting a range again does not rebuild
    // it.
    if (!IsEditType(ItemTypeOf(w)) || strcasecmp(cls, "QX3DlogEdit") == 0) return;
    if (!RecreateEditItem(item)) MarkDialogFailed(GetCurrentDialog());
}

// Pop-ups: the style bit of a template combo that keeps the menu texts'
// mnemonics, and the most entries the list shows at once.
constexpr DWORD kKeepMnemonicsStyle = 0x80;
constexpr int kMostPopupEntries = 10;
// The colour menus, shown as a pop-up palette.
constexpr int16_t kColourMenuIds[] = {18, 66, 68};

bool IsColourMenu(MenuHandle menu) {
    if (!menu) return false;
    const int16_t id = GetMenuID(menu);
    return std::find(std::begin(kColourMenuIds), std::end(kColourMenuIds), id) !=
           std::end(kColourMenuIds);
}

// The colour menu's item becomes a port item holding the menu and the
// current colour; only the current colour is checked.
void MakePalettePopup(int16_t item, int16_t value, MenuHandle menu) {
    DialogPtr d = GetCurrentDialog();
    // A second binding reuses the port and replaces just the menu and colour.
    if (!ItemRecord(d, item, kPalettePopupRecord, false)) {
        if (!NewDialogPortItem(item)) return;
        // NewDialogPortItem has just succeeded, so its record exists. Changing the kind turns that
        // same record, port included, into the pop-up's; afterwards it is no longer found as
        // kPortRecord.
        ItemRecord(d, item, kPortRecord, false)->kind = kPalettePopupRecord;
    }
    DialogItemRecord* r = ItemRecord(d, item, kPalettePopupRecord, false);
    r->menu = menu;
    r->current = value;
    const int16_t count = CountMItems(menu);
    for (int16_t n = 1; n <= count; ++n) CheckItem(menu, n, n == value);
}

}  // namespace

HWND GetItemWindow(int16_t item) {
    DialogPtr d = GetCurrentDialog();
    // Null stands for no current dialog, an item number of 0 or less, or no such control. The item
    // calls below test for it instead of checking the dialog themselves.
    return RecordOf(d) && item > 0 ? GetDlgItem(d, item) : nullptr;
}

int16_t GetItemType(int16_t item) {
    return ItemTypeOf(GetItemWindow(item));
}

std::string GetItemString(int16_t item) {
    HWND w = GetItemWindow(item);
    return w ? WindowText(w) : std::string();
}

void SetItemText(int16_t item, const uint8_t* text) {
    HWND w = GetItemWindow(item);
    if (!w) return;
    // Every item takes a text: a control whose template text is empty (no
    // type digit) is a user item, yet often a static text the program fills.
    const int16_t type = ItemTypeOf(w);
    const std::string t(reinterpret_cast<const char*>(text + 1), text[0]);
    const DialogItemRecord* e = EditRecord(item, false);
    // Multi-line text goes through the handle version, which turns line ends into the pair the
    // edit control needs. If the handle cannot be made, the text is set as it is.
    if (e && (e->options & kEditMultiLine) && !t.empty()) {
        Handle h = NewHandle(uint32_t(t.size()));
        if (h) {
            std::memcpy(*h, t.data(), t.size());
            SetItemTextHandle(item, h);
            DisposeHandle(h);
            return;
        }
    }
    SetWindowTextMac(w, t);
    // The width depends on the text, so a check box or radio button is measured anew after each
    // change.
    if (IsSizedButton(w)) FitButtonToText(w);
    if (type == kStaticItemType) UpdateWindow(w);
    // Text set by the program does not count as the user's edit.
    ClearChanged(item);
}

// The buffer should have room for 256 bytes, since the limit can reach 255 characters after the
// length byte.
void GetItemText(int16_t item, uint8_t* text) {
    // No such item reads as empty: callers need not set the text first.
    text[0] = 0;
    HWND w = GetItemWindow(item);
    if (!w) return;
    const size_t limit = TextLimit(item);
    const DialogItemRecord* e = EditRecord(item, false);
    if (e && (e->options & kEditMultiLine)) {
        Handle h = GetItemTextHandle(item);
        const size_t size = h ? GetHandleSize(h) : 0;
        // The handle version has already turned line ends back into single carriage returns, so
        // the limit counts each as one character.
        ToPascal(std::string(h ? reinterpret_cast<const char*>(*h) : "", size), text, limit);
        DisposeHandle(h);
        return;
    }
    std::string t = WindowText(w);
    const int16_t type = ItemTypeOf(w);
    // A button's mnemonic mark is not part of its text.
    if (type == kButtonItemType || IsSizedButton(w)) t = WithoutFirstAmpersand(t);
    ToPascal(t, text, limit);
}

uint8_t GetItemChar(int16_t item) {
    uint8_t text[256] = {};
    GetItemText(item, text);
    return text[0] ? text[1] : uint8_t(0);
}

void SetItemChar(int16_t item, uint8_t character) {
    // Character 0 stands for an empty text: the length byte becomes 0.
    const uint8_t text[2] = {uint8_t(character ? 1 : 0), character};
    SetItemText(item, text);
}

void GetWindowTextMapped(HWND window, uint8_t* text) {
    if (!window) return;
    ToPascal(WindowText(window), text, kLongestItemText);
}

void SetWindowTextMapped(HWND window, const uint8_t* text, bool repaintStatic) {
    if (!window) return;
    SetWindowTextMac(window, std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    if (repaintStatic && ItemTypeOf(window) == kStaticItemType) UpdateWindow(window);
}

// The caller owns the returned handle and disposes of it, as GetItemText does. No window gives
// null, while an item that is neither static nor edit gives an empty handle.
Handle GetItemTextHandle(int16_t item) {
    HWND w = GetItemWindow(item);
    if (!w) return nullptr;
    const int16_t type = ItemTypeOf(w);
    if (type != kStaticItemType && !IsEditType(type)) return NewHandle(0);
    std::string text = WindowText(w);
    const DialogItemRecord* e = EditRecord(item, false);
    if (e && (e->options & kEditMultiLine)) {
        size_t to = 0;
        // Drops a line feed that follows a carriage return, packing in place; the write index
        // never passes the read index. "a\r\nb" keeps its characters at 0, 1 and 3 and shrinks
        // from 4 to 3.
        for (size_t from = 0; from < text.size(); ++from)
            if (!(text[from] == '\n' && from > 0 && text[from - 1] == '\r'))
                text[to++] = text[from];
        text.resize(to);
    }
    Handle h = NewHandle(uint32_t(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

void SetItemTextHandle(int16_t item, Handle text) {
    HWND w = GetItemWindow(item);
    if (!w) return;
    // A null handle means an empty text.
    const char* bytes = text ? reinterpret_cast<const char*>(*text) : "";
    const size_t size = text ? GetHandleSize(text) : 0;
    const DialogItemRecord* e = EditRecord(item, false);
    std::string shown;
    if (!e || !(e->options & kEditMultiLine)) {
        shown.assign(bytes, size);
    } else {
        for (size_t at = 0; at < size; ++at) {
            shown += bytes[at];
            // A carriage return without a line feed gets one, so "a\rb" is shown as "a\r\nb".
            // Pairs already complete are left alone, and a return at the very end is completed
            // too.
            if (bytes[at] == '\r' && (at + 1 == size || bytes[at + 1] != '\n')) shown += '\n';
        }
    }
    const int16_t type = ItemTypeOf(w);
    // Other kinds of item ignore a text from a handle, but an empty one clears them as well.
    if (type == kStaticItemType || IsEditType(type) || size == 0) SetWindowTextMac(w, shown);
    if (IsSizedButton(w)) FitButtonToText(w);
    ClearChanged(item);
}

void SetEditItemOptions(int16_t item, uint16_t options) {
    DialogItemRecord* e = EditRecord(item, true);
    if (!e) return;
    e->options = options;
    const auto mark = [e](uint16_t flag, bool on) {
        e->flags = on ? uint16_t(e->flags | flag) : uint16_t(e->flags & ~flag);
    };
    // The options are mirrored in the record's flags; clearing an option must clear its flag, so
    // both ways are handled.
    mark(kItemMultiLine, options & kEditMultiLine);
    mark(kItemNoAutoScroll, options & kEditNoSideScroll);
    mark(kItemReadOnly, options & kEditReadOnly);
    e->scrollBar = (options & kEditScrollBar) != 0;
    // An edit control cannot be switched between single-line and multi-line after creation, so its
    // window is made again from the record set above.
    if (IsEditType(GetItemType(item)) && !RecreateEditItem(item))
        MarkDialogFailed(GetCurrentDialog());
}

void SetItemNumberText(int16_t item, int32_t number) {
    // Unlike SetItemText, this leaves the changed mark as it is.
    if (HWND w = GetItemWindow(item)) SetWindowTextMac(w, std::to_string(number));
}

int32_t GetItemInteger(int16_t item) {
    uint8_t text[256] = {};
    GetItemText(item, text);
    const int32_t n = PStrToLong(text);
    const DialogItemRecord* e = EditRecord(item, false);
    // A value outside the range is brought to the nearer end: with 1 to 100, a text that reads as
    // 250 returns 100. GetItemWholeNumber refuses such a value instead.
    if (e && (e->flags & kItemIntegerRange)) return std::clamp(n, e->minimum, e->maximum);
    return n;
}

// Accepts optional spaces, one minus sign, digits and trailing spaces, and nothing else: " -12 "
// gives -12, while "12a", "- 5" and "" are refused. On refusal the caller's value is not touched.
bool GetItemWholeNumber(int16_t item, int32_t* value) {
    HWND w = GetItemWindow(item);
    if (!w) return false;
    const std::string t = WindowText(w);
    size_t at = 0;
    while (at < t.size() && t[at] == ' ') ++at;
    const bool negative = at < t.size() && t[at] == '-';
    if (negative) ++at;
    int64_t n = 0;
    size_t digits = 0;
    while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at]))) {
        n = n * 10 + (t[at++] - '0');
        // Checked after each digit, so a long run of digits cannot overflow the 64-bit sum. The
        // sign is applied later, which makes the accepted range symmetrical: -2147483647 to
        // 2147483647.
        if (n > INT32_MAX) return false;
        ++digits;
    }
    while (at < t.size() && t[at] == ' ') ++at;
    // Stopping before the end means that something other than a number follows.
    if (digits == 0 || at != t.size()) return false;
    if (negative) n = -n;
    const DialogItemRecord* e = EditRecord(item, false);
    if (e && (e->flags & kItemIntegerRange) && (n < e->minimum || n > e->maximum)) return false;
    *value = int32_t(n);
    return true;
}

void SetItemIntegerRange(int16_t item, int32_t minimum, int32_t maximum) {
    if (DialogItemRecord* e = EditRecord(item, true)) {
        e->minimum = minimum, e->maximum = maximum;
        // 0 and 0 together mean no range here and lift an earlier one.
        if (minimum != 0 || maximum != 0)
            e->flags |= kItemIntegerRange;
        else
            e->flags &= uint16_t(~kItemIntegerRange);
    }
}

void SetItemIntegerRange(int16_t item, int32_t value, int32_t minimum, int32_t maximum) {
    DialogItemRecord* e = EditRecord(item, true);
    if (!e) return;
    e->minimum = minimum, e->maximum = maximum;
    // Here the range is switched on whatever the limits are, so 0 to 0 is a real range, unlike in
    // the version without a value.
    e->flags |= kItemIntegerRange;
    // The window is replaced first and the number set afterwards, so that the text lands in the
    // new window; SetItemNumberText looks the window up again.
    RecreateAsEdit(item);
    SetItemNumberText(item, value);
}

// Records the limits and the number of decimals; the text already in the item is not checked or
// rewritten here.
void SetItemRealRange(int16_t item, double minimum, double maximum, int16_t decimals) {
    DialogItemRecord* e = EditRecord(item, true);
    if (!e) return;
    e->realMinimum = minimum, e->realMaximum = maximum;
    e->decimals = decimals;
    e->flags |= kItemRealRange;
    RecreateAsEdit(item);
}

bool GetItemDecimals(int16_t item, int16_t* decimals) {
    const DialogItemRecord* e = EditRecord(item, false);
    *decimals = e ? e->decimals : int16_t(-1);
    // True says that the item has an edit record, not that a real range was set on it.
    return e != nullptr;
}

void SetEditSelection(int16_t item, int16_t start, int16_t end) {
    SetEditSelection(GetCurrentDialog(), item, start, end);
}

void SetEditSelection(DialogPtr dialog, int16_t item, int32_t start, int32_t end) {
    HWND w = RecordOf(dialog) && item > 0 ? GetDlgItem(dialog, item) : nullptr;
    if (!w) return;
    const int32_t length = GetWindowTextLengthA(w);
    // Two values stand for the end of the text. Other positions are cut to its length: in a text
    // of 5, start 2 and end 9 select from 2 to 5.
    if (end == -1 || end == kSelectionToTheEnd) end = length;
    SendMessageA(w, EM_SETSEL, WPARAM(std::min(start, length)), LPARAM(std::min(end, length)));
}

int32_t GetEditSelection(int16_t item, int16_t* start, int16_t* end) {
    DWORD from = 0, to = 0;
    HWND w = GetItemWindow(item);
    if (w)
        SendMessageA(w, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    *start = int16_t(from);
    *end = int16_t(to);
    // The return value is the length of the text, not of the selection. Without a window the
    // selection is 0 to 0 and the length 0.
    return w ? GetWindowTextLengthA(w) : 0;
}

void SelectEditText(DialogPtr dialog, int16_t item, int16_t start, int16_t end) {
    // The calls below work on the current dialog, so a request for another one is ignored rather
    // than applied to the wrong items.
    if (!dialog || dialog != GetCurrentDialog()) return;
    SetEditSelection(item, start, end);
    if (HWND w = GetItemWindow(item)) {
        // Moving the focus makes the controls notify the dialog, which must not take that for a
        // user's hit.
        ProgramChange quiet;
        SetFocus(w);
    }
}

void GetItemRect(int16_t item, int16_t* rect) {
    HWND w = GetItemWindow(item);
    const RECT r = w ? ClientRectOf(w) : RECT{};
    // The order is top, left, bottom, right, unlike the Win32 RECT. A missing item gives four
    // zeros.
    rect[0] = int16_t(r.top), rect[1] = int16_t(r.left);
    rect[2] = int16_t(r.bottom), rect[3] = int16_t(r.right);
}

void SetItemChanged(int16_t item, bool changed) {
    HWND w = GetItemWindow(item);
    if (!w || !IsEditType(ItemTypeOf(w))) return;
    // A record is made for setting the mark but not for clearing it: no record already means
    // unchanged.
    if (DialogItemRecord* e = EditRecord(item, changed)) {
        if (changed)
            e->flags |= kItemChanged;
        else
            e->flags &= uint16_t(~kItemChanged);
    }
}

bool IsItemChanged(int16_t item) {
    const DialogItemRecord* e = EditRecord(item, false);
    return e && (e->flags & kItemChanged) && IsEditType(GetItemType(item));
}

void SetEditItemEnabled(int16_t item, bool on) {
    if (!IsEditType(GetItemType(item))) return;
    SetItemEnabled(item, on);
    // The selection is cut to the text's length, so this end selects the whole of a shorter text.
    if (on) SetEditSelection(item, 0, kSelectAllEnd);
}

void SetCheckBox(int16_t item, bool on) {
    if (HWND w = GetItemWindow(item))
        SendMessageA(w, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool GetCheckBox(int16_t item) {
    HWND w = GetItemWindow(item);
    return w && SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool ToggleCheckBox(int16_t item) {
    const bool on = !GetCheckBox(item);
    SetCheckBox(item, on);
    return on;
}

void SetRadioGroup(int16_t first, int16_t last, int16_t which, bool relative) {
    // With first 10, a relative 2 means item 12. A choice outside the group matches no button and
    // so clears them all.
    const int16_t chosen = relative ? int16_t(first + which) : which;
    for (int16_t n = first; n <= last; ++n) SetCheckBox(n, n == chosen);
}

int16_t GetRadioGroup(int16_t first, int16_t last, bool relative) {
    for (int16_t n = first; n <= last; ++n)
        if (GetCheckBox(n)) return relative ? int16_t(n - first) : n;
    // Relative numbers start at 0, so "none" has to be -1 there; item numbers start at 1, which
    // leaves 0 free for it.
    return relative ? int16_t(-1) : int16_t(0);
}

void DefineRadioGroup(int16_t first, int16_t last, int16_t which, bool relative) {
    // Each call adds an entry, so a group should be defined once per dialog.
    if (DialogRecord* r = RecordOf(GetCurrentDialog())) r->radioGroups.push_back({first, last});
    SetRadioGroup(first, last, which, relative);
}

bool IsButtonEnabled(int16_t item) {
    HWND w = GetItemWindow(item);
    return w && ItemTypeOf(w) == kButtonItemType && IsWindowEnabled(w);
}

void SetItemEnabled(int16_t item, bool on) {
    HWND w = GetItemWindow(item);
    if (!w) return;
    const int16_t type = ItemTypeOf(w);
    // Two ways of being enabled exist. Edit items, buttons and items without a record follow their
    // window; other items with a record also keep a flag in it, which IsItemEnabled reads back.
    // Both functions must choose the same way.
    DialogItemRecord* r = KindRecord(GetCurrentDialog(), item);
    const bool own = IsEditType(type) || type == kButtonItemType || IsSizedButton(w);
    if (own || !r) {
        // An item the program records nothing on is its window alone.
        EnableWindow(w, on ? TRUE : FALSE);
        if (type == kStaticItemType) UpdateWindow(w);
        // Under Win32s button 1 takes the default style back when enabled.
        if (on && item == 1 && type == kButtonItemType && Win32s()) SetDefaultButton(1);
        return;
    }
    // Read before the flag changes, so that the item is redrawn just when its state really
    // differs.
    const bool was = (r->flags & kItemEnabled) != 0;
    EnableWindow(w, on ? TRUE : FALSE);
    if (on)
        r->flags |= kItemEnabled;
    else
        r->flags &= uint16_t(~kItemEnabled);
    if (type == kStaticItemType)
        UpdateWindow(w);
    else if (was != on)
        RedrawDialogItem(GetCurrentDialog(), item, true);
}

bool IsItemEnabled(int16_t item) {
    HWND w = GetItemWindow(item);
    if (!w) return false;
    // Edit items and buttons are enabled through their window alone, so
    // their window answers even when they carry a record.
    const int16_t type = ItemTypeOf(w);
    const bool own = IsEditType(type) || type == kButtonItemType || IsSizedButton(w);
    if (const DialogItemRecord* r = own ? nullptr : KindRecord(GetCurrentDialog(), item))
        return (r->flags & kItemEnabled) != 0;
    return IsWindowEnabled(w) != 0;
}

int16_t GetFocusItem() {
    DialogPtr d = GetCurrentDialog();
    HWND focus = GetFocus();
    // The focus counts when it is on a direct child of the dialog. For a window further down, such
    // as the edit field inside a combo box, the answer is 0.
    return RecordOf(d) && focus && GetParent(focus) == d ? int16_t(GetDlgCtrlID(focus))
                                                         : int16_t(0);
}

void HideDialogItem(DialogPtr dialog, int16_t item) {
    HWND w = RecordOf(dialog) && item > 0 ? GetDlgItem(dialog, item) : nullptr;
    if (!w) return;
    RECT r = ClientRectOf(w);
    // The offset itself marks an item as hidden. Without this test a second hide would move it
    // again, from 8120 to 16120, and a single show would not bring it back.
    if (r.left >= kHiddenOffset) return;
    ShowWindow(w, SW_HIDE);
    if (IsWindowEnabled(w)) {
        // Disabling keeps the hidden item out of the keyboard's reach. The mark remembers that it
        // was enabled, so an item disabled before hiding stays disabled when shown.
        SetItemEnableMark(w, true);
        EnableWindow(w, FALSE);
    }
    RECT grown{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    // The item's old place, one pixel wider on each side, is repainted by the dialog; the move
    // below therefore does no redrawing of its own.
    InvalidateRect(dialog, &grown, TRUE);
    SetWindowPos(w, nullptr, r.left + kHiddenOffset, r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void ShowDialogItem(DialogPtr dialog, int16_t item) {
    HWND w = RecordOf(dialog) && item > 0 ? GetDlgItem(dialog, item) : nullptr;
    if (!w) return;
    const RECT r = ClientRectOf(w);
    // An item that is not hidden stays where it is; moving it would push it off to the left.
    if (r.left < kHiddenOffset) return;
    SetWindowPos(w, nullptr, r.left - kHiddenOffset, r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (ItemEnableMark(w)) {
        SetItemEnableMark(w, false);
        EnableWindow(w, TRUE);
    }
    // Pictures and progress bars are drawn in the item's place; its own
    // window stays hidden.
    for (uint8_t kind : {kValueBitmapRecord, kBitmapRecord, kProgressRecord, kSystemIconRecord})
        if (ItemRecord(dialog, item, kind, false)) {
            if (kind != kSystemIconRecord) RedrawDialogItem(dialog, item, true);
            return;
        }
    ShowWindow(w, SW_SHOWNA);
}

void HideDialogItem(int16_t item) {
    HideDialogItem(GetCurrentDialog(), item);
}

void ShowDialogItem(int16_t item) {
    ShowDialogItem(GetCurrentDialog(), item);
}

void RedrawDialogItem(DialogPtr dialog, int16_t item, bool now) {
    HWND w = RecordOf(dialog) && item > 0 ? GetDlgItem(dialog, item) : nullptr;
    if (!w) return;
    // A window kept hidden is drawn by the dialog in its place.
    HWND target = IsWindowVisible(w) ? w : dialog;
    RECT place = ClientRectOf(w);
    // A visible item repaints its whole client area. A hidden one is repainted through its
    // rectangle in the dialog, which ClientRectOf already gives in the dialog's coordinates.
    InvalidateRect(target, target == w ? nullptr : &place, TRUE);
    if (now) UpdateWindow(target);
}

void GetItemRect(DialogPtr dialog, int16_t item, Rect* rect) {
    HWND w = RecordOf(dialog) && item > 0 ? GetDlgItem(dialog, item) : nullptr;
    const RECT r = w ? ClientRectOf(w) : RECT{};
    *rect = Rect{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

void GetDialogItem(DialogPtr dialog, int16_t item, int16_t* type, HWND* window, Rect* rect) {
    HWND w = RecordOf(dialog) && item > 0 ? GetDlgItem(dialog, item) : nullptr;
    *type = w ? ItemTypeOf(w) : int16_t(-1);
    *window = w;
    GetItemRect(dialog, item, rect);
}

// The window passed in is ignored: the type and place change, the control itself is kept. The
// rectangle is relative to the dialog.
void SetDialogItem(DialogPtr dialog, int16_t item, int16_t type, HWND, const Rect* rect) {
    HWND w = RecordOf(dialog) && item > 0 ? GetDlgItem(dialog, item) : nullptr;
    if (!w) return;
    SetItemTypeOf(w, type);
    SetWindowPos(w, nullptr, rect->left, rect->top, rect->right - rect->left,
                 rect->bottom - rect->top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(w, nullptr, TRUE);
}

void SetButtonItemKind(int16_t item, int16_t kind) {
    HWND w = GetItemWindow(item);
    if (!w) return;
    const int16_t was = ItemTypeOf(w);
    // Buttons already converted are accepted too, so the kind can be changed again later.
    if (was != kUserItemType && was != kStaticItemType && !IsSizedButton(w)) return;
    int16_t type = 0;
    DWORD style =
        WS_CHILD | WS_TABSTOP | (GetWindowLongA(w, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED));
    // BS_CHECKBOX, unlike the automatic style, does not change its own mark on a click; the
    // program does that through SetCheckBox.
    if (kind == 1 || kind == 9) type = kCheckBoxItemType, style |= BS_CHECKBOX;
    if (kind == 2 || kind == 10) type = kRadioItemType, style |= BS_RADIOBUTTON;
    if (!type) return;
    const bool first = kind == 1 || kind == 2;
    // Kinds 1 and 2 begin a group and 9 and 10 continue it. The same bit later tells
    // FitButtonToText which font to measure with.
    if (first) style |= WS_GROUP;
    DialogPtr d = GetCurrentDialog();
    HWND made = RecreateItem(d, w, "QX3DlogButton", style);
    if (!made) {
        MarkDialogFailed(d);
        return;
    }
    // The type must be set before the fitting below and later calls, which recognise the button by
    // it.
    SetItemTypeOf(made, type);
    if (HFONT font = first ? DialogFont : DialogSecondFont)
        SendMessageA(made, WM_SETFONT, WPARAM(font), FALSE);
    FitButtonToText(made);
}

namespace {

// Binds the pop-up item to the menu or the list's rows (one of them) and
// fills its entries.
void BindPopup(int16_t item, int16_t separatorMode, int16_t value, MenuHandle menu, ListHandle list,
               int16_t secondFont) {
    DialogPtr d = GetCurrentDialog();
    HWND w = GetItemWindow(item);
    if (!w) return;
    if (menu && IsColourMenu(menu)) {
        MakePalettePopup(item, value, menu);
        return;
    }
    // Noted before the record is made, because the window is rebuilt on the first binding alone.
    // Binding again just refills the entries.
    const bool first = !ItemRecord(d, item, kPopupRecord, false);
    DialogItemRecord* r = ItemRecord(d, item, kPopupRecord, true);
    if (!r) {
        MarkDialogFailed(d);
        return;
    }
    r->menu = menu;
    r->list = list;
    r->popupOption = separatorMode;
    r->popupStyle = secondFont;
    r->limit = kDefaultTextLimit;
    if (first && IsCombo(w)) {
        const DWORD style = DWORD(GetWindowLongA(w, GWL_STYLE));
        if (!(style & kKeepMnemonicsStyle)) r->stripMnemonics = true;
        // Editable when the template's combo was, else a drop-down list.
        const DWORD kind = IsEditableCombo(w) ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
        // The owner draws the entries at one fixed height, and CBS_HASSTRINGS makes the box keep
        // their texts as well. The old type bits are cleared first, or they would mix with the new
        // ones.
        w = RecreateItem(d, w, "QX3DlogCombo",
                         (style & ~DWORD(0x3 | CBS_OWNERDRAWVARIABLE)) | kind | CBS_OWNERDRAWFIXED |
                             CBS_HASSTRINGS);
        if (!w) {
            MarkDialogFailed(d);
            return;
        }
    }
    if (IsCombo(w) && (menu || list)) {
        // Emptying and filling the box must not look like choices by the user.
        ProgramChange quiet;
        SendMessageA(w, CB_RESETCONTENT, 0, 0);
        const int16_t count = PopupEntryCount(*r);
        const bool fontMenu = menu && GetMenuID(menu) == kFontMenuId;
        for (int16_t n = 1; n <= count; ++n) {
            uint8_t text[256];
            PopupEntryText(*r, n, text);
            std::string shown(reinterpret_cast<const char*>(text + 1), text[0]);
            ToWindows(&shown);
            const auto at =
                SendMessageA(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
            // The entry's data is its item (row + 1) number; the font menu's
            // carries the font's number in the high word.
            int16_t font = 0;
            if (fontMenu) GetFNum(text, &font);
            // Entry 5 with font 20 stores 0x00140005. The position returned by CB_ADDSTRING is
            // used rather than n - 1, because a sorted box may place the text elsewhere.
            SendMessageA(w, CB_SETITEMDATA, WPARAM(at), LPARAM(MAKELONG(n, font)));
        }
        // The list shows up to ten entries; the field keeps its own height.
        const auto entry = int(SendMessageA(w, CB_GETITEMHEIGHT, 0, 0));
        const RECT place = ClientRectOf(w);
        // For a combo box the height includes the dropped list, hence the two extra entries: 3
        // entries of 16 pixels give 5 * 16 = 80, while 20 entries stop at 10 * 16 = 160.
        SetWindowPos(w, nullptr, 0, 0, place.right - place.left,
                     std::min<int>(kMostPopupEntries, count + 2) * entry,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Comes last, as the value is checked against the new menu or list and the box can select just
    // an entry it already has.
    SetPopupValue(item, value);
}

}  // namespace

int16_t dialogs::PopupEntryCount(const DialogItemRecord& r) {
    if (r.menu) return CountMItems(r.menu);
    // A list longer than 32767 rows is cut there, since entry numbers are int16_t.
    return r.list ? int16_t(std::min<int32_t>(CountListRows(r.list), INT16_MAX)) : 0;
}

// Returns whether the entry can be chosen and writes its text either way. Entries count from 1 and
// list rows from 0, so entry 1 is row 0.
bool dialogs::PopupEntryText(const DialogItemRecord& r, int16_t number, uint8_t* text) {
    text[0] = 0;
    if (r.menu) {
        GetItem(r.menu, number, text);
        return ItemEnabled(r.menu, number);
    }
    if (!r.list) return false;
    RowDisplayText(r.list, number - 1, text);
    return !GetListRowFlag(r.list, number - 1, shell::kRowNotSelectable);
}

void SetItemPopupMenu(int16_t item, int16_t separatorMode, int16_t value, MenuHandle menu, int16_t,
                      int16_t secondFont, int16_t) {
    BindPopup(item, separatorMode, value, menu, nullptr, secondFont);
}

void SetItemPopupRows(int16_t item, int16_t separatorMode, int16_t value, ListHandle list,
                      int16_t secondFont) {
    BindPopup(item, separatorMode, value, nullptr, list, secondFont);
}

MenuHandle GetItemPopupMenu(int16_t item) {
    const DialogItemRecord* r = PopupRecord(item);
    return r ? r->menu : nullptr;
}

int16_t GetPopupValue(int16_t item) {
    const DialogItemRecord* r = PopupRecord(item);
    // An item that is not a pop-up answers with the value from its notes.
    if (!r) return GetItemValue(item);
    // The menu (or list) may have lost items since the value was chosen.
    if ((r->menu || r->list) && (r->current < 0 || r->current > PopupEntryCount(*r))) return 0;
    return r->current;
}

void SetPopupValue(int16_t item, int16_t menuItem) {
    DialogItemRecord* r = PopupRecord(item);
    if (!r) r = ItemRecord(GetCurrentDialog(), item, kPopupRecord, true);
    if (!r) return;
    // Without a menu or list there is no upper bound to check, and a positive value is stored as
    // given. A value outside becomes 0, meaning no choice.
    const bool outside = menuItem < 0 || ((r->menu || r->list) && menuItem > PopupEntryCount(*r));
    r->current = outside ? int16_t(0) : menuItem;
    if (HWND w = GetItemWindow(item); w && IsCombo(w)) {
        ProgramChange quiet;
        // Entries count from 1 and the box from 0; a current value of 0 sends -1, which clears the
        // selection.
        SendMessageA(w, CB_SETCURSEL, WPARAM(r->current - 1), 0);
    }
}

void ShowItemLater(int16_t item, int16_t pictureId, int16_t index) {
    if (DialogItemRecord* n = Notes(item, true)) n->pictureId = pictureId, n->pictureIndex = index;
}

void AddDialogKeyEntry(int16_t a, int16_t b, int16_t c, int16_t d) {
    if (DialogRecord* r = RecordOf(GetCurrentDialog())) r->keyEntries.push_back({a, b, c, d});
}

int CountDialogKeyEntries() {
    const DialogRecord* r = RecordOf(GetCurrentDialog());
    return r ? int(r->keyEntries.size()) : 0;
}

void GetDialogKeyEntry(int index, int16_t entry[4]) {
    const DialogRecord* r = RecordOf(GetCurrentDialog());
    // An index out of range, or no dialog, fills the entry with zeros, so the caller can read it
    // in any case.
    for (int k = 0; k < 4; ++k)
        entry[k] = r && index >= 0 && size_t(index) < r->keyEntries.size()
                       ? r->keyEntries[size_t(index)][size_t(k)]
                       : int16_t(0);
}

void SelectDialogItem(int16_t item) {
    HWND w = GetItemWindow(item);
    if (!w || !IsWindowEnabled(w)) return;
    ProgramChange quiet;
    if (ItemTypeOf(w) == kButtonItemType) {
        HWND focus = GetFocus();
        // The button losing the focus gives up its default frame first; otherwise two buttons
        // could look like the default one.
        if (focus && focus != w && ItemTypeOf(focus) == kButtonItemType &&
            GetParent(focus) == GetCurrentDialog())
            SendMessageA(focus, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        SetDefaultButton(item);
    }
    SetFocus(w);
}

void SetEditItemLimit(int16_t item, int16_t limit) {
    HWND w = GetItemWindow(item);
    if (!w) return;
    // A limit of 0 asks for the default.
    const int16_t longest = limit ? limit : kDefaultTextLimit;
    // An editable pop-up returns here without getting an edit record; if no pop-up record exists
    // yet, the limit is not stored. BindPopup resets it, so the limit is to be set after the menu
    // is bound.
    if (IsEditableCombo(w)) {
        // An editable pop-up keeps its limit on the pop-up's own record.
        if (DialogItemRecord* p = ItemRecord(GetCurrentDialog(), item, kPopupRecord, false))
            p->limit = longest;
        return;
    }
    DialogItemRecord* e = EditRecord(item, true);
    if (!e) return;
    e->limit = longest;
    // The edit class checks the limit itself, with its alert.
    if (IsEditType(ItemTypeOf(w)) && !RecreateEditItem(item)) MarkDialogFailed(GetCurrentDialog());
}

void RegisterButtonGroup(int16_t first, int16_t last, int16_t a, int16_t b) {
    if (DialogRecord* r = RecordOf(GetCurrentDialog())) {
        // The range is entered as a radio group as well, so DefineRadioGroup is not needed for it.
        r->radioGroups.push_back({first, last});
        r->buttonGroups.push_back({first, last, a, b});
    }
}

void InstallItemDrawProc(int16_t item, int16_t setting, int16_t value) {
    if (DialogItemRecord* n = Notes(item, true)) n->drawSetting = setting, n->drawValue = value;
}

void SetItemListControl(int16_t item, shell::ListRecord* list) {
    if (!GetItemWindow(item)) return;
    DialogItemRecord* r = ItemRecord(GetCurrentDialog(), item, kListRecord, true);
    if (!r) {
        MarkDialogFailed(GetCurrentDialog());
        return;
    }
    // The record keeps just the pointer, and GetItemListControl returns the same one.
    r->list = list;
}

shell::ListRecord* GetItemListControl(int16_t item) {
    const DialogItemRecord* r = ItemRecord(GetCurrentDialog(), item, kListRecord, false);
    return r ? r->list : nullptr;
}

void SetItemValue(int16_t item, int16_t value) {
    if (DialogItemRecord* n = Notes(item, true)) n->value = value;
}

int16_t GetItemValue(int16_t item) {
    const DialogItemRecord* n = Notes(item, false);
    return n ? n->value : int16_t(0);
}

void GetItemPicture(int16_t item, int16_t* pictureId, int16_t* index) {
    // Reading does not create a note. A missing one gives picture 0 and index -1.
    const DialogItemRecord* n = Notes(item, false);
    *pictureId = n ? n->pictureId : int16_t(0);
    *index = n ? n->pictureIndex : int16_t(-1);
}

void GetItemDrawProc(int16_t item, int16_t* setting, int16_t* value) {
    const DialogItemRecord* n = Notes(item, false);
    *setting = n ? n->drawSetting : int16_t(0);
    *value = n ? n->drawValue : int16_t(-1);
}

void RemoveDialogItemsAbove(DialogPtr dialog, int16_t last) {
    DialogRecord* r = RecordOf(dialog);
    // A negative number is refused, while 0 removes the items with positive ids. Controls with
    // negative ids stay in either case.
    if (!r || last < 0) return;
    std::vector<HWND> gone;
    // The windows are collected first, because destroying one during the walk would break the step
    // to its next sibling.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) > last) gone.push_back(c);
    for (HWND c : gone) {
        RemoveItemProperties(c);
        DestroyWindow(c);
    }
    // Their records go with them.
    ReleaseItemRecords(r, last);
    // Groups inside the kept items are dropped as well, so a caller that still needs one must
    // define it again.
    r->radioGroups.clear();
    r->buttonGroups.clear();
    // The number can shrink but not grow: with 8 items and a last of 12 it stays 8.
    r->lastItem = std::min(r->lastItem, last);
}
