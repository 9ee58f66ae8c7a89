// Pen and fill panels over tool icons and port items.
#include "app/shell/tool_panels.h"

#include <memory>
#include <new>
#include <vector>

#include "app/docwindow/layout_tool_panel.h"
#include "app/docwindow/line_widths.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/docwindow/tool_icons.h"
#include "app/layout/image_strips.h"
#include "app/layout/layout_attributes.h"
#include "app/shell/swatch_menus.h"
#include "app/support/colours.h"
#include "app/support/dialog_item_records.h"
#include "app/support/dialog_items.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "toolbox/ui_painter.h"
#include "win/system_colours.h"

namespace {

// Gives a dialog buttons that pop up colour, pattern and line width menus, with a sample showing
// the result. NewToolPanel takes a record from a shared table, stores its number in the dialog's
// reference constant and installs DrawToolPanelItem, which finds the panel again through that
// number. TrackToolPanelClick selects the fill or one of two pens, runs the menu and writes the
// pick straight into the caller's LayoutAttributes. Those records must therefore stay alive until
// ResetToolPanel drops the pointers and frees the icons and strip.
constexpr int16_t kPanelStripId = 350, kPanelCellWidth = 20, kPanelCellHeight = 17;
constexpr int16_t kButtonCells[3] = {8, 9, 10};  // colour, pattern, line width
// Indexed by slot like kButtonCells and the items array in NewToolPanel, so a change of order in
// one must be made in all three.
constexpr int16_t kButtonMenus[3] = {kColorMenu, kPatternMenu, kLineWidthSwatchMenu};
constexpr int16_t kArrowMargin = 3;
constexpr int8_t kNoPattern = 1, kSolid = 2;
constexpr int16_t kLeftButton = 2;

// Panels by the number a dialog's reference constant holds (from 1); an
// entry without records, icons or strip after ResetToolPanel is taken again.
std::vector<std::unique_ptr<ToolPanel>>& Panels() {
    // Holding pointers keeps each panel's address fixed when the vector grows. Entries are reused
    // but not erased here, so a stored number keeps pointing at the same entry.
    static std::vector<std::unique_ptr<ToolPanel>> panels;
    return panels;
}

// A panel whose items are all 0 still counts as used while it holds a strip.
bool InUse(const ToolPanel& p) {
    for (const ToolPanelSlot& s : p.slots)
        if (s.item) return true;
    return p.strip != nullptr;
}

int32_t PanelNumber(const ToolPanel* panel) {
    auto& panels = Panels();
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i].get() == panel) return int32_t(i + 1);
    // 0 is the number ToolPanelOf turns into null, so a dialog whose panel could not be made
    // simply has none.
    return 0;
}

ToolPanel* NewPanelRecord() {
    auto& panels = Panels();
    // Reuse starts from a fresh value because ResetToolPanel leaves kind and lineWidthEnabled as
    // they were.
    for (auto& p : panels)
        if (!InUse(*p)) {
            *p = ToolPanel{};
            return p.get();
        }
    std::unique_ptr<ToolPanel> made(new (std::nothrow) ToolPanel{});
    if (!made) return nullptr;
    panels.push_back(std::move(made));
    return panels.back().get();
}

int16_t SlotOf(const ToolPanel* panel, int16_t item) {
    // Item 0 marks an unused slot, so it must be turned away here or the search would match the
    // first empty slot.
    if (!panel || !item) return -1;
    for (int16_t s = 0; s < 4; ++s)
        if (panel->slots[s].item == item) return s;
    return -1;
}

// The settings the kind edits: pattern, colour and width by reference.
struct Choice {
    int8_t* pattern = nullptr;
    uint32_t* colour = nullptr;
    int8_t* width = nullptr;  // null for fills
};

// The second record serves kPanelSecondPen alone; other kinds use the first. With no record all
// three pointers are null, and since pattern and colour are set together, callers need to test
// just the pattern.
Choice ChoiceOf(const ToolPanel* panel) {
    LayoutAttributes* record = panel->kind == kPanelSecondPen ? panel->second : panel->first;
    if (!record) return {};
    if (panel->kind == kPanelFill) return {&record->fillPattern, &record->fillColor, nullptr};
    return {&record->penPattern, &record->penColor, &record->penWidth};
}

// SetItemEnabled takes no dialog and works on the current one, so the dialog is made current for
// the call and the previous one put back.
void WithDialog(DialogPtr dialog, void (*run)(int16_t item, bool on), int16_t item, bool on) {
    const DialogPtr saved = SetCurrentDialog(dialog);
    run(item, on);
    SetCurrentDialog(saved);
}

