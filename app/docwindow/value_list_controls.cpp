// Check boxes and radio buttons of an active field, and the choices of any
// value-list field turned into its text.
#include "app/docwindow/value_list_controls.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/popup_list_window.h"
#include "app/docwindow/value_list_menu.h"
#include "app/files/sharing.h"
#include "app/layout/object_records.h"
#include "app/records/value_list_texts.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/pascal_strings.h"
#include "app/support/toolbox_context.h"
#include "toolbox/datetime.h"
#include "toolbox/intl_text.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/strings.h"
#include "toolbox/text_editor.h"

namespace {

constexpr int16_t kMayNotChange = 201;
constexpr uint8_t kReturn = 13, kEllipsis = 0xC9;
constexpr uint8_t kSpace = 32, kBackspace = 8, kClear = 27, kDelete = 127;
constexpr uint8_t kEscapeKeyCode = 53;
constexpr uint16_t kShiftModifier = 0x0200;
constexpr int16_t kUndoChoice = 1, kUndoClear = 4;
constexpr int16_t kPenModeXor = 10;

// One buffer serves every field: ControlKey adds to it, and ControlTypeAhead hands out the same
// object. Nothing clears it when another field becomes active; only a long enough pause, a full
// buffer or the test reset starts it afresh.
ValueTypeAhead g_typeAhead;
OtherTextAsker g_asker = nullptr;

// Upper-cased with diacritical marks removed (at most 255 characters).
std::string Folded(const std::string& text) {
    uint8_t s[256];
    PStrFromText(text, s);
    UpperString(s, false);
    return PStrText(s);
}

// Upper-cased, diacritical marks kept (lines match ignoring case only).
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Only the case folding goes through Pascal strings, whose length byte ends at 255. Longer
    // texts are compared byte for byte, so two long lines that differ in case alone do not match.
    if (a.size() != b.size()) return false;
    if (a.size() > 255) return a == b;
    uint8_t x[256], y[256];
    x[0] = uint8_t(a.size());
    y[0] = uint8_t(b.size());
    std::memcpy(x + 1, a.data(), a.size());
    std::memcpy(y + 1, b.data(), b.size());
    return EqualString(x, y, false, true);
}

// Splits at Returns and gives at least one line: an empty text is one empty line, and a text
// ending in a Return has an empty last line. TextHasLine therefore finds an empty line in an empty
// text.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(char(kReturn), start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// The whole text of the reader's current custom line (the reader gives
// at most 255 characters of it).
std::string WholeCurrentLine(const ValueListReader* r, const std::string& given) {
    // Past 255 characters the given text is cut short, so the line is copied straight from the
    // values handle using the reader's position and length. That describes the line the reader
    // stands on now, so this must run before the next step.
    if (ValueListUsesField(r) || !r->values || !*r->values || r->lineLength <= 255) return given;
    return std::string(reinterpret_cast<const char*>(*r->values) + r->linePosition,
                       size_t(r->lineLength));
}

// The item the reader stands on, from what its step gave.
ValueListItem CurrentItem(const ValueListReader* reader, const uint8_t* value,
                          const uint8_t* display, uint8_t other, uint8_t edit) {
    ValueListItem item;
    item.other = other != 0;
    item.edit = edit != 0;
    const std::string given = PStrText(value);
    // Only an ordinary item is looked up as a line of the values; the other and edit rows keep the
    // text the step gave. An over-long item is then shown shortened from its whole text, while
    // `text` keeps all of it for matching and storing.
    item.text = item.other || item.edit ? given : WholeCurrentLine(reader, given);
    item.shown = item.text.size() > 255 ? ShownItemText(item.text) : PStrText(display);
    return item;
}

// Nothing changes unless the asker returns true. The typed text is then applied as an addition
// with Shift taken as up, so an exclusive field has its value replaced and a check box field gains
// a line.
void RunOther(bool exclusive) {
    FieldEditState& s = EditState();
    std::string typed;
    const bool selectAll = (s.options & kOptionSelectAll) != 0;
    const bool ok = g_asker ? g_asker(ActiveFieldText(), selectAll, &typed)
                            : AskOtherValueText(ActiveFieldText(), selectAll, &typed);
    if (ok) (void)ApplyValueListChoice(typed, exclusive, true, false);
}

