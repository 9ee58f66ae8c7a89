// The rules of the Format menu outside Layout mode, the check marks of the
// text submenus, the hidden navigation menu and the Script menu.
#include <cstring>

#include "app/docwindow/text_format_calls.h"
#include "app/files/file_fonts.h"
#include "app/layout/text_attributes.h"
#include "app/scripts/script_steps.h"
#include "app/shell/menu_rules.h"
#include "app/support/colours.h"
#include "app/support/font_sizes.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "shell/menu_rule_inputs.h"
#include "toolbox/font_table.h"

using namespace menu_rules;

namespace {

// Sets which items of the Format, text, navigation and Script menus are enabled and checked,
// working from a document window's state. FormatMenuState decides whether text can be formatted,
// and if so hands on to TextAttributeMenusState. That function brings the shared
// CurrentTextAttributes record up to date from the selection and passes it to helpers that mark
// the submenus. The record's mixed bits keep a submenu from claiming one value for a selection
// that holds several. TextAttributeMenusState has no guard of its own and needs a real window,
// while the other three entry points return early on null or on a menu class they don't list.
constexpr int16_t kFormat = 6, kScript = 7, kNavigation = 9, kFont = 11, kSize = 13, kStyle = 14,
                  kAlign = 15, kColour = 18, kSpacing = 19;
constexpr int16_t kTextMenus[] = {11, 13, 14, 15, 19, 18};
constexpr int16_t kWordList = 32767, kPointText = 10;
constexpr int16_t kCustomSizeItem = 14, kUseSystemFormatsItem = 11;

// The Style menu's items by the style bit each shows.
struct StyleCheck {
    int16_t item;
    uint16_t bit;
};
// Items 1 and 12 to 14 are absent because each depends on more than a single bit test; StyleChecks
// works them out by itself.
constexpr StyleCheck kStyleChecks[] = {
    {2, kStyleBold},          {3, kStyleItalic},          {4, kStyleUnderline},
    {5, kStyleWordUnderline}, {6, kStyleDoubleUnderline}, {7, kStyleCondense},
    {8, kStyleExtend},        {9, kStyleStrikeout},       {10, kStyleSmallCaps},
    {16, kStyleSuperscript},  {17, kStyleSubscript},
};

void Check(int16_t menu, int16_t item, bool on) {
    if (MenuHandle handle = MenuHandles(menu)) CheckItem(handle, item, on);
}

void FontChecks(DocumentRecord* w, const TextAttributes& a) {
    MenuHandle menu = MenuHandles(kFont);
    if (!menu) return;
    // The index is checked against the file's font range, upper end included, before it is used
    // for the table lookup below. When the font is not known, the loop still runs so that old
    // checks are cleared.
    const bool known = !(a.mixed[0] & kMixedFont) && a.font >= 0 && a.font <= w->highestFontIndex;
    Str255 name{};
    // The table entry can carry the kSubstituteFont flag, which has to be masked off to leave a
    // plain font number.
    if (known) GetFontName(int16_t(LoadFileFontTable(w, a.font) & ~kSubstituteFont), name);
    for (int16_t item = 1; item <= CountMItems(menu); ++item) {
        bool on = false;
        if (known) {
            Str255 text{};
            GetItem(menu, item, text);
            // These are Pascal strings, so comparing name[0] + 1 bytes covers the length byte too.
            // A 5-letter name therefore differs from an 11-letter one that starts with it at the
            // very first byte.
            on = std::memcmp(text, name, size_t(name[0]) + 1) == 0;
        }
        CheckItem(menu, item, on);
    }
}

void SizeChecks(const TextAttributes& a) {
    MenuHandle menu = MenuHandles(kSize);
    if (!menu) return;
    const bool known = !(a.mixed[0] & kMixedSize);
    const FontSizeTable& sizes = FontSizes();
    for (int i = 0; i < kFontSizeItems; ++i)
        CheckItem(menu, int16_t(i + 1), known && i < sizes.count && sizes.sizes[i] == a.size);
    // An unlisted size gets its own item, whose text is built as digits plus a word from the
    // string list.
    const bool custom = known && (a.paragraphFlags & kParaCustomSize);
    if (custom) {
        Str255 text{}, point{};
        const std::string number = std::to_string(a.size);
        text[0] = uint8_t(number.size());
        std::memcpy(text + 1, number.data(), number.size());
        GetIndexedString(point, kWordList, kPointText);
        // text[0] still holds the digit count here, so the word lands right after the digits: for
        // size 13 it starts at text + 3. The length byte must be raised after this copy, not
        // before.
        std::memcpy(text + 1 + text[0], point + 1, point[0]);
        text[0] = uint8_t(text[0] + point[0]);
        Str255 now{};
        GetItem(menu, kCustomSizeItem, now);
        // The item is rewritten only when its text differs. When the size is not custom, the old
        // text stays and just the check goes.
        if (std::memcmp(now, text, size_t(text[0]) + 1) != 0) SetItem(menu, kCustomSizeItem, text);
    }
    CheckItem(menu, kCustomSizeItem, custom);
}

void StyleChecks(const TextAttributes& a) {
    MenuHandle menu = MenuHandles(kStyle);
    if (!menu) return;
    const uint16_t s = a.style;
    // A mixed selection with no style bits set gets no check at all, not even item 1. Mixed with
    // some bits set still shows those bits.
    const bool none = (a.mixed[0] & kMixedStyle) && s == 0;
    CheckItem(menu, 1, !none && s == 0);
    for (const StyleCheck& c : kStyleChecks) CheckItem(menu, c.item, !none && (s & c.bit));
    // Title case needs every bit of its mask, and when it holds it suppresses items 12 and 13, so
    // the case items don't show it as upper or lower case.
    const bool title = (s & kStyleTitleCase) == kStyleTitleCase;
    CheckItem(menu, 12, !none && !title && (s & kStyleUpperCase));
    CheckItem(menu, 13, !none && !title && (s & kStyleLowerCase));
    CheckItem(menu, 14, !none && title);
}

void AlignChecks(DocumentRecord* w, const TextAttributes& a) {
    MenuHandle menu = MenuHandles(kAlign);
    if (!menu) return;
    const uint16_t p = a.paragraphFlags;
    const bool horizontal = !(a.mixed[1] & kMixedHorizontal);
    CheckItem(menu, 1, horizontal && (p & kParaAlignLeft));
    CheckItem(menu, 2, horizontal && (p & kParaAlignCentre));
    CheckItem(menu, 3, horizontal && (p & kParaAlignRight));
    // Item 4 has no flag of its own: it is the state in which none of the horizontal bits is set.
    // Item 6 below works the same way for the vertical bits.
    CheckItem(menu, 4, horizontal && !(p & kParaHorizontalBits));
    // FormatMenuState returns in Layout mode, so on a call from there this is false and items 6 to
    // 8 end up disabled and unchecked.
    const bool layout = w->windowMode == kModeLayout;
    EnableMenuItems(kAlign, ItemRange(6, 8), layout);
    const bool vertical = layout && !(a.mixed[1] & kMixedVertical);
    CheckItem(menu, 6, vertical && !(p & kParaVerticalBits));
    CheckItem(menu, 7, vertical && (p & kParaVerticalCentre));
    CheckItem(menu, 8, vertical && (p & kParaVerticalBottom));
}

void SpacingAndColourChecks(const TextAttributes& a) {
    const uint16_t p = a.paragraphFlags;
    const bool spacing = !(a.mixed[1] & kMixedSpacing);
    Check(kSpacing, 1, spacing && (p & kParaSingleSpacing));
    Check(kSpacing, 2, spacing && (p & kParaDoubleSpacing));
    Check(kSpacing, 4, spacing && !(p & kParaSpacingBits));
    MenuHandle colours = MenuHandles(kColour);
    if (!colours) return;
    // Items count from 1, so 0 matches none and a mixed colour clears every check in the loop.
    const int16_t chosen = (a.mixed[1] & kMixedColour) ? int16_t(0) : MapColorToPalette(a.colour);
    for (int16_t item = 1; item <= CountMItems(colours); ++item)
        CheckItem(colours, item, item == chosen);
}

}  // namespace

