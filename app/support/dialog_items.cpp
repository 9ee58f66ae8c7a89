// The item calls on the current dialog's real items.
#include "app/support/dialog_items.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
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
    ProgramChange() : was_(State().itemHitsEnabled) { State().itemHitsEnabled = false; }
    ~ProgramChange() { State().itemHitsEnabled = was_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

  private:
    bool was_;
};

std::string WindowText(HWND w) {
    const int length = GetWindowTextLengthA(w);
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(w, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    ToMac(&text);
    return text;
}

void SetWindowTextMac(HWND w, std::string text) {
    ToWindows(&text);
    ProgramChange quiet;
    SetWindowTextA(w, text.c_str());
}

DialogItemRecord* Notes(int16_t item, bool make) {
    return ItemRecord(GetCurrentDialog(), item, kNoteRecord, make);
}

DialogItemRecord* EditRecord(int16_t item, bool make) {
    return ItemRecord(GetCurrentDialog(), item, kEditRecord, make);
}

DialogItemRecord* PopupRecord(int16_t item) {
    DialogPtr d = GetCurrentDialog();
    DialogItemRecord* r = ItemRecord(d, item, kPopupRecord, false);
    return r ? r : ItemRecord(d, item, kPalettePopupRecord, false);
}

bool IsCombo(HWND w) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    return strcasecmp(cls, "ComboBox") == 0 || strcasecmp(cls, "QX3DlogCombo") == 0;
}

}  // namespace

