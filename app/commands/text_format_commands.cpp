// The text formatting commands: each writes the current text attributes
// and names the attribute to apply.
#include "app/commands/text_format_commands.h"

#include <algorithm>
#include <span>
#include <string>

#include "app/commands/browse_menu_commands.h"
#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/format_choice.h"
#include "app/docwindow/text_format_calls.h"
#include "app/files/file_fonts.h"
#include "app/layout/layout_commands.h"
#include "app/layout/layout_menu_calls.h"
#include "app/layout/text_attributes.h"
#include "app/scripts/script_state.h"
#include "app/support/colours.h"
#include "app/support/font_sizes.h"
#include "app/support/menu_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/resource_access.h"
#include "app/support/text_operations.h"
#include "toolbox/font_table.h"

namespace {

constexpr int16_t kUndoFormatting = 5;
constexpr int16_t kLayoutFormatMenu = 26;
// What follows a custom size in the Size menu's last item (" Point").
constexpr int16_t kPhraseList = 32767, kPointSuffix = 10;

// Each Style item's bits and the bits it excludes (items 11 and 15 are
// separators; item 1, Plain Text, is handled apart).
struct StyleItem {
    // The bits the item adds or removes, also used to test whether the text already has the style.
    uint16_t bits;
    // Cleared from the style after the item's own bits are set, so that rivals such as superscript
    // and subscript don't stand together.
    uint16_t excludes;
};
// Indexed directly by menu item number, so the rows must keep the menu's order. Row 0 is a filler,
// and rows with no bits are skipped by StyleMenuCommand. Title Case is the upper and lower case
// bits together (0x0030), which is why its row excludes neither.
constexpr StyleItem kStyleItems[] = {
    {0, 0},
    {0, 0},
    {kStyleBold, 0},
    {kStyleItalic, 0},
    {kStyleUnderline, kStyleWordUnderline | kStyleDoubleUnderline},
    {kStyleWordUnderline, kStyleUnderline | kStyleDoubleUnderline},
    {kStyleDoubleUnderline, kStyleUnderline | kStyleWordUnderline},
    {kStyleCondense, kStyleExtend},
    {kStyleExtend, kStyleCondense},
    {kStyleStrikeout, 0},
    {kStyleSmallCaps, 0},
    {0, 0},
    {kStyleUpperCase, kStyleLowerCase},
    {kStyleLowerCase, kStyleUpperCase},
    {kStyleTitleCase, 0},
    {0, 0},
    {kStyleSuperscript, kStyleSubscript},
    {kStyleSubscript, kStyleSuperscript},
};
constexpr int16_t kPlainTextItem = 1, kUpperCaseItem = 12, kLowerCaseItem = 13;

// The Align Text items 1 to 8: horizontal flags (items 1 to 5) or
// vertical flags (6 to 8).
constexpr int16_t kAlignItems = 8, kFirstVerticalItem = 6;
// A zero entry means that all bits of its group are cleared: items 4 and 5 leave no horizontal
// flag, which ObjectJust reads as full justification, and item 6 leaves no vertical flag.
constexpr uint16_t kAlignFlags[kAlignItems + 1] = {
    0, kParaAlignLeft,      kParaAlignCentre,   kParaAlignRight, 0, 0,
    0, kParaVerticalCentre, kParaVerticalBottom};

constexpr int16_t kSingleSpacingItem = 1, kDoubleSpacingItem = 2, kCustomSpacingItem = 4;

// The text being edited (a field or layout text entered as text).
bool TextBeingEdited() {
    const ActiveFieldState& a = ActiveField();
    return a.document && a.editorKind == kEditorField;
}

std::span<const int16_t> StandardSizes() {
    const FontSizeTable& table = FontSizes();
    return {table.sizes, size_t(table.count)};
}

bool IsStandardSize(int16_t size) {
    const auto sizes = StandardSizes();
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

void SetCustomSizeFlag(bool custom) {
    TextAttributes& a = CurrentTextAttributes();
    if (custom)
        a.paragraphFlags |= kParaCustomSize;
    else
        a.paragraphFlags &= uint16_t(~kParaCustomSize);
}

// The size a custom size text names, in 1 to 500 (0: none).
int16_t SizeOfText(const uint8_t* text) {
    const int32_t size = PStrToLong(text);
    // The range is checked on the 32-bit value before narrowing, so 65548 is refused and does not
    // wrap round to 12.
    return size >= kSmallestTextSize && size <= kLargestTextSize ? int16_t(size) : int16_t(0);
}

// Item 14 rewritten as the size and " Point".
void SetLastCustomSize(int16_t size) {
    const MenuHandle menu = MenuHandles(kTextSizeMenu);
    if (!menu) return;
    Str255 text{}, suffix{};
    const std::string digits = std::to_string(size);
    // These are Pascal strings, with the length in byte 0 and the characters from byte 1.
    text[0] = uint8_t(digits.size());
    std::copy(digits.begin(), digits.end(), text + 1);
    GetIndexedString(suffix, kPhraseList, kPointSuffix);
    // The suffix is cut to the room left in 255 bytes. For 17, two digits and the six characters
    // of " Point" give a length of 8.
    const uint8_t n = uint8_t(std::min<int>(suffix[0], 255 - text[0]));
    std::copy_n(suffix + 1, n, text + 1 + text[0]);
    // The length is raised after the copy, because the copy uses the old length to find where the
    // digits end.
    text[0] = uint8_t(text[0] + n);
    SetItem(menu, kLastCustomSizeItem, text);
}

// Items 13 and 14: the size the last custom size item names, or the one
// the dialog gives starting from it; 0 when cancelled or none.
int16_t CustomSize(int16_t item) {
    const MenuHandle menu = MenuHandles(kTextSizeMenu);
    Str255 text{};
    // The menu item's text is itself the store for the last custom size, so SetLastCustomSize and
    // SizeOfText must agree on its form: the number first, then the suffix.
    if (menu) GetItem(menu, kLastCustomSizeItem, text);
    // Item 14 skips the dialog and reuses the stored size. For item 13 the dialog edits the text
    // in place, starting from that size.
    if (item == kCustomSizeItem && !CustomSizeDialog(text)) return 0;
    return SizeOfText(text);
}

}  // namespace

// Callers write the new value into CurrentTextAttributes() first and then name its kind here. If
// the field refuses to be left, nothing is applied, but the value stays in the current attributes.
void ApplyTextAttributeCommand(DocumentRecord* window, int16_t kind) {
    // Leaving the field ends every other kind of editing; text being edited
    // (a field's or the layout's) stays in editing, to take the attribute.
    if (!TextBeingEdited() && !ExitCurrentField(0)) return;
    ActiveFieldState& a = ActiveField();
    if (TextBeingEdited()) {
        // The attribute goes to the document that owns the edited text, which is not taken from
        // the window argument.
        DocumentRecord* edited = a.document;
        SetUndoAction(edited, kUndoFormatting);
        ApplyTextAttribute(edited, a.editor, kind);
        MenuState().AdjustMenus(edited, kLayoutFormatMenu);
    } else if (window && window->windowMode == kModeLayout) {
        // With no text being edited, only Layout mode has a target. In Browse mode the command
        // changes the current attributes and applies nothing.
        ArrangeLayoutObjects(window, kind, true);
    }
}

void FormatMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    const uint32_t options = CurrentStepOptions();
    if (item == kFormatTextItem) {
        RunLayoutCall(LayoutCall::kTextFormat, w);
    } else if (item == kFormatTextRulerItem) {
        MarkRulerForUpdate(w);
        // Chosen from the menu with no step options, this toggles the ruler. A step can instead
        // ask for a fixed state, and then kStepShowValue supplies it.
        SetViewOption(w, kTextRulerOption, !(options & kStepNotToggle),
                      (options & kStepShowValue) != 0);
        MarkRulerForUpdate(w);
    } else if (item == kUseSystemFormatsItem && (w->formatFlags & kDocFormatsDiffer)) {
        if (!ExitCurrentField(1)) return;
        // Reached only when the file's formats differ and the current field could be left; the
        // step options again choose between toggling and a given state.
        SetUseSystemFormats(w, !(options & kStepSetsState), (options & kStepStateOn) != 0);
    }
}