void FormatMenuState(DocumentRecord* w) {
    if (!w || !InClass({kMenuClassDocument, kMenuClassPaused, kMenuClassEditingOnly}) ||
        w->windowMode == kModeLayout)
        return;
    const bool canFormat = CanFormatText(w);
    for (int16_t menu : kTextMenus) EnableMenu(menu, canFormat);
    EnableMenu(kFormat, w->windowMode != kModePreview && !NoAccess(w));
    EnableMenuItems(kFormat, ItemRange(1, 6) | Items({8}), canFormat);
    MenuHandle format = MenuHandles(kFormat);
    // A menu with fewer than 11 items has no system formats item to set.
    if (format && CountMItems(format) >= kUseSystemFormatsItem) {
        EnableMenuItem(kFormat, kUseSystemFormatsItem, (w->viewFlags & kViewFormatsDiffer) != 0);
        CheckItem(format, kUseSystemFormatsItem, (w->viewFlags & kViewSystemFormats) != 0);
    }
    if (format) CheckItem(format, 10, (w->viewOptions & kViewOptionTextRuler) != 0);
    // Without formatting the submenus are disabled and their check marks are left as they were.
    if (canFormat) TextAttributeMenusState(w);
}

void TextAttributeMenusState(DocumentRecord* w) {
    // This is a reference, so GetSelectionTextStyle writes into the shared record. When no record
    // or layout text is being edited, the submenus show what the record already holds.
    TextAttributes& a = CurrentTextAttributes();
    const FieldEditingState& f = Editing();
    const bool text = EditKind(w) == kEditKindText &&
                      (f.place == kEditPlaceRecord || f.place == kEditPlaceLayoutText);
    if (text && f.editor) GetSelectionTextStyle(w, f.editor, &a, true);
    FontChecks(w, a);
    SizeChecks(a);
    StyleChecks(a);
    AlignChecks(w, a);
    SpacingAndColourChecks(a);
}

