// The dialog model and its item calls.
#include "app/support/dialogs.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/support/memory_calls.h"
#include "app/support/responder.h"
#include "support/alert_templates.h"

namespace {

// Models dialogs in memory, without windows: OpenDialog builds one from an alert template and puts
// it at the end of g_open, where it becomes the current dialog. Item calls that take only a number
// reach their item through At, which looks in that last dialog, so they follow whichever dialog
// was opened latest. ModalDialog asks the current responder which item was hit instead of waiting
// for events. DisposeDialog destroys a dialog, and when it was the last, the one opened before it
// is current again.
constexpr uint16_t kButtonClass = 0x80, kEditClass = 0x81, kStaticClass = 0x82, kListClass = 0x83,
                   kComboClass = 0x85;
constexpr uint32_t kVisibleStyle = 0x10000000, kDisabledStyle = 0x08000000;

// Open dialogs, the current one last.
std::vector<std::unique_ptr<shell::Dialog>> g_open;

// The class ordinal alone decides the type, except for buttons, where the style tells check boxes
// and radio buttons from the rest.
shell::ItemType TypeOf(const shell::AlertTemplate::Item& item) {
    switch (item.classOrdinal) {
        case kButtonClass:
            // The low four bits of a button's style hold its button type: 2 and 3 are the plain
            // and automatic check box, 4 and 9 the plain and automatic radio button. Other values,
            // such as 7 for a group box, count as buttons.
            switch (item.style & 0xF) {
                case 2:
                case 3:
                    return shell::ItemType::kCheckBox;
                case 4:
                case 9:
                    return shell::ItemType::kRadio;
                default:
                    return shell::ItemType::kButton;
            }
        case kEditClass:
            return shell::ItemType::kEdit;
        case kStaticClass:
            return shell::ItemType::kStatic;
        case kListClass:
            return shell::ItemType::kList;
        case kComboClass:
            return shell::ItemType::kPopup;
        default:
            return shell::ItemType::kOther;
    }
}

// Null when no dialog is open; callers test the result, so a call for a missing item changes
// nothing or answers zero, false or null.
shell::DialogItem* At(int16_t item) {
    return g_open.empty() ? nullptr : g_open.back()->Item(item);
}

// The template's items after the dialog's; `takeDefault`: its default
// button becomes the dialog's.
void AddTemplateItems(shell::Dialog* d, const shell::AlertTemplate& t, bool takeDefault) {
    for (const auto& item : t.items) {
        shell::DialogItem i;
        i.type = TypeOf(item);
        i.text = item.text;
        i.enabled = !(item.style & kDisabledStyle);
        i.visible = (item.style & kVisibleStyle) != 0;
        // Item numbers start at 1 and this item is not yet in the list, so its number is the size
        // plus one: after three items it is 4. If several are marked default, the last one stands.
        if (takeDefault && item.isDefault) d->defaultItem = int16_t(d->items.size() + 1);
        d->items.push_back(i);
    }
}

}  // namespace

// The dialog belongs to g_open; the caller gets a plain pointer that holds until the dialog is
// disposed of. It stays good while further dialogs open, since the list moves only the owning
// pointers. Null when the template cannot be loaded; the second argument is ignored.
DialogPtr OpenDialog(int16_t templateId, uint16_t) {
    const auto t = shell::LoadAlertTemplate(templateId);
    if (!t) return nullptr;
    auto d = std::make_unique<shell::Dialog>();
    d->id = templateId;
    d->caption = t->caption;
    AddTemplateItems(d.get(), *t, true);
    g_open.push_back(std::move(d));
    return g_open.back().get();
}

// The new items continue the numbering: in a dialog of five, the template's first item becomes 6.
// The dialog keeps its default item even if the template marks one.
bool AppendDialogItems(DialogPtr dialog, int16_t templateId) {
    const auto t = shell::LoadAlertTemplate(templateId);
    if (!dialog || !t) return false;
    AddTemplateItems(dialog, *t, false);
    return true;
}

void RemoveDialogItemsAbove(DialogPtr dialog, int16_t last) {
    if (!dialog || last < 0) return;
    // Resizing only when there are more items keeps a large `last` from adding blank ones; 0
    // removes them all.
    if (dialog->items.size() > size_t(last)) dialog->items.resize(size_t(last));
    // All groups go, even those of items that stay, until RegisterButtonGroup is called again.
    dialog->buttonGroups.clear();
    if (dialog->focus > last) dialog->focus = 0;
}

// The dialog is dereferenced, so it must not be null.
void ModalDialog(DialogPtr dialog, int16_t* itemHit) {
    *itemHit = shell::CurrentResponder().ItemHit(*dialog);
}