void EnableItem(DialogPtr dialog, int16_t item, bool on) {
    if (dialog && item) WithDialog(dialog, SetItemEnabled, item, on);
}

void RedrawSample(DialogPtr dialog, const ToolPanel* panel) {
    if (dialog && panel->slots[kPanelSample].item)
        DrawToolPanelItem(dialog, panel->slots[kPanelSample].item);
}

Rect Inset(const Rect& r) {
    return Rect{int16_t(r.left + 1), int16_t(r.top + 1), int16_t(r.right - 1),
                int16_t(r.bottom - 1)};
}

}  // namespace

ToolPanel* NewToolPanel(DialogPtr dialog, int16_t colourItem, int16_t patternItem,
                        int16_t widthItem, int16_t sampleItem, LayoutAttributes* first,
                        LayoutAttributes* second) {
    ToolPanel* panel = NewPanelRecord();
    // This runs before the null test so that a failed allocation stores 0 in the dialog rather
    // than leaving an older number there.
    SetDialogRefCon(dialog, PanelNumber(panel));
    if (!panel) return nullptr;
    panel->first = first;
    panel->second = second;
    // All the buttons' icons draw from this one strip, which has to outlive them; StatusAreaStrip
    // is not the panel's to dispose of.
    panel->strip = NewImageStrip(kPanelStripId, kPanelCellWidth, kPanelCellHeight);
    const int16_t items[3] = {colourItem, patternItem, widthItem};
    for (int16_t s = 0; s < 3; ++s) {
        // A dialog may leave a button out by passing 0; its slot stays empty and no icon is made.
        if (!items[s]) continue;
        const int16_t icon = NewToolIcon(kToolIconButton);
        SetToolIconImage(icon, panel->strip, kButtonCells[s], -1);
        SetToolIconSecondImage(icon, StatusAreaStrip(), 0, kArrowMargin);
        SetToolPanelButton(dialog, panel, s, items[s], icon, kButtonMenus[s]);
    }
    EnableItem(dialog, colourItem, true);
    EnableItem(dialog, patternItem, true);
    // No kind has been chosen yet, so this uses the record's initial setting; UpdateToolPanel
    // enables or disables the item again for the kind.
    EnableItem(dialog, widthItem, panel->lineWidthEnabled);
    SetToolPanelButton(dialog, panel, kPanelSample, sampleItem, 0, 0);
    return panel;
}

ToolPanel* ToolPanelOf(DialogPtr dialog) {
    const int32_t number = GetDialogRefCon(dialog);
    auto& panels = Panels();
    // The constant must hold nothing but a panel number: a different value that falls within the
    // table's range would return an unrelated panel.
    if (number < 1 || size_t(number) > panels.size()) return nullptr;
    return panels[size_t(number - 1)].get();
}

void SetToolPanelButton(DialogPtr dialog, ToolPanel* panel, int16_t slot, int16_t item,
                        int16_t icon, int16_t menu) {
    if (!panel || slot < 0 || slot > kPanelSample) return;
    // The slot is filled even without a dialog. An icon it held before is not freed here, so the
    // caller must deal with it first.
    panel->slots[slot] = ToolPanelSlot{item, icon, menu};
    if (!dialog || !item) return;
    const DialogPtr saved = SetCurrentDialog(dialog);
    if (NewDialogPortItem(item)) SetItemDrawProc(dialog, item, DrawToolPanelItem);
    SetCurrentDialog(saved);
}

void DrawToolPanelItem(DialogPtr dialog, int16_t item) {
    const ToolPanel* panel = ToolPanelOf(dialog);
    const int16_t slot = SlotOf(panel, item);
    if (slot < 0) return;
    const DialogPtr saved = SetCurrentDialog(dialog);
    Rect rect{};
    // The call with true is paired with a call with false once drawing is done, as in
    // TrackToolPanelClick.
    if (GetDialogPortItem(dialog, item, &rect, true)) {
        DrawToolPanelButton(panel, slot, &rect, IsItemEnabled(item), false);
        GetDialogPortItem(dialog, item, nullptr, false);
    }
    SetCurrentDialog(saved);
}

void DrawToolPanelButton(const ToolPanel* panel, int16_t slot, const Rect* rect, bool enabled,
                         bool pressed) {
    if (!panel || slot < 0 || slot > kPanelSample) return;
    if (slot == kPanelSample) {
        DrawToolPanelSample(panel, rect);
        return;
    }
    const int16_t icon = panel->slots[slot].icon;
    // Disabled wins over pressed.
    if (!enabled)
        DrawToolIconDimmed(icon, rect);
    else if (pressed)
        DrawToolIconState(icon, rect, false);
    else
        DrawToolIcon(icon, rect);
}