void NavigationMenuState(DocumentRecord* w) {
    if (!w || !InClass({kMenuClassDocument, kMenuClassPaused, kMenuClassNoCommands,
                        kMenuClassEditingOnly}))
        return;
    EnableMenu(kNavigation, true);
    // Everything is switched on first and the tests below can only switch items off, so this line
    // has to stay ahead of them.
    EnableMenuItems(kNavigation, ItemRange(1, 16), true);
    if (!CanFormatText(w)) EnableMenuItems(kNavigation, ItemRange(11, 14), false);
    if (w->windowMode != kModeFind) EnableMenuItem(kNavigation, 16, false);
    const bool statusHiddenLocked =
        (w->viewFlags & kViewStatusLocked) && !(w->viewFlags & kViewStatusShown);
    if (statusHiddenLocked) {
        // A list view keeps items 3 to 7 even when the status area is locked and hidden; item 16
        // goes off in either view.
        if (!w->listView) EnableMenuItems(kNavigation, ItemRange(3, 7), false);
        EnableMenuItem(kNavigation, 16, false);
    }
}

void ScriptMenuState(DocumentRecord* w, bool fullUpdate) {
    if (!w || !InClass({kMenuClassDocument, kMenuClassPaused, kMenuClassNoCommands,
                        kMenuClassEditingOnly}))
        return;
    // Pending changes are dealt with before the menu state is set, and only on a full update.
    if (fullUpdate && (w->statusFlags & kPendingScriptChanges)) EndScriptEditing(w);
    // Item 1 needs all three conditions, while the menu itself is enabled in each class accepted
    // above.
    EnableMenuItem(kScript, 1,
                   Class() == kMenuClassDocument && Has(w, kPrivilegeEditScripts) && !w->readOnly);
    EnableMenu(kScript, true);
}