// Takes the shown texts, so type-ahead matches what the user sees. The order is kept, which lets
// an index into the result serve for `items` too.
std::vector<std::string> TextsOf(const std::vector<ValueListItem>& items) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const ValueListItem& i : items) texts.push_back(i.shown);
    return texts;
}

// The keyboard is also read live, because the event's modifiers may not tell: PopUpValueListMenu
// passes 0, and there Shift counts only if it is down once the choice has been made.
bool ShiftHeld(uint16_t modifiers) {
    if (modifiers & kShiftModifier) return true;
    KeyMap keys{};
    GetKeys(keys);
    return keys[kKeyMapShift] != 0;
}

// The editor's whole text replaced (the field known to take changes).
bool SetFieldText(const std::string& text) {
    // Text goes in through TypeIntoActiveField, whose answer is passed on. An empty text takes the
    // delete path instead, which must mark the field as typed in and changed by itself. The
    // drawing state is put back as found, so a caller that already turned drawing off keeps it
    // off.
    FieldEditState& s = EditState();
    if (!text.empty()) return TypeIntoActiveField(text);
    const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
    QTESetEditDraw(0, s.editor);
    QTEDelete(1, s.editor);
    QTESetEditDraw(drew, s.editor);
    ActiveField().typed = true;
    s.valueChanged = true;
    return true;
}

bool DrawableWindow() {
    const FieldEditState& s = EditState();
    return s.editWindow && !s.editWindow->wholeContentInvalid && !s.noDraw &&
           s.editWindow->drawing.port;
}

}  // namespace

// A separator keeps its place in the list, so numbering is unaffected, but the drawing, clicking,
// arrow and type-ahead code here all pass over it.
bool IsSeparatorItem(const std::string& text) {
    return text.empty() || text == "-";
}

// The ellipsis counts towards the limit: a text one character over kItemShownMost loses its last
// two characters and gains the ellipsis, ending exactly at the limit.
std::string ShownItemText(const std::string& text) {
    if (text.size() <= kItemShownMost) return text;
    return text.substr(0, kItemShownMost - 1) + char(kEllipsis);
}

// A negative `most` reads the whole list, and 0 gives an empty result without touching the reader.
// With 3, the poll lets the read go on after items 1 and 2 and stops it after the third, which is
// already stored by then.
std::vector<ValueListItem> ReadValueListItems(ValueListReader* reader, int32_t most) {
    std::vector<ValueListItem> items;
    int32_t total = 0;
    // Nothing past `most` is wanted: the read stops there.
    const auto enough = [](void* context, int32_t count) {
        return *static_cast<int32_t*>(context) < 0 || count < *static_cast<int32_t*>(context);
    };
    if (most != 0) (void)ReadValueListItemsCounted(reader, most, &items, &total, enough, &most);
    return items;
}

// Counts the whole list in `total` while keeping only the first `most` items, or all of them if
// `most` is negative. False means that the poll stopped the read, so the total is partial; a null
// reader gives an empty list and true.
bool ReadValueListItemsCounted(ValueListReader* reader, int32_t most,
                               std::vector<ValueListItem>* items, int32_t* total, ItemReadPoll poll,
                               void* context) {
    items->clear();
    *total = 0;
    if (!reader) return true;
    ResetValueListReader(reader);
    uint8_t value[256], display[256], other = 0, edit = 0;
    for (;;) {
        // Past the wanted items the step gets null buffers, so the remaining items are counted
        // without their texts being fetched.
        const bool kept = most < 0 || *total < most;
        if (!StepValueListReader(reader, 1, kept ? value : nullptr, nullptr,
                                 kept ? display : nullptr, &other, &edit))
            return true;
        ++*total;
        if (kept) items->push_back(CurrentItem(reader, value, display, other, edit));
        if (poll && !poll(context, *total)) return false;
    }
}

