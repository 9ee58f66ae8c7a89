// Layout mode's Mode, Show, Arrange and Format menus and the ruler-units
// pop-up.
#include "app/commands/layout_mode_commands.h"

#include <optional>

#include "app/commands/browse_menu_commands.h"
#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/size_palette.h"
#include "app/docwindow/text_format_calls.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/layout_commands.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_events.h"
#include "app/layout/layout_menu_calls.h"
#include "app/layout/print_calls.h"
#include "app/support/menu_calls.h"

namespace {

bool FlagSet(const DocumentRecord* w, int16_t bit) {
    return (w->windowFlags >> bit) & 1u;
}

// Layout's Mode menu from item 6 on.
constexpr std::optional<LayoutCall> kModeItemCalls[] = {
    std::nullopt,
    std::nullopt,
    std::nullopt,
    std::nullopt,
    std::nullopt,
    std::nullopt,
    LayoutCall::kNewLayout,
    LayoutCall::kDuplicateLayout,
    LayoutCall::kDeleteLayout,
    std::nullopt,
    LayoutCall::kLayoutSetup,
    LayoutCall::kPartSetup,
    std::nullopt,
    LayoutCall::kSetLayoutOrder,
    std::nullopt,  // Set Tab Order: the document window's
    LayoutCall::kSetRulers,
};
constexpr int16_t kSetTabOrderItem = 14;

// The Show items' view flags (item 7 is a separator: none).
constexpr int16_t kShowItemFlags[] = {
    0,
    kViewSizePalette,
    kViewPageMargins,
    kViewTextRuler,
    kViewGraphicRulers,
    kViewRulerLines,
    kViewTSquares,
    0,
    kViewButtons,
    kViewSampleData,
    kViewTextBoundaries,
    kViewFieldBoundaries,
    kViewSlidingObjects,
    kViewNonPrinting,
};
enum : int16_t {
    kShowSizeItem = 1,
    kShowPageMarginsItem = 2,
    kShowTextRulerItem = 3,
    kShowGraphicRulersItem = 4,
    kShowTSquaresItem = 6,
};

// The Arrange items' codes for the selected objects (0: none).
constexpr int16_t kArrangeCodes[] = {0, 1, 2, 3, 4, 34, 36, 35, 37, 28, 0, 39};
constexpr int16_t kSetAlignmentItem = 12, kAutoGridItem = 14;

// Layout's Format menu from item 8 on (items 15 and 18 are separators).
constexpr int16_t kFirstDialogItem = 8;
constexpr std::optional<LayoutCall> kFormatItemCalls[] = {
    LayoutCall::kTextFormat,
    LayoutCall::kNumberFormat,
    LayoutCall::kDateFormat,
    LayoutCall::kTimeFormat,
    LayoutCall::kGraphicFormat,
    LayoutCall::kPortalSetup,
    LayoutCall::kButtonSetup,
    std::nullopt,
    LayoutCall::kFieldFormat,
    LayoutCall::kFieldBorders,
    std::nullopt,
    LayoutCall::kSlidingPrinting,
};
constexpr int16_t kFormatTextDialogItem = 8;

// The units pop-up's items 1 to 3 and the units they stand for.
constexpr uint8_t kItemUnits[] = {kUnitsPixels, kUnitsInches, kUnitsCentimetres};

// This window's text in Layout mode is being edited.
bool EditingLayoutTextOf(const DocumentRecord* w) {
    const ActiveFieldState& a = ActiveField();
    return a.document == w && a.editorKind == kEditorField && w->windowMode == kModeLayout;
}

}  // namespace

void ToggleViewFlag(DocumentRecord* w, int16_t bit) {
    if (!w || bit < 0 || bit > 31) return;
    // The Show and Arrange menus' options live in the window's own flags
    // alone, which the menus, the content's drawing and the stored window
    // state read.
    const uint32_t flag = 1u << bit;
    (flag & kWindowFlagsOfMenus ? w->windowFlags : w->viewFlags) ^= flag;
}

void LayoutModeMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w || !ExitCurrentField(0)) return;
    if (item >= kModeBrowseItem && item <= kModePreviewItem) {
        SwitchModeCommand(w, item);
    } else if (item == kSetTabOrderItem) {
        SetTabOrderDialog(w);
    } else if (item > 0 && item < int16_t(std::size(kModeItemCalls)) && kModeItemCalls[item]) {
        RunLayoutCall(*kModeItemCalls[item], w);
    }
}

void ShowMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    const bool known = item > 0 && item < int16_t(std::size(kShowItemFlags));
    if (known && kShowItemFlags[item]) ToggleViewFlag(w, kShowItemFlags[item]);
    if (item == kShowSizeItem) {
        ShowSizePalette(FlagSet(w, kViewSizePalette));
    } else if (item == kShowTSquaresItem) {
        ShowTSquares(FlagSet(w, kViewTSquares));
    } else if (item >= kShowPageMarginsItem && item <= kShowGraphicRulersItem) {
        // Margins, the text ruler and the graphic rulers change the page's
        // geometry; each further one has something of its own to draw again.
        UpdateScrollBars(w, 0, 0);
        UpdatePageGeometry(w, false);
        if (item >= kShowTextRulerItem) MarkRulerForUpdate(w);
        if (item == kShowGraphicRulersItem) DrawRulerFrame(w);
    }
    if (item != kShowSizeItem && item != kShowTSquaresItem) InvalidateContent(w);
}

void ArrangeMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    if (item > 0 && item < int16_t(std::size(kArrangeCodes)) && kArrangeCodes[item])
        ArrangeLayoutObjects(w, kArrangeCodes[item], true);
    else if (item == kSetAlignmentItem)
        RunLayoutCall(LayoutCall::kSetAlignment, w);
    else if (item == kAutoGridItem)
        ToggleViewFlag(w, kViewAutoGrid);
}

void LayoutFormatMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    const bool keepText = item == kFormatTextDialogItem && EditingLayoutTextOf(w);
    if (!keepText && !ExitCurrentField(0)) return;
    if (!LockLayoutForEditing(w)) return;
    const int index = item - kFirstDialogItem;
    if (index >= 0 && index < int(std::size(kFormatItemCalls)) && kFormatItemCalls[index])
        RunLayoutCall(*kFormatItemCalls[index], w);
}

void UnitsMenuCommand(DocumentRecord* w, int32_t item) {
    if (!w) return;
    InvalidateRulers(w);
    if (item >= 1 && item <= int32_t(std::size(kItemUnits))) w->rulerUnit = kItemUnits[item - 1];
    DrawSizePalette();
}

void CheckUnitsMenu(DocumentRecord* w) {
    const MenuHandle menu = MenuHandles(kRulerUnitsMenu);
    if (!w || !menu) return;
    for (int16_t item = 1; item <= int16_t(std::size(kItemUnits)); ++item)
        CheckItem(menu, item, kItemUnits[item - 1] == w->rulerUnit);
}