// The caller's pointer is cleared even when it matches no open dialog. Disposing of a dialog that
// is not the last leaves the current one unchanged.
void DisposeDialog(DialogPtr* dialog) {
    for (auto it = g_open.begin(); it != g_open.end(); ++it)
        if (it->get() == *dialog) {
            // Erasing invalidates the iterator, so the loop must end here.
            g_open.erase(it);
            break;
        }
    *dialog = nullptr;
}

DialogPtr CurrentDialog() {
    return g_open.empty() ? nullptr : g_open.back().get();
}

void SetItemText(int16_t item, const uint8_t* text) {
    // The first byte is the length and the text follows it, so zero bytes within the text are
    // kept.
    if (auto* i = At(item)) i->text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The buffer needs 256 bytes: a length and up to 255 characters, with longer text cut. A missing
// item gives the empty text.
void GetItemText(int16_t item, uint8_t* text) {
    text[0] = 0;
    if (auto* i = At(item)) {
        const size_t n = std::min<size_t>(i->text.size(), 255);
        text[0] = uint8_t(n);
        std::memcpy(text + 1, i->text.data(), n);
    }
}

// The text goes into a new handle that nothing here keeps, so releasing it is up to the caller.
Handle GetItemTextHandle(int16_t item) {
    const auto* i = At(item);
    if (!i) return nullptr;
    std::string text = i->text;
    // Drops each line feed that follows a carriage return, moving the rest down in place: "a\r\nb"
    // becomes "a\rb", while a lone line feed stays. Looking back at the previous byte works
    // because writing never gets ahead of reading, so that byte still has its original value.
    if (i->editOptions & kEditCrLfLines) {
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

// A null handle sets the empty text.
void SetItemTextHandle(int16_t item, Handle text) {
    auto* i = At(item);
    if (!i) return;
    const char* bytes = text ? reinterpret_cast<const char*>(*text) : "";
    const size_t size = text ? GetHandleSize(text) : 0;
    if (!(i->editOptions & kEditCrLfLines)) {
        i->text.assign(bytes, size);
        return;
    }
    i->text.clear();
    for (size_t at = 0; at < size; ++at) {
        i->text += bytes[at];
        // Adds the line feed that GetItemTextHandle takes out, but not where one already follows.
        // The end test comes first so that the byte after the last is not read.
        if (bytes[at] == '\r' && (at + 1 == size || bytes[at + 1] != '\n')) i->text += '\n';
    }
}

// Affects later handle calls only; text already stored is not converted, so set the options before
// the text.
void SetEditItemOptions(int16_t item, uint16_t options) {
    if (auto* i = At(item)) i->editOptions = options;
}

void SetItemNumberText(int16_t item, int32_t number) {
    if (auto* i = At(item)) i->text = std::to_string(number);
}

// Accepts spaces, an optional minus sign, digits and spaces, nothing else; a plus sign fails. The
// value is written only on success.
bool GetItemInteger(int16_t item, int32_t* value) {
    const auto* i = At(item);
    if (!i) return false;
    const std::string& t = i->text;
    size_t at = 0;
    while (at < t.size() && t[at] == ' ') ++at;
    const bool negative = at < t.size() && t[at] == '-';
    if (negative) ++at;
    int64_t n = 0;
    size_t digits = 0;
    while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at]))) {
        n = n * 10 + (t[at++] - '0');
        // Testing after each digit keeps the 64-bit sum from overflowing, however long the text
        // is.
        if (n > INT32_MAX) return false;
        ++digits;
    }
    while (at < t.size() && t[at] == ' ') ++at;
    if (digits == 0 || at != t.size()) return false;
    if (negative) n = -n;
    // A range of 0 to 0 means no range.
    if ((i->minimum != 0 || i->maximum != 0) && (n < i->minimum || n > i->maximum)) return false;
    *value = int32_t(n);
    return true;
}

void SetItemIntegerRange(int16_t item, int32_t minimum, int32_t maximum) {
    if (auto* i = At(item)) i->minimum = minimum, i->maximum = maximum;
}

void SetEditSelection(int16_t item, int16_t start, int16_t end) {
    if (auto* i = At(item)) {
        // The length is capped at 32767 so that it fits the 16-bit positions. In a text of 5
        // characters, a selection from 0 to 32767 becomes 0 to 5.
        const auto length = int16_t(std::min<size_t>(i->text.size(), 32767));
        i->selStart = std::min(start, length);
        i->selEnd = std::min(end, length);
    }
}

void GetEditSelection(int16_t item, int16_t* start, int16_t* end) {
    const auto* i = At(item);
    *start = i ? i->selStart : int16_t(0);
    *end = i ? i->selEnd : int16_t(0);
}