// The index counts from 0 but the reader starts before the first item, so index 0 needs one step
// and index 4 needs five. On failure `item` is left as it was.
bool ReadValueListItemAt(ValueListReader* reader, int32_t index, ValueListItem* item) {
    if (!reader || index < 0) return false;
    ResetValueListReader(reader);
    uint8_t value[256], display[256], other = 0, edit = 0;
    if (!StepValueListReader(reader, index + 1, value, nullptr, display, &other, &edit))
        return false;
    *item = CurrentItem(reader, value, display, other, edit);
    return true;
}

// Whole lines are compared, not parts of them: a text with the lines "Red" and "Blue" has "blue"
// but not "Blu".
bool TextHasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : LinesOf(text))
        if (SameIgnoringCase(l, line)) return true;
    return false;
}

ChoiceEdit ChoiceEditOf(bool exclusive, bool shiftHeld, bool add) {
    // Without Shift an exclusive field is replaced even when `add` is false, so clicking a radio
    // button that is already on leaves it on. With Shift it adds and removes lines as check boxes
    // do.
    if (exclusive && !shiftHeld) return ChoiceEdit::kReplace;
    return add ? ChoiceEdit::kAdd : ChoiceEdit::kRemove;
}

std::string TextAfterChoice(const std::string& text, const std::string& item, ChoiceEdit edit) {
    switch (edit) {
        case ChoiceEdit::kReplace:
            return item;
        case ChoiceEdit::kAdd:
            return text.empty() ? item : text + char(kReturn) + item;
        case ChoiceEdit::kRemove:
            break;
    }
    size_t start = 0;
    for (;;) {
        // A failed find gives npos, the largest size_t, so the minimum turns it into the end of
        // the text for the last line.
        const size_t end = std::min(text.find(char(kReturn), start), text.size());
        // Only the first matching line goes, together with one Return. From the lines A, B, C,
        // removing B joins "A" to the Return and "C"; removing A starts the result at "B". Later
        // duplicates stay, which ValueListMenuMarks relies on.
        if (SameIgnoringCase(text.substr(start, end - start), item)) {
            // The Return before the line, or the one after the first line.
            if (start > 0) return text.substr(0, start - 1) + text.substr(end);
            return end < text.size() ? text.substr(end + 1) : std::string();
        }
        if (end >= text.size()) return text;
        start = end + 1;
    }
}

void AddTypeAheadKey(ValueTypeAhead* t, uint8_t character, uint32_t when,
                     uint32_t doubleClickTicks) {
    // The unsigned subtraction survives the tick counter wrapping: from 0xFFFFFFF0 to 0x10 is 32
    // ticks. A pause of exactly the double-click time still continues the word, and a full buffer
    // starts again with the new key.
    if (t->typed.size() >= kValueTypeAheadMost || when - t->lastKey > doubleClickTicks)
        t->typed.clear();
    t->typed += char(character);
    t->lastKey = when;
}

bool ItemStartsWith(const std::string& item, const std::string& prefix) {
    // An empty prefix matches any item, and an item shorter than the prefix matches none. The item
    // is cut to the prefix's length before folding, so case and accents are ignored over just that
    // part.
    if (prefix.empty() || item.size() < prefix.size()) return prefix.empty();
    return Folded(item.substr(0, prefix.size())) == Folded(prefix);
}

int16_t FindTypeAheadItem(const std::vector<std::string>& items, int16_t focused,
                          const std::string& typed) {
    const int32_t n = int32_t(std::min<size_t>(items.size(), INT16_MAX));
    if (n == 0 || typed.empty()) return 0;
    // `focused` counts from 1, so used as an index it names the item after the focus. With item 2
    // focused, a first letter looks from item 3 on, while a second letter starts at item 2 again,
    // so an item that still matches keeps the focus.
    const int32_t first = typed.size() == 1 ? focused : focused - 1;  // index from 0
    for (int32_t k = 0; k < n; ++k) {
        // The search wraps round to cover every item once. The added `n` handles a start of -1,
        // which comes from no focus and several letters: with 5 items it becomes index 4.
        const int32_t i = ((first + k) % n + n) % n;
        if (!IsSeparatorItem(items[size_t(i)]) && ItemStartsWith(items[size_t(i)], typed))
            return int16_t(i + 1);
    }
    return 0;
}