HWND GetItemWindow(int16_t item) {
    DialogPtr d = GetCurrentDialog();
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
    if (HWND w = GetItemWindow(item))
        SetWindowTextMac(w, std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

void GetItemText(int16_t item, uint8_t* text) {
    text[0] = 0;
    HWND w = GetItemWindow(item);
    if (!w) return;
    const std::string t = WindowText(w);
    text[0] = uint8_t(std::min<size_t>(t.size(), 255));
    std::memcpy(text + 1, t.data(), text[0]);
}

Handle GetItemTextHandle(int16_t item) {
    HWND w = GetItemWindow(item);
    if (!w) return nullptr;
    std::string text = WindowText(w);
    const DialogItemRecord* e = EditRecord(item, false);
    if (e && (e->options & kEditCrLfLines)) {
        size_t to = 0;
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
    const char* bytes = text ? reinterpret_cast<const char*>(*text) : "";
    const size_t size = text ? GetHandleSize(text) : 0;
    const DialogItemRecord* e = EditRecord(item, false);
    std::string shown;
    if (!e || !(e->options & kEditCrLfLines)) {
        shown.assign(bytes, size);
    } else {
        for (size_t at = 0; at < size; ++at) {
            shown += bytes[at];
            if (bytes[at] == '\r' && (at + 1 == size || bytes[at + 1] != '\n')) shown += '\n';
        }
    }
    SetWindowTextMac(w, shown);
}

void SetEditItemOptions(int16_t item, uint16_t options) {
    if (DialogItemRecord* e = EditRecord(item, true)) e->options = options;
}

void SetItemNumberText(int16_t item, int32_t number) {
    if (HWND w = GetItemWindow(item)) SetWindowTextMac(w, std::to_string(number));
}

bool GetItemInteger(int16_t item, int32_t* value) {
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
        if (n > INT32_MAX) return false;
        ++digits;
    }
    while (at < t.size() && t[at] == ' ') ++at;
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
        if (minimum != 0 || maximum != 0)
            e->flags |= kItemIntegerRange;
        else
            e->flags &= uint16_t(~kItemIntegerRange);
    }
}

void SetEditSelection(int16_t item, int16_t start, int16_t end) {
    if (HWND w = GetItemWindow(item)) {
        const auto length = int16_t(std::min(GetWindowTextLengthA(w), 32767));
        SendMessageA(w, EM_SETSEL, WPARAM(std::min(start, length)), LPARAM(std::min(end, length)));
    }
}

void GetEditSelection(int16_t item, int16_t* start, int16_t* end) {
    DWORD from = 0, to = 0;
    if (HWND w = GetItemWindow(item))
        SendMessageA(w, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    *start = int16_t(from);
    *end = int16_t(to);
}

void SelectEditText(DialogPtr dialog, int16_t item, int16_t start, int16_t end) {
    if (!dialog || dialog != GetCurrentDialog()) return;
    SetEditSelection(item, start, end);
    if (HWND w = GetItemWindow(item)) {
        ProgramChange quiet;
        SetFocus(w);
    }
}

void GetItemRect(int16_t item, int16_t* rect) {
    HWND w = GetItemWindow(item);
    RECT r{};
    if (w) {
        GetWindowRect(w, &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ScreenToClient(GetParent(w), &tl);
        ScreenToClient(GetParent(w), &br);
        r = RECT{tl.x, tl.y, br.x, br.y};
    }
    rect[0] = int16_t(r.top), rect[1] = int16_t(r.left);
    rect[2] = int16_t(r.bottom), rect[3] = int16_t(r.right);
}

void SetCheckBox(int16_t item, bool on) {
    if (HWND w = GetItemWindow(item))
        SendMessageA(w, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool GetCheckBox(int16_t item) {
    HWND w = GetItemWindow(item);
    return w && SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetRadioGroup(int16_t first, int16_t last, int16_t chosen) {
    for (int16_t n = first; n <= last; ++n) SetCheckBox(n, n == chosen);
}

int16_t GetRadioGroup(int16_t first, int16_t last) {
    for (int16_t n = first; n <= last; ++n)
        if (GetCheckBox(n)) return n;
    return 0;
}

void SetItemEnabled(int16_t item, bool on) {
    if (HWND w = GetItemWindow(item)) EnableWindow(w, on ? TRUE : FALSE);
}

bool IsItemEnabled(int16_t item) {
    HWND w = GetItemWindow(item);
    return w && IsWindowEnabled(w);
}

void HideDialogItem(int16_t item) {
    if (HWND w = GetItemWindow(item)) ShowWindow(w, SW_HIDE);
}

void ShowDialogItem(int16_t item) {
    if (HWND w = GetItemWindow(item)) ShowWindow(w, SW_SHOWNA);
}

void SetButtonItemKind(int16_t item, int16_t kind) {
    HWND w = GetItemWindow(item);
    if (!w) return;
    int16_t type = 0;
    LONG buttonStyle = 0;
    if (kind == 1 || kind == 9) type = kCheckBoxItemType, buttonStyle = BS_CHECKBOX;
    if (kind == 2 || kind == 10) type = kRadioItemType, buttonStyle = BS_RADIOBUTTON;
    if (!type) return;
    SetWindowLongA(w, GWL_STYLE, (GetWindowLongA(w, GWL_STYLE) & ~0xF) | buttonStyle);
    SetItemTypeOf(w, type);
    InvalidateRect(w, nullptr, TRUE);
}

void SetItemPopupMenu(int16_t item, int16_t option, int16_t value, MenuHandle menu, int16_t,
                      int16_t style, int16_t) {
    DialogItemRecord* r = ItemRecord(GetCurrentDialog(), item, kPopupRecord, true);
    if (!r) return;
    r->menu = menu;
    r->popupOption = option;
    r->popupStyle = style;
    HWND w = GetItemWindow(item);
    if (w && IsCombo(w) && menu) {
        ProgramChange quiet;
        SendMessageA(w, CB_RESETCONTENT, 0, 0);
        for (int16_t n = 1; n <= CountMItems(menu); ++n) {
            uint8_t text[256];
            GetItem(menu, n, text);
            std::string shown(reinterpret_cast<const char*>(text + 1), text[0]);
            ToWindows(&shown);
            SendMessageA(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        }
    }
    SetPopupValue(item, value);
}

MenuHandle GetItemPopupMenu(int16_t item) {
    const DialogItemRecord* r = PopupRecord(item);
    return r ? r->menu : nullptr;
}

int16_t GetPopupValue(int16_t item) {
    const DialogItemRecord* r = PopupRecord(item);
    if (!r) return GetItemValue(item);
    // The menu may have lost items since the value was chosen.
    if (r->menu && (r->current < 0 || r->current > CountMItems(r->menu))) return 0;
    return r->current;
}

void SetPopupValue(int16_t item, int16_t menuItem) {
    DialogItemRecord* r = PopupRecord(item);
    if (!r) r = ItemRecord(GetCurrentDialog(), item, kPopupRecord, true);
    if (!r) return;
    const bool outside = menuItem < 0 || (r->menu && menuItem > CountMItems(r->menu));
    r->current = outside ? int16_t(0) : menuItem;
    if (HWND w = GetItemWindow(item); w && IsCombo(w)) {
        ProgramChange quiet;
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
    for (int k = 0; k < 4; ++k)
        entry[k] = r && index >= 0 && size_t(index) < r->keyEntries.size()
                       ? r->keyEntries[size_t(index)][size_t(k)]
                       : int16_t(0);
}

void SelectDialogItem(int16_t item) {
    if (HWND w = GetItemWindow(item)) {
        ProgramChange quiet;
        SetFocus(w);
    }
}

void SetEditItemLimit(int16_t item, int16_t limit) {
    if (DialogItemRecord* e = EditRecord(item, true)) {
        e->limit = limit ? limit : kDefaultTextLimit;
        SendMessageA(GetItemWindow(item), EM_LIMITTEXT, WPARAM(e->limit), 0);
    }
}

void SetEditItemModified(int16_t item, bool modified) {
    if (DialogItemRecord* e = EditRecord(item, modified)) {
        if (modified)
            e->flags |= kItemChanged;
        else
            e->flags &= uint16_t(~kItemChanged);
    }
}

bool EditItemModified(int16_t item) {
    const DialogItemRecord* e = EditRecord(item, false);
    return e && (e->flags & kItemChanged);
}

void RegisterButtonGroup(int16_t first, int16_t last, int16_t a, int16_t b) {
    if (DialogRecord* r = RecordOf(GetCurrentDialog())) {
        r->radioGroups.push_back({first, last});
        r->buttonGroups.push_back({first, last, a, b});
    }
}

void InstallItemDrawProc(int16_t item, int16_t setting, int16_t value) {
    if (DialogItemRecord* n = Notes(item, true)) n->drawSetting = setting, n->drawValue = value;
}

void SetItemListControl(int16_t item, shell::ListRecord* list) {
    if (DialogItemRecord* r = ItemRecord(GetCurrentDialog(), item, kListRecord, true))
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
    if (!r || last < 0) return;
    std::vector<HWND> gone;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) > last) gone.push_back(c);
    for (HWND c : gone) {
        RemoveItemProperties(c);
        DestroyWindow(c);
    }
    // Their records go with them.
    std::unique_ptr<DialogItemRecord>* link = &r->items;
    while (*link) {
        if ((*link)->item > last)
            *link = std::move((*link)->next);
        else
            link = &(*link)->next;
    }
    r->radioGroups.clear();
    r->buttonGroups.clear();
    r->lastItem = std::min(r->lastItem, last);
}