void FontMenuCommand(DocumentRecord* w, int16_t item) {
    // Item 0: the font dialog was chosen instead of a face.
    const MenuHandle menu = MenuHandles(kFontsMenu);
    // A missing window has to stop the command here, since the font index below is looked up in
    // that window's file.
    if (!w || !menu || item < 1) return;
    Str255 name{};
    GetItem(menu, item, name);
    int16_t number = 0;
    GetFNum(name, &number);
    // The face goes from menu name to system font number to an index in the file's own font table,
    // and the index is what the attributes hold.
    CurrentTextAttributes().font = FileFontIndex(w, number);
    ApplyTextAttributeCommand(w, kAttributeFont);
}

void SizeMenuCommand(DocumentRecord* w, int16_t item) {
    TextAttributes& a = CurrentTextAttributes();
    if (item >= 1 && item <= kStandardSizeCount) {
        const auto sizes = StandardSizes();
        // The table can hold fewer sizes than the menu has standard items. An item past its end
        // keeps the size and the flag, though the current size is still applied below.
        if (size_t(item) <= sizes.size()) {
            SetCustomSizeFlag(false);
            a.size = sizes[size_t(item) - 1];
        }
    } else if (item == kCustomSizeItem || item == kLastCustomSizeItem) {
        // Zero stands for a cancelled dialog or a size outside 1 to 500. The size, the flag and
        // the stored custom size then stay, and the old size is applied again.
        if (const int16_t size = CustomSize(item)) {
            SetLastCustomSize(size);
            SetCustomSizeFlag(true);
            a.size = size;
        }
    }
    ApplyTextAttributeCommand(w, kAttributeSize);
}