int16_t MoveControlFocus(const ControlGrid& grid, const std::vector<std::string>& items,
                         int16_t focused, uint8_t arrow) {
    if (focused < 1 || size_t(focused) > grid.cells.size() || grid.columns == 0) return focused;
    const ControlGridCell& at = grid.cells[size_t(focused - 1)];
    const bool sideways = arrow == kArrowLeft || arrow == kArrowRight;
    const int16_t step = arrow == kArrowLeft || arrow == kArrowUp ? -1 : 1;
    const int16_t span = sideways ? grid.columns : grid.rows;
    int16_t column = at.column, row = at.row;
    // Walks along the row or column, wrapping at its ends, and tries each other position once. In
    // 3 columns, right from column 2 gives 0 and left from column 0 gives 2. Empty cells and
    // separators are passed over; if nothing else is left, the focus stays.
    for (int16_t k = 1; k < span; ++k) {
        int16_t& moved = sideways ? column : row;
        moved = int16_t(((moved + step) % span + span) % span);
        const int32_t cell = ControlGridCellAt(grid, column, row);
        if (cell >= 0 && size_t(cell) < items.size() && !IsSeparatorItem(items[size_t(cell)]))
            return int16_t(cell + 1);
    }
    return focused;
}

// The old reader is closed and its pointer nulled first, so leaving early without a window leaves
// no stale reader behind. The error is returned, not reported: EditActiveValueList reports it,
// while BuildValueListMenu turns it into a menu row.
int16_t OpenActiveValueList() {
    FieldEditState& s = EditState();
    if (s.valueList) CloseValueList(s.valueList);
    s.valueList = nullptr;
    DocumentRecord* d = s.editWindow;
    if (!d) return kValueListMissing;
    // A pop-up list is opened without the other row even if the field's options ask for it; the
    // edit row follows the options for every style.
    const bool list = s.displayStyle == kStylePopUpList;
    return OpenValueList(d, s.field.resolved ? s.field.resolved : d,
                         s.object.attributes + kObjectValueListAt, &s.valueList, &s.field,
                         uint8_t(!list && (s.options & kOptionOther) != 0),
                         uint8_t((s.options & kOptionEdit) != 0));
}

// The reader is closed before the dialog and a new one opened after it, so none stays open across
// the edit. Items a caller read earlier may no longer match the list and must be read again.
void EditActiveValueList() {
    FieldEditState& s = EditState();
    if (s.valueList) CloseValueList(s.valueList);
    s.valueList = nullptr;
    if (s.editWindow) EditValueListDialog(s.editWindow, s.object.attributes + kObjectValueListAt);
    if (const int16_t error = OpenActiveValueList()) ReportError(error);
}

TextAttributes ActiveFieldZoomedText() {
    const FieldEditState& s = EditState();
    TextAttributes zoomed = s.text;
    const int32_t zoom =
        s.editWindow && s.editWindow->drawing.zoom > 0 ? s.editWindow->drawing.zoom : 100;
    // Size 12 at 200 percent gives 24, and at 50 percent 6. The 64-bit product cannot overflow,
    // and the clamp keeps the result at 1 or more and within int16_t.
    zoomed.size = int16_t(std::clamp<int64_t>(int64_t(s.text.size) * zoom / 100, 1, 1020));
    return zoomed;
}

ValueTypeAhead& ControlTypeAhead() {
    return g_typeAhead;
}

