// Menu 254: the pop-up menu of a pop-up-menu field.
#include "app/docwindow/value_list_menu.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"
#include "app/files/file_fonts.h"
#include "app/layout/object_records.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/resource_access.h"
#include "toolbox/font_table.h"
#include "toolbox/text_editor.h"
#include "win/gdi_text.h"

namespace {

constexpr int16_t kPlaceholderList = 11, kNoValuesItem = 18;
constexpr int16_t kPopUpButton = 2;
constexpr uint8_t kEscapeKeyCode = 53;
constexpr uint8_t kBackspace = 8, kClear = 27, kDelete = 127;
constexpr int16_t kUndoClear = 4;
constexpr uint8_t kBoldFace = 0x01, kItalicFace = 0x02, kUnderlineFace = 0x04,
                  kStrikeOutFace = 0x80;

// Owned here: BuildValueListMenu makes it and DisposeMenuFont deletes it. ValueListMenuFont only
// lends the handle, which goes stale when the menu is disposed of or rebuilt.
HFONT g_font = nullptr;
MenuPopUpForTest g_popUp = nullptr;

void AppendItem(MenuHandle menu, const std::string& text) {
    // AppendMenu treats characters such as "/" and ";" as commands, whereas SetItem takes text as
    // it is. So a plain row is added first and then given its real text, and a value like
    // "Salt/Pepper" stays whole. An empty text becomes a space.
    static const uint8_t placeholder[] = {1, 'x'};
    if (M_AppendMenu(menu, placeholder) != noErr) return;
    uint8_t p[256];
    PStrFromText(text.empty() ? std::string(" ") : text, p);
    const int16_t n = CountMItems(menu);
    SetItem(menu, n, p);
    SetCustomPopup(menu, n, false);
}

}  // namespace

// With the items Red, Blue and an other row, the lines "Red" and "Green" mark Red, and the
// leftover "Green" marks the other row. If Red is listed twice, one "Red" line marks only the
// first. `firstMarked` counts from 1 and is 0 when nothing is marked.
std::vector<bool> ValueListMenuMarks(const std::vector<ValueListItem>& items,
                                     const std::string& text, int16_t* firstMarked) {
    std::vector<bool> marks(items.size(), false);
    if (firstMarked) *firstMarked = 0;
    // Each matching line is used up: what is left checks "Other...".
    std::string left = text;
    bool anyLeft = !text.empty();
    for (size_t i = 0; i < items.size(); ++i) {
        const ValueListItem& item = items[i];
        if (item.other || item.edit || item.text.empty() || !anyLeft) continue;
        if (!TextHasLine(left, item.text)) continue;
        left = TextAfterChoice(left, item.text, ChoiceEdit::kRemove);
        anyLeft = !left.empty();
        marks[i] = true;
        if (firstMarked && *firstMarked == 0) *firstMarked = int16_t(i + 1);
    }
    if (anyLeft)
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].other) {
                marks[i] = true;
                if (firstMarked && *firstMarked == 0) *firstMarked = int16_t(i + 1);
            }
    return marks;
}

HFONT MakeMenuFont(DocumentRecord* window, const TextAttributes& zoomed) {
    LOGFONTA f{};
    const int16_t font = LoadFileFontTable(window, zoomed.font);
    uint8_t name[256] = {0};
    GetFontName(font, name);
    // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a long name is
    // cut but still ends in a null.
    std::memcpy(f.lfFaceName, name + 1, std::min<size_t>(name[0], LF_FACESIZE - 1));
    GetWinFontInfo(font, &f.lfPitchAndFamily, &f.lfCharSet);
    // The face bits sit in the high byte of the style: 0x0300 gives 3, bold and italic.
    const uint8_t face = uint8_t(zoomed.style >> 8);
    // To GDI a negative height means character height without internal leading, and 0 would mean a
    // default size, hence the minimum of 1.
    f.lfHeight = -std::max<int16_t>(zoomed.size, 1);
    f.lfWeight = (face & kBoldFace) ? 700 : 400;
    f.lfItalic = (face & kItalicFace) ? 1 : 0;
    f.lfUnderline = (face & kUnderlineFace) ? 1 : 0;
    f.lfStrikeOut = (face & kStrikeOutFace) ? 1 : 0;
    return CreateFontIndirectA(&f);
}

void DisposeMenuFont() {
    if (g_font) DeleteObject(g_font);
    g_font = nullptr;
}

HFONT ValueListMenuFont() {
    return g_font;
}