void DrawToolPanelSample(const ToolPanel* panel, const Rect* rect) {
    Draw3DBox(rect, 1);
    const Rect inside = Inset(*rect);
    RGBColor window{};
    GetSysColorRGB(COLOR_WINDOW, &window);
    FillRectSolid(&inside, &window);
    const Choice choice = ChoiceOf(panel);
    // With no record attached the sample remains an empty box in the window colour.
    if (!choice.pattern) return;
    DrawAttributeSample(inside, panel->kind == kPanelFill, panel->kind == kPanelFirstPen,
                        *choice.pattern, *choice.colour, choice.width ? *choice.width : int8_t(0),
                        panel->strip);
}

void UpdateToolPanel(DialogPtr dialog, ToolPanel* panel, uint8_t kind) {
    if (!panel) return;
    panel->kind = kind;
    panel->lineWidthEnabled = kind != kPanelFill;
    const Choice choice = ChoiceOf(panel);
    if (choice.pattern) {
        // With kNoPattern no colour is in effect, so item 0 is passed in place of the stored
        // colour's palette item.
        CheckOnlyItem(kColorMenu, *choice.pattern == kNoPattern
                                      ? int16_t(0)
                                      : MapColorToPalette(*choice.colour));
        CheckOnlyItem(kPatternMenu, *choice.pattern);
        // ChoiceOf gives a null width for kPanelFill, the very kind for which lineWidthEnabled is
        // false, so this test also guards the dereference.
        if (panel->lineWidthEnabled)
            CheckOnlyItem(kLineWidthSwatchMenu, LineWidthMenuItem(*choice.width));
    }
    EnableItem(dialog, panel->slots[kPanelWidth].item, panel->lineWidthEnabled);
    RedrawSample(dialog, panel);
}

void TrackToolPanelClick(DialogPtr dialog, ToolPanel* panel, uint8_t kind, int16_t item) {
    const int16_t slot = SlotOf(panel, item);
    if (slot < 0 || slot == kPanelSample) return;
    const DialogPtr saved = SetCurrentDialog(dialog);
    Rect rect{};
    GrafPtr port = GetDialogPortItem(dialog, item, &rect, true);
    if (!port) {
        SetCurrentDialog(saved);
        return;
    }
    // Sets the kind before the menu opens, so that the checks in the menu match the settings about
    // to be edited. It may redraw the sample, hence CurrentPort is set after it.
    UpdateToolPanel(dialog, panel, kind);
    CurrentPort = port;
    // The menu is anchored at the button's top right corner, which must be converted from port to
    // global coordinates.
    Point corner = MakePoint(rect.right, rect.top);
    ML_LocalToGlobal(port, &corner);
    DrawToolPanelButton(panel, slot, &rect, true, true);
    int16_t chosen = 0;
    if (MenuHandle menu = MenuHandles(panel->slots[slot].menu))
        (void)TrackPopUpMenu(0, &rect, menu, corner, &chosen, kLeftButton, 0, dialog, true);
    CurrentPort = port;
    DrawToolPanelButton(panel, slot, &rect, true, false);
    GetDialogPortItem(dialog, item, nullptr, false);
    const Choice choice = ChoiceOf(panel);
    // chosen stays 0 when nothing is picked, and the settings are then left alone.
    if (chosen && choice.pattern) {
        if (slot == kPanelColour) {
            *choice.colour = PaletteItemColor(chosen);
            // A colour would not show with the pattern set to none, so picking one also makes the
            // pattern solid.
            if (*choice.pattern == kNoPattern) *choice.pattern = kSolid;
        } else if (slot == kPanelPattern) {
            *choice.pattern = int8_t(chosen);
            // The reverse case: a pattern in white is changed to black. The mask leaves the top
            // byte out of the comparison.
            if ((*choice.colour & 0xFFFFFF) == kPackedWhite) *choice.colour = kPackedBlack;
        } else if (choice.width) {
            *choice.width = int8_t(LineWidthOfItem(chosen));
        }
    }
    RedrawSample(dialog, panel);
    SetCurrentDialog(saved);
}

// Clears the items and the strip, which makes InUse false and offers the entry to the next
// NewPanelRecord. The dialog keeps its number, so it must be finished with the panel by then.
void ResetToolPanel(DialogPtr, ToolPanel* panel) {
    if (!panel) return;
    // The attribute records belong to the caller and are just forgotten.
    panel->first = panel->second = nullptr;
    for (ToolPanelSlot& s : panel->slots) {
        // Icons go before the strip they draw from.
        if (s.icon) FreeToolIcon(s.icon);
        s = ToolPanelSlot{};
    }
    DisposeImageStrip(panel->strip);
    panel->strip = nullptr;
}