ControlGrid ActiveControlGrid(const std::vector<ValueListItem>& items) {
    const FieldEditState& s = EditState();
    // The style must be set before StringWidth, which measures in the port's current font.
    // DrawControls also depends on this: it sets no font of its own and draws its labels in the
    // style left here.
    const PortTextMetrics m = SetPortTextStyle(s.editWindow, ActiveFieldZoomedText());
    std::vector<int16_t> widths;
    widths.reserve(items.size());
    for (const ValueListItem& i : items) {
        uint8_t p[256];
        PStrFromText(i.shown, p);
        widths.push_back(StringWidth(p));
    }
    return LayoutControlGrid(s.textRect, ControlBoxSize(m.ascent),
                             int16_t(std::max<int16_t>(m.lineHeight, 1)), widths);
}

// Builds the new text from the current one, puts it in the editor whole, then stores the field.
// Errors are reported here as well as returned, which is why the callers in this file drop the
// result. Without an editor it does nothing and returns 0.
int16_t ApplyValueListChoice(const std::string& item, bool exclusive, bool add, bool shiftHeld) {
    FieldEditState& s = EditState();
    if (!s.editor) return 0;
    if (s.flags & kEditReadOnly) {
        ReportError(kMayNotChange);
        return kMayNotChange;
    }
    DocumentRecord* d = s.editWindow;
    // Undo is set up while the editor still holds the old text; the lines below replace it.
    if (d) SetUndoAction(d, kUndoChoice);
    const std::string text =
        TextAfterChoice(ActiveFieldText(), item, ChoiceEditOf(exclusive, shiftHeld, add));
    EditorPortScope port;
    const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
    // Drawing stays off from the first selection to the last, so the steps in between do not show.
    // Selecting everything first makes the new text replace the old instead of being inserted into
    // it.
    QTESetEditDraw(0, s.editor);
    QTESetSelect(0, kQTEMaxText, s.editor);
    const bool typed = SetFieldText(text);
    QTESetSelect(0, kQTEMaxText, s.editor);
    QTESetEditDraw(drew, s.editor);
    if (!typed) {
        ReportError(kMayNotChange);
        return kMayNotChange;
    }
    s.valueChanged = true;
    const int16_t error = StoreActiveField(0, 0, 1);
    if (error != 0) ReportError(error);
    return error;
}

// Shared by the menu and the keyboard. `item` counts from 1, and 0 means nothing was chosen.
// Reading stops at the chosen item, so a result shorter than `item` means the list has no such
// row.
void ChooseValueListItem(int16_t item, bool* rebuild, uint16_t modifiers) {
    FieldEditState& s = EditState();
    if (item <= 0 || !s.valueList) return;
    const std::vector<ValueListItem> items = ReadValueListItems(s.valueList, item);
    if (size_t(item) > items.size()) return;
    const ValueListItem& chosen = items[size_t(item - 1)];
    // Handled before the read-only test, so the list itself can be edited from a field whose value
    // may not change. `rebuild` tells the menu code that its rows are out of date.
    if (chosen.edit) {
        EditActiveValueList();
        if (rebuild) *rebuild = true;
        return;
    }
    if (s.flags & kEditReadOnly) {
        ReportError(kMayNotChange);
        return;
    }
    const bool exclusive = s.displayStyle != kStyleCheckBoxes;
    if (chosen.other) {
        RunOther(exclusive);
        return;
    }
    bool add = !TextHasLine(ActiveFieldText(), chosen.text);
    // In a menu the mark decides, not the text. With two equal items and one matching line only
    // the first is marked, so choosing the second with Shift adds another line, where a search of
    // the text would have removed the first.
    if (s.popUpMenu && s.displayStyle == kStylePopUpMenu) {
        uint8_t mark = 0;
        GetItemMark(s.popUpMenu, item, &mark);
        add = mark == 0;
    }
    (void)ApplyValueListChoice(chosen.text, exclusive, add, ShiftHeld(modifiers));
}

void SetOtherTextAskerForTest(OtherTextAsker asker) {
    g_asker = asker;
}