void BuildValueListMenu() {
    FieldEditState& s = EditState();
    DisposeValueListMenu();
    // A pop-up menu's title is never shown; the menu record keeps it as an
    // atom, which an empty text cannot be.
    static const uint8_t blank[] = {1, ' '};
    MenuHandle menu = NewMenu(kValueListMenuId, blank);
    if (!menu) return;
    // Recorded before the list is opened, so the early return below still leaves a menu that
    // DisposeValueListMenu can release.
    s.popUpMenu = menu;
    int16_t error = 0;
    // A list that cannot be opened still gives a menu, with one disabled row telling why; an open
    // but empty list gets a similar row further down.
    if (!s.valueList) error = OpenActiveValueList();
    g_font = MakeMenuFont(s.editWindow, ActiveFieldZoomedText());
    if (!s.valueList) {
        uint8_t text[256] = {0};
        MissingItemText(error ? error : int16_t(kValueListMissing), text);
        AppendItem(menu, std::string(reinterpret_cast<const char*>(text + 1), text[0]));
        DisableItem(menu, 1);
        return;
    }
    // Rows go in the order of the items, so row n stands for item n. PopUpValueListMenu and
    // ChooseValueListItem both count on that.
    const std::vector<ValueListItem> items = ReadValueListItems(s.valueList, kItemRowsMost);
    for (const ValueListItem& item : items) AppendItem(menu, item.shown);
    if (items.empty()) {
        uint8_t text[256] = {0};
        GetIndexedString(text, kPlaceholderList, kNoValuesItem);
        AppendItem(menu, std::string(reinterpret_cast<const char*>(text + 1), text[0]));
        DisableItem(menu, 1);
    }
}

void DisposeValueListMenu() {
    FieldEditState& s = EditState();
    if (s.popUpMenu) {
        // The menu leaves the menu list before its memory is released, so the list does not keep a
        // dead handle.
        DeleteMenu(kValueListMenuId);
        M_DisposeMenu(s.popUpMenu);
    }
    s.popUpMenu = nullptr;
    DisposeMenuFont();
}

void PopUpValueListMenu() {
    FieldEditState& s = EditState();
    if (!s.popUpMenu) BuildValueListMenu();
    MenuHandle menu = s.popUpMenu;
    if (!menu) return;
    // A position of -1 puts the menu in the list without showing it in the menu bar, as
    // PopUpMenuSelect requires.
    InsertMenu(menu, -1);
    const int16_t count = CountMItems(menu);
    // The menu is kept between uses, so old marks go first. The new ones must stay until
    // ChooseValueListItem has run, since it reads them to tell adding from removing.
    for (int16_t i = 1; i <= count; ++i) SetItemMark(menu, i, 0);
    s.focusedItem = 0;
    int16_t first = 0;
    if (s.valueList) {
        const std::vector<ValueListItem> items = ReadValueListItems(s.valueList, count);
        const std::vector<bool> marks = ValueListMenuMarks(items, ActiveFieldText(), &first);
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i]) SetItemMark(menu, int16_t(i + 1), kMenuCheckMark);
    }
    int16_t chosen = 0;
    if (g_popUp) {
        chosen = g_popUp(menu);
    } else {
        // The frame is in the window's coordinates while the menu call works in global ones, so
        // both corners are converted before the exclusion rectangle and the position are taken
        // from them.
        Point topLeft = MakePoint(int16_t(s.frame.left + 1), int16_t(s.frame.top + 1));
        Point bottomRight = MakePoint(s.frame.right, s.frame.bottom);
        LocalToGlobal(&topLeft);
        LocalToGlobal(&bottomRight);
        PopUpExclusionRect() =
            Rect{PointH(topLeft), PointV(topLeft), PointH(bottomRight), PointV(bottomRight)};
        CalcMenuSize(menu);
        const int32_t result = PopUpMenuSelect(menu, PointV(topLeft), PointH(topLeft), first,
                                               kPopUpButton, kPopUpUseExclusion);
        // The low word holds the row and is 0 when nothing was picked, which ChooseValueListItem
        // ignores.
        chosen = int16_t(result & 0xFFFF);
    }
    bool rebuild = false;
    ChooseValueListItem(chosen, &rebuild, 0);
    DrawPopupMenuFrame();
    DeleteMenu(kValueListMenuId);
    // Comes last because it disposes of the menu that `menu` still points to.
    if (rebuild) BuildValueListMenu();
}

void PopupMenuKey(uint8_t character, uint8_t keyCode) {
    // Escape opens the menu here. It is told by key code first, as its character 27 equals kClear
    // and would otherwise clear the field.
    if (keyCode == kEscapeKeyCode)
        PopUpValueListMenu();
    else if (character == kBackspace || character == kClear || character == kDelete)
        ClearValueListField(kUndoClear);
}

void DrawPopupMenuFrame() {
    FieldEditState& s = EditState();
    if (!s.editWindow || s.noDraw || s.editWindow->wholeContentInvalid) return;
    // The face: a frame less the pen on the right and bottom, a shadow
    // along them, then the text inside.
    Rect frame = s.frame;
    // Leaves room for the shadow inside the field's own frame: with a right edge of 50 the box's
    // last column is 48 and the shadow fills 49.
    frame.right = int16_t(frame.right - 1);
    frame.bottom = int16_t(frame.bottom - 1);
    FrameRect(&frame);
    MoveTo(int16_t(frame.left + 2), frame.bottom);
    LineTo(frame.right, frame.bottom);
    LineTo(frame.right, int16_t(frame.top + 2));
    if (!s.editor) return;
    const bool drew = QTEGetEditDraw(s.editor) & 0xFF;
    // Drawing is forced on for this one call, then put back as it was, so the text appears even if
    // the editor had it off.
    QTESetEditDraw(1, s.editor);
    QTEDraw(&s.textRect, 1, s.editor);
    QTESetEditDraw(drew, s.editor);
}

void SetMenuPopUpForTest(MenuPopUpForTest popUp) {
    g_popUp = popUp;
}