void StyleMenuCommand(DocumentRecord* w, int16_t item) {
    TextAttributes& a = CurrentTextAttributes();
    if (item == kPlainTextItem) {
        a.style = 0;
        // Plain Text travels as an added style of no bits, so there is no separate kind for it.
        ApplyTextAttributeCommand(w, kAttributeAddStyle);
        return;
    }
    if (item < 1 || item >= int16_t(std::size(kStyleItems))) return;
    const StyleItem& s = kStyleItems[item];
    if (s.bits == 0) return;  // a separator
    // Compared with the whole mask because upper case alone or lower case alone also has one of
    // its bits set.
    const bool titleCase = (a.style & kStyleTitleCase) == kStyleTitleCase;
    const bool caseItem = item == kUpperCaseItem || item == kLowerCaseItem;
    // Text of mixed styles gets the bits; text that has them all loses them
    // (a case item on title case leaves that one case instead).
    const bool all = !(a.mixed[0] & kMixedStyle) && (a.style & s.bits) == s.bits;
    // UPPERCASE on title case: 0x0030 contains 0x0010, so the text has all the item's bits, yet
    // the kind stays add, and the exclusion below leaves 0x0010.
    const int16_t kind =
        all && !(caseItem && titleCase) ? kAttributeRemoveStyle : kAttributeAddStyle;
    // With neither edited text nor selected objects, the style is the default for new text and has
    // to stay complete. Otherwise it only carries the change to make: Bold on 0x0201 gives 0x0301
    // as a default, but 0x0100 for a target.
    const bool defaultStyle = !TextBeingEdited() && !(w && w->selectedObjectCount > 0);
    if (!defaultStyle)
        a.style = s.bits;
    else if (kind == kAttributeRemoveStyle)
        a.style = uint16_t(a.style & ~s.bits);
    else
        a.style = uint16_t(a.style | s.bits);
    // This must follow the merge above, where a default style can still hold a rival bit:
    // Underline over Word Underline is cleared of the old kind here.
    a.style = uint16_t(a.style & ~s.excludes);
    ApplyTextAttributeCommand(w, kind);
}