// Finds the item under the mouse, tracks it until release and applies the choice only if the mouse
// is let go inside the item. The whole item takes the click, label included, though only the box
// shows the tracking frame.
void ControlClick(Point where, uint16_t modifiers) {
    FieldEditState& s = EditState();
    if (!s.valueList) return;
    const std::vector<ValueListItem> items = ReadValueListItems(s.valueList);
    const ControlGrid grid = ActiveControlGrid(items);
    int32_t hit = -1;
    for (size_t i = 0; i < grid.cells.size(); ++i)
        if (!IsSeparatorItem(items[i].text) && PtInRect(where, &grid.cells[i].item)) {
            hit = int32_t(i);
            break;
        }
    const bool hadFocus = s.focusedItem != 0;
    if (hit >= 0) {
        const bool radio = s.displayStyle == kStyleRadioButtons;
        Rect box = grid.cells[size_t(hit)].box;
        const int32_t zoom =
            s.editWindow && s.editWindow->drawing.zoom > 0 ? s.editWindow->drawing.zoom : 100;
        // Whole multiples of the zoom thicken the frame: up to 199 percent the unit is 1 and the
        // pen 2, at 250 percent they are 2 and 4.
        const int16_t unit = int16_t(std::max<int32_t>(1, zoom / 100));
        InsetRect(&box, unit, unit);
        // Tracking: the box framed in exclusive-or while the mouse is in it.
        bool inside = true, framed = false;
        // Drawing in exclusive-or a second time restores what was there, so `framed` must follow
        // every call or the frame would stay on screen.
        const auto frame = [&] {
            PenMode(kPenModeXor);
            PenSize(int16_t(2 * unit), int16_t(2 * unit));
            if (radio)
                FrameOval(&box);
            else
                FrameRect(&box);
            PenNormal();
            framed = !framed;
        };
        if (DrawableWindow()) frame();
        while (ML_StillDown(0)) {
            Point now = where;
            ML_GetMouse(&now, nullptr);
            inside = PtInRect(now, &grid.cells[size_t(hit)].item);
            if (DrawableWindow() && inside != framed) frame();
            PollHostsNow();
        }
        // Taken off before the choice is applied, since that may bring up a dialog or an error
        // message.
        if (framed && DrawableWindow()) frame();
        if (inside) {
            s.focusedItem = 0;
            const ValueListItem& item = items[size_t(hit)];
            if (item.edit) {
                EditActiveValueList();
            } else if (s.flags & kEditReadOnly) {
                ReportError(kMayNotChange);
            } else if (item.other) {
                RunOther(radio);
            } else {
                (void)ApplyValueListChoice(item.text, radio,
                                           !TextHasLine(ActiveFieldText(), item.text),
                                           ShiftHeld(modifiers));
            }
        }
    }
    // A click that hits nothing redraws only when there was a focus to take away. DrawControls
    // reads the list and text afresh, so edits made above show up.
    if (hit >= 0 || hadFocus) {
        s.focusedItem = 0;
        DrawControls(true);
    }
}

void ControlKey(uint8_t character, uint8_t keyCode, uint16_t modifiers, uint32_t when) {
    FieldEditState& s = EditState();
    if (!s.valueList) return;
    const std::vector<ValueListItem> items = ReadValueListItems(s.valueList);
    const std::vector<std::string> texts = TextsOf(items);
    const auto typeAhead = [&] {
        AddTypeAheadKey(&g_typeAhead, character, when, GetDblTime());
        if (const int16_t found = FindTypeAheadItem(texts, s.focusedItem, g_typeAhead.typed))
            s.focusedItem = found;
    };
    // The first key only gives the controls a focus and feeds type-ahead, so Space or Return here
    // chooses nothing yet. The search for one letter begins at item 2 and comes to item 1 last.
    if (s.focusedItem == 0) {
        s.focusedItem = 1;
        typeAhead();
    } else if (character >= kArrowLeft && character <= kArrowDown) {
        s.focusedItem = MoveControlFocus(ActiveControlGrid(items), texts, s.focusedItem, character);
    } else if (character == kSpace || character == kReturn) {
        bool rebuild = false;
        ChooseValueListItem(s.focusedItem, &rebuild, modifiers);
    } else if (keyCode == kEscapeKeyCode) {
        // Found by key code ahead of the character tests, because Escape also sends character 27,
        // the value of kClear. In the other order Escape would clear the field.
        s.focusedItem = 0;
    } else if (character == kBackspace || character == kClear || character == kDelete) {
        ClearValueListField(kUndoClear);
    } else {
        typeAhead();
    }
    DrawControls(true);
}

