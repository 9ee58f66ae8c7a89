// The rules of Layout mode's four menus: Mode, Show, Arrange and Format.
#include "app/layout/selection_summary.h"
#include "app/shell/menu_rules.h"
#include "app/support/menu_calls.h"
#include "shell/menu_rule_inputs.h"

using namespace menu_rules;

namespace {

// These four are the menus that LoadMenuBar loads without inserting them in the bar.
constexpr int16_t kLayoutMode = 23, kShow = 24, kArrange = 25, kLayoutFormat = 26;
// The text submenus, enabled or disabled together by whether text can be formatted.
constexpr int16_t kTextMenus[] = {11, 13, 14, 15, 19, 18};
// Selected object kinds and field types of the selection summary.
constexpr uint16_t kKindField = 1u << 0, kKindText = 1u << 1, kKindPicture = 1u << 2,
                   kKindGroup = 1u << 8, kKindPortal = 1u << 11, kRotatableKinds = 0x13FF;
constexpr uint16_t kTypeNumber = 1u << 2, kTypeDate = 1u << 3, kTypeTime = 1u << 4,
                   kTypeContainer = 1u << 5;
constexpr uint16_t kObjectLocked = 0x02, kTextHasMerge = 0x08;

// The Show menu's checked items by the view flag each shows.
struct ShowCheck {
    int16_t item;
    // A bit number in windowFlags, not a mask: {1, 5} checks item 1 when bit 5, value 0x20, is
    // set.
    uint8_t flag;
};
// Item 7 has no entry, so ShowMenuState leaves its check mark alone.
constexpr ShowCheck kShowChecks[] = {{1, 5},  {2, 8}, {3, 23},  {4, 4},  {5, 2},   {6, 3},
                                     {8, 11}, {9, 6}, {10, 10}, {11, 9}, {12, 12}, {13, 13}};

// Sets Format items 8 to 13, 16 and 17. With nothing selected they depend on whether a field is
// being edited; otherwise they follow the kinds and field types in the selection summary.
void FormatItemsBySelection(DocumentRecord* w) {
    const SelectionSummary& s = CurrentSelectionSummary();
    const bool merge = (s.textFlags & kTextHasMerge) != 0;
    if (w->selectedObjectCount == 0) {
        // False while this very window has a field editor open. An editor in another window does
        // not count. Editing returns the copy taken by the last RefreshEditing, so that call has
        // to come first.
        const bool defaults = !(Editing().window == w && Editing().editor);
        EnableMenuItem(kLayoutFormat, 8, true);
        EnableMenuItems(kLayoutFormat, Items({9, 10, 11, 12, 16, 17}), defaults);
        EnableMenuItem(kLayoutFormat, 13, (s.kinds & kKindPortal) != 0);
        return;
    }
    EnableMenuItem(kLayoutFormat, 8, (s.kinds & (kKindField | kKindText)) != 0);
    // Merge text opens the number, date and time items whatever the field types are. Without it, a
    // selection of date fields alone (fieldTypes 0x08) enables item 10 and leaves 9 and 11 off.
    EnableMenuItem(kLayoutFormat, 9, (s.fieldTypes & kTypeNumber) || merge);
    EnableMenuItem(kLayoutFormat, 10, (s.fieldTypes & kTypeDate) || merge);
    EnableMenuItem(kLayoutFormat, 11, (s.fieldTypes & kTypeTime) || merge);
    EnableMenuItem(kLayoutFormat, 12, (s.kinds & kKindPicture) || (s.fieldTypes & kTypeContainer));
    EnableMenuItems(kLayoutFormat, Items({16, 17}), (s.kinds & kKindField) != 0);
    EnableMenuItem(kLayoutFormat, 13, (s.kinds & kKindPortal) != 0);
}

}  // namespace