void SelectEditText(DialogPtr dialog, int16_t item, int16_t start, int16_t end) {
    // SetEditSelection works on the current dialog, so for another dialog it would change the
    // wrong item.
    if (!dialog || dialog != CurrentDialog()) return;
    SetEditSelection(item, start, end);
    dialog->focus = item;
}

void GetItemRect(int16_t item, int16_t* rect) {
    const shell::DialogItem* i = At(item);
    for (int k = 0; k < 4; ++k) rect[k] = i ? i->rect[k] : int16_t(0);
}

void SetCheckBox(int16_t item, bool on) {
    if (auto* i = At(item)) i->value = on ? 1 : 0;
}

bool GetCheckBox(int16_t item) {
    const auto* i = At(item);
    return i && i->value != 0;
}

// A `chosen` outside the range, such as 0, clears the whole group.
void SetRadioGroup(int16_t first, int16_t last, int16_t chosen) {
    for (int16_t n = first; n <= last; ++n)
        if (auto* i = At(n)) i->value = n == chosen ? 1 : 0;
}

int16_t GetRadioGroup(int16_t first, int16_t last) {
    for (int16_t n = first; n <= last; ++n)
        if (const auto* i = At(n); i && i->value) return n;
    return 0;
}

void SetItemEnabled(int16_t item, bool on) {
    if (auto* i = At(item)) i->enabled = on;
}

bool IsItemEnabled(int16_t item) {
    const auto* i = At(item);
    return i && i->enabled;
}

void HideDialogItem(int16_t item) {
    if (auto* i = At(item)) i->visible = false;
}

void ShowDialogItem(int16_t item) {
    if (auto* i = At(item)) i->visible = true;
}

// Kinds other than these four leave the type as it was.
void SetButtonItemKind(int16_t item, int16_t kind) {
    auto* i = At(item);
    if (!i) return;
    if (kind == 1 || kind == 9) i->type = shell::ItemType::kCheckBox;
    if (kind == 2 || kind == 10) i->type = shell::ItemType::kRadio;
}

void SetItemPopupMenu(int16_t item, int16_t option, int16_t value, MenuHandle menu, int16_t,
                      int16_t style, int16_t) {
    auto* i = At(item);
    if (!i) return;
    i->popupMenu = menu;
    i->popupOption = option;
    i->popupStyle = style;
    // Comes after the menu is stored, because the value is checked against the new menu's item
    // count.
    SetPopupValue(item, value);
}

MenuHandle GetItemPopupMenu(int16_t item) {
    const auto* i = At(item);
    return i ? i->popupMenu : nullptr;
}

int16_t GetPopupValue(int16_t item) {
    const auto* i = At(item);
    if (!i) return 0;
    // The menu may have lost items since the value was chosen.
    if (i->popupMenu && (i->value < 0 || i->value > CountMItems(i->popupMenu))) return 0;
    return i->value;
}

void SetPopupValue(int16_t item, int16_t menuItem) {
    auto* i = At(item);
    if (!i) return;
    // With a menu of 5 items, 6 is stored as 0. Without a menu there is no upper bound.
    const bool outside = menuItem < 0 || (i->popupMenu && menuItem > CountMItems(i->popupMenu));
    i->value = outside ? int16_t(0) : menuItem;
}

void ShowItemLater(int16_t item, int16_t pictureId, int16_t index) {
    if (auto* i = At(item)) i->pictureId = pictureId, i->pictureIndex = index;
}

void AddDialogKeyEntry(int16_t a, int16_t b, int16_t c, int16_t d) {
    if (!g_open.empty()) g_open.back()->keyEntries.push_back({a, b, c, d});
}

void SetDefaultAndCancel(int16_t defaultItem, int16_t cancelItem) {
    if (g_open.empty()) return;
    g_open.back()->defaultItem = defaultItem;
    g_open.back()->cancelItem = cancelItem;
}

void SelectDialogItem(int16_t item) {
    if (!g_open.empty()) g_open.back()->focus = item;
}

void SetEditItemLimit(int16_t item, int16_t limit) {
    if (auto* i = At(item)) i->limit = limit;
}

void SetEditItemModified(int16_t item, bool modified) {
    if (auto* i = At(item)) i->modified = modified;
}

bool EditItemModified(int16_t item) {
    const auto* i = At(item);
    return i && i->modified;
}

void RegisterButtonGroup(int16_t first, int16_t last, int16_t a, int16_t b) {
    if (auto* d = CurrentDialog()) d->buttonGroups.push_back({first, last, a, b});
}

void InstallItemDrawProc(int16_t item, int16_t setting, int16_t value) {
    if (auto* i = At(item)) i->drawSetting = setting, i->drawValue = value;
}

// Destroys all open dialogs, so pointers still held to them are no longer valid.
void CloseDialogsForTest() {
    g_open.clear();
}