// Follows the order of ApplyValueListChoice: read-only test, undo, new text, store. The caller
// names the kind of undo.
void ClearValueListField(int16_t undoKind) {
    FieldEditState& s = EditState();
    if (!s.editor) return;
    if (s.flags & kEditReadOnly) {
        ReportError(kMayNotChange);
        return;
    }
    if (s.editWindow) SetUndoAction(s.editWindow, undoKind);
    EditorPortScope port;
    if (!SetFieldText(std::string())) return;
    const int16_t error = StoreActiveField(0, 0, 1);
    if (error != 0) ReportError(error);
}

void DrawControls(bool erase) {
    FieldEditState& s = EditState();
    if (!DrawableWindow() || !s.valueList) return;
    const std::vector<ValueListItem> items = ReadValueListItems(s.valueList);
    const ControlGrid grid = ActiveControlGrid(items);
    const std::string text = ActiveFieldText();
    if (erase) EraseRect(&s.textRect);
    const bool radio = s.displayStyle == kStyleRadioButtons;
    FontInfo info{};
    GetFontInfo(&info);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        const ValueListItem& item = items[i];
        if (IsSeparatorItem(item.text)) continue;
        const ControlGridCell& c = grid.cells[i];
        // The other and edit rows are never drawn as on, even if the field holds a line with the
        // same words.
        const bool on = !item.other && !item.edit && TextHasLine(text, item.text);
        if (radio) {
            FrameOval(&c.box);
            if (on) {
                Rect dot = c.box;
                const int16_t in = int16_t((c.box.right - c.box.left) / 4);
                InsetRect(&dot, in, in);
                PaintOval(&dot);
            }
        } else {
            FrameRect(&c.box);
            if (on) {
                MoveTo(c.box.left, c.box.top);
                // The pen hangs to the right of and below its point, so the strokes end one short
                // of the right and bottom edges to stay inside the box.
                LineTo(int16_t(c.box.right - 1), int16_t(c.box.bottom - 1));
                MoveTo(c.box.left, int16_t(c.box.bottom - 1));
                LineTo(int16_t(c.box.right - 1), c.box.top);
            }
        }
        uint8_t p[256];
        PStrFromText(item.shown, p);
        MoveTo(int16_t(c.box.right + kControlTextGap), int16_t(c.box.bottom - 1));
        DrawString(p);
        if (s.focusedItem == int16_t(i + 1)) {
            Rect focus = c.item;
            InsetRect(&focus, -1, -1);
            PenPat(&StandardPatterns[kGrayPattern]);
            FrameRect(&focus);
            PenNormal();
        }
    }
    PenNormal();
    TextFace(0);
    TextMode(1);
}

void FieldIdle() {
    FieldEditState& s = EditState();
    DocumentRecord* d = s.editWindow;
    const bool show = (s.flags & kEditShowValueList) != 0;
    // The request is good for one idle call: it is cleared before the switch, so one that cannot
    // be met now, say because the window is not in front, is dropped and not kept for later.
    s.flags = uint16_t(s.flags & ~kEditShowValueList);
    switch (s.displayKind) {
        case kDisplayText:
            if (!s.frontWindow && d) break;
            if (show && s.displayStyle == kStylePopUpList) ShowPopupList(true);
            if (s.editor) {
                const FieldPortScope port;
                QTEIdle(s.editor);
            }
            break;
        case kDisplayPopUpMenu:
            if (show && s.frontWindow) PopUpValueListMenu();
            break;
        default:
            break;
    }
}

void ResetValueListControlsForTest() {
    g_typeAhead = ValueTypeAhead{};
    g_asker = nullptr;
}