void AlignMenuCommand(DocumentRecord* w, int16_t item) {
    // Items 9 to 16 repeat 1 to 8, so 12 acts as 4. The subtraction is done once, and 17 becomes 9
    // and is refused by the next line.
    if (item > kAlignItems) item = int16_t(item - kAlignItems);
    if (item < 1 || item > kAlignItems) return;
    TextAttributes& a = CurrentTextAttributes();
    int16_t kind = kAttributeHorizontalAlign;
    if (item >= kFirstVerticalItem) {
        // Clearing one group before setting its flag leaves the other group, the spacing and the
        // custom size bit as they were.
        a.paragraphFlags = uint16_t((a.paragraphFlags & ~kParaVerticalBits) | kAlignFlags[item]);
        kind = kAttributeVerticalAlign;
    } else {
        a.paragraphFlags = uint16_t((a.paragraphFlags & ~kParaHorizontalBits) | kAlignFlags[item]);
        // The justification is derived from the flags, so it is worked out after they change.
        // Vertical items leave it alone.
        a.justification = ObjectJust(a.paragraphFlags);
    }
    ApplyTextAttributeCommand(w, kind);
}

void ColorMenuCommand(DocumentRecord* w, int16_t item) {
    CurrentTextAttributes().colour = PaletteItemColor(item);
    ApplyTextAttributeCommand(w, kAttributeColour);
}

void LineSpacingMenuCommand(DocumentRecord* w, int16_t item) {
    TextAttributes& a = CurrentTextAttributes();
    // The old spacing goes first for whichever item was chosen, so single and double can't both be
    // set.
    a.paragraphFlags = uint16_t(a.paragraphFlags & ~kParaSpacingBits);
    if (item == kSingleSpacingItem || item == kDoubleSpacingItem) {
        a.paragraphFlags |= item == kSingleSpacingItem ? kParaSingleSpacing : kParaDoubleSpacing;
        ApplyTextAttributeCommand(w, kAttributeLineSpacing);
    } else if (item == kCustomSpacingItem) {
        // The dialog applies its own result, so this branch makes no call to
        // ApplyTextAttributeCommand.
        LineSpacingDialog(w, 0, TextBeingEdited());
    }
    // Judged after the spacing is final: left, single and top count as the default paragraph, and
    // changing that to double spacing sets the flag.
    if (IsDefaultParagraph(a))
        a.paragraphFlags = uint16_t(a.paragraphFlags & ~kParaNotDefault);
    else
        a.paragraphFlags |= kParaNotDefault;
}

void StepTextSize(DocumentRecord* w, int16_t item) {
    TextAttributes& a = CurrentTextAttributes();
    const auto sizes = StandardSizes();
    switch (item) {
        case kSizeStepUp:
            a.size = std::min<int16_t>(int16_t(a.size + 1), kLargestTextSize);
            break;
        case kSizeStepDown:
            a.size = std::max<int16_t>(int16_t(a.size - 1), kSmallestTextSize);
            break;
        case kSizeStepLarger: {
            // Finds the first larger entry, which is the nearest one because the sizes ascend: 12
            // goes to 14. With none larger the size stays.
            const auto next =
                std::find_if(sizes.begin(), sizes.end(), [&](int16_t s) { return s > a.size; });
            if (next != sizes.end()) a.size = *next;
            break;
        }
        case kSizeStepSmaller: {
            // Searched from the end, so the first smaller entry is the nearest below: 13 goes to
            // 12.
            const auto next =
                std::find_if(sizes.rbegin(), sizes.rend(), [&](int16_t s) { return s < a.size; });
            if (next != sizes.rend()) a.size = *next;
            break;
        }
        default:
            return;
    }
    // The flag follows from where the step lands: 12 up to 13 sets it, 13 down to 12 clears it.
    SetCustomSizeFlag(!IsStandardSize(a.size));
    ApplyTextAttributeCommand(w, kAttributeSize);
    // The apply command recomputes the Format menu only for edited text, so a step on layout
    // objects needs this call to bring the menu up to date.
    MenuState().AdjustMenus(w, kLayoutFormatMenu);
}