// Updates Layout mode's menus for one window. The Format menu itself stays enabled even when text
// cannot be formatted; only its items are switched off then.
void LayoutMenusState(DocumentRecord* w) {
    const bool canFormat = CanFormatText(w);
    for (int16_t menu : kTextMenus) EnableMenu(menu, canFormat);
    EnableMenu(kLayoutFormat, true);
    LayoutModeMenuState(w, canFormat);
    ShowMenuState(w, canFormat);
    ArrangeMenuState(w, canFormat);
    // ItemRange(1, 6) has bits 1 to 6 set, 0x7E: item numbers are used as bit numbers, counted
    // from 1.
    EnableMenuItems(kLayoutFormat, ItemRange(1, 6), canFormat);
    EnableMenuItems(kLayoutFormat, Items({14, 19}), w->selectedObjectCount > 0);
    if (canFormat) {
        TextAttributeMenusState(w);
        if (MenuHandle mode = MenuHandles(kLayoutMode)) CheckItem(mode, 3, true);
        FormatItemsBySelection(w);
    } else {
        // Switches off the same items that FormatItemsBySelection would set, so none keeps its
        // state from an earlier update.
        EnableMenuItems(kLayoutFormat, ItemRange(8, 13) | Items({16, 17}), false);
    }
}

// Enables items in stages, from what needs the fewest rights to what needs the most. The second
// parameter is not used.
void LayoutModeMenuState(DocumentRecord* w, bool) {
    EnableMenu(kLayoutMode, true);
    EnableMenuItem(kLayoutMode, 2, w->recordCount > 0);
    // Items 6 to 15 go off first, so that both early returns below leave a complete state. Without
    // the design privilege, or in a read-only window, all ten stay off.
    EnableMenuItems(kLayoutMode, ItemRange(6, 15), false);
    if (!Has(w, kPrivilegeDesignLayouts) || w->readOnly) return;
    EnableMenuItem(kLayoutMode, 13, w->workingFile == w->databaseFile);
    EnableMenuItems(kLayoutMode, Items({6, 7, 15}), true);
    // A layout without access, or view-only, keeps items 6, 7 and 15, and 13 if the line above
    // allowed it; the others stay off.
    if (NoAccess(w) || ViewOnly(w)) return;
    EnableMenuItems(kLayoutMode, Items({10, 11, 14}), true);
    EnableMenuItem(kLayoutMode, 8, w->layoutCount > 1);
}

void ShowMenuState(DocumentRecord* w, bool canFormat) {
    EnableMenu(kShow, canFormat);
    MenuHandle show = MenuHandles(kShow);
    if (!show) return;
    // Moves the wanted bit to the lowest place and tests it: for flag 23, windowFlags is shifted
    // right by 23.
    for (const ShowCheck& c : kShowChecks) CheckItem(show, c.item, (w->windowFlags >> c.flag) & 1u);
}

// The item states are touched only when text can be formatted, but the check on item 14 is brought
// up to date either way.
void ArrangeMenuState(DocumentRecord* w, bool canFormat) {
    EnableMenu(kArrange, canFormat);
    if (canFormat) {
        const SelectionSummary& s = CurrentSelectionSummary();
        const bool any = w->selectedObjectCount > 0;
        EnableMenuItems(kArrange, ItemRange(3, 8), any);
        // The mask 0x13FF has bits 0 to 9 and bit 12. Portals are bit 11, so a selection of
        // portals alone leaves item 9 off.
        EnableMenuItem(kArrange, 9, (s.kinds & kRotatableKinds) != 0);
        EnableMenuItem(kArrange, 1, w->selectedObjectCount > 1);
        EnableMenuItem(kArrange, 2, (s.kinds & kKindGroup) != 0);
        // Must follow the range call above, which also covers item 4: here the locked flag
        // replaces the state that the range gave it.
        EnableMenuItem(kArrange, 4, (s.objectFlags & kObjectLocked) != 0);
        EnableMenuItem(kArrange, 11,
                       any && (w->alignmentSettings[0] != 0 || w->alignmentSettings[1] != 0));
    }
    if (MenuHandle arrange = MenuHandles(kArrange))
        CheckItem(arrange, 14, (w->windowFlags & kWindowFlagAutoGrid) != 0);
}
