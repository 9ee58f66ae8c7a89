// Layout mode's tools and pen and fill controls in the status area.
#include "app/docwindow/layout_tool_panel.h"

#include <algorithm>
#include <string>

#include "app/docwindow/line_widths.h"
#include "app/docwindow/status_drawing.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/status_popups.h"
#include "app/docwindow/three_d_drawing.h"
#include "app/docwindow/tool_icons.h"
#include "app/docwindow/window_geometry.h"
#include "app/layout/image_strips.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_tools.h"
#include "app/layout/selection_summary.h"
#include "app/scripts/script_state.h"
#include "app/support/app_preferences.h"
#include "app/support/colours.h"
#include "app/support/cursors.h"
#include "app/support/drawing_calls.h"
#include "app/support/help_contexts.h"
#include "app/support/menu_calls.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "toolbox/datetime.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/port_coords.h"
#include "toolbox/ui_painter.h"

namespace {

// One memory for all windows: the tool to return to, its lock, and the time of the last release,
// which ToolPanelClick needs to recognise a double click.
LayoutToolMemory g_tools;

// The tool panel strip's cells: the tools at 0 to 7, the colour, pattern
// and width buttons at 8 to 10, the no-pattern sample at 17.
constexpr int16_t kColourCell = 8, kPatternCell = 9, kWidthCell = 10, kNoPatternCell = 17;
// As a pattern number this means none: the sample shows a picture instead of paint, and the colour
// palettes open with no item checked.
constexpr int8_t kNoPattern = 1;
// The cursor while a new field or part is dragged out.
constexpr int16_t kNewObjectCursor = 12;
// The labels of the Field and Part tools (status strings 4, entries 10
// and 11).
constexpr int16_t kStatusStrings = 4;
// Palette codes the help hook hears while a palette is open, by item 2 to 5.
constexpr int16_t kPaletteHelp[] = {0x4200, 0x4300, 0x4400, 0x4500};
const RGBColor kBlack{0, 0, 0}, kWhite{0xFFFF, 0xFFFF, 0xFFFF};

Rect Item(uint8_t id) {
    return StatusGeometry().table.items[id];
}
// Tools count from 1 and the table from 0. A tool of 0 would index far outside the table, so
// callers check the range first.
Rect ToolRect(uint8_t tool) {
    return StatusGeometry().table.tools[size_t(tool - 1)];
}

bool InLayoutStatus(const DocumentRecord* d) {
    return d->windowMode == kModeLayout && StatusAreaShown(d) && !CurrentScript().running;
}

// A cell of the tool panel's strip centred in r, moved by shift.
void StripPicture(const Rect& r, int16_t cell, int16_t shift) {
    ImageStrip* strip = StatusPanelStrip();
    // Without the strip only the button's face is seen; the click handling does not depend on it.
    if (!strip) return;
    int16_t width = 0, height = 0;
    GetImageStripSize(strip, cell, &width, &height);
    Rect place{0, 0, width, height};
    CenterRect(&r, &place);
    OffsetRect(&place, shift, shift);
    WinUiDrawImageState(CurrentPort, strip->images, ResourceInstance, strip->bitmapId, cell, &place,
                        0);
}

// A tool in its state: up, pressed (chosen, or held under the mouse), and
// locked: pressed on a darker face.
void DrawTool(const Rect& r, uint8_t tool, bool pressed, bool locked) {
    Draw3DButton(&r, pressed);
    // The darker face goes over the button but inside its two-pixel edge, and before the picture,
    // which it would otherwise cover.
    if (locked) {
        Rect face = r;
        InsetRect(&face, 2, 2);
        FillRectSolid(&face, &ButtonColors().shadow);
    }
    StripPicture(r, int16_t(tool - 1), pressed ? 1 : 0);
}

void DrawCurrentTool(DocumentRecord* d, bool selected) {
    // The range test guards the table lookup in ToolRect. With selected false the tool is drawn
    // up, whatever its lock says.
    if (d->currentTool < 1 || d->currentTool > kLayoutToolCount) return;
    DrawTool(ToolRect(d->currentTool), d->currentTool, selected, selected && d->toolLocked);
}

// The grip of the Field and Part tools: a small triangle of diagonal lines
// 6 pixels from the bottom-right corner and a dotted line under the label.
void DrawToolLabel(const Rect& r, const std::string& label) {
    RGBForeColor(&kBlack);
    const int16_t h = int16_t(r.right - 6), v = int16_t(r.bottom - 6);
    for (int16_t k = 0; k < 4; ++k) {
        MoveTo(int16_t(h - k), int16_t(v + k - 3));
        Line(int16_t(k), int16_t(-k));
    }
    const int16_t textLeft = int16_t(r.left + 6);
    StatusText(textLeft, int16_t(r.bottom - 5), label);
    // The pen mode is changed for the dots, so the caller's pen is kept and put back afterwards.
    PenState kept{};
    GetPenState(&kept);
    PenMode(kPatXor);
    // Every second pixel is inverted: text 5 wide starting at 6 gets dots at 6, 8 and 10.
    for (int16_t x = textLeft; x < textLeft + StatusTextWidth(label); x = int16_t(x + 2)) {
        const Rect dot{x, int16_t(r.bottom - 3), int16_t(x + 1), int16_t(r.bottom - 2)};
        InvertRect(&dot);
    }
    SetPenState(&kept);
}

std::string StatusWord(int16_t index, const char* fallback) {
    // The string has its length in the first byte and its text after it, so 256 bytes hold the
    // longest. The zero fill makes a string that was not found read as empty, which selects the
    // fallback.
    uint8_t s[256] = {};
    GetIndexedString(s, kStatusStrings, index);
    return s[0] ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string(fallback);
}

// Runs draw with the window's whole port current.
template <typename F>
void InWindow(DocumentRecord* d, F draw) {
    // Without a window draw is not run at all, so changes to the record belong outside it. PopPort
    // follows draw directly, so draw must return normally.
    if (!d->window) return;
    PushPort();
    SetWindowPort(&d->drawing, kWholeWindowPart);
    draw();
    PopPort();
}

// Tracks the press on r: pressed while the mouse is over it; whether it
// was released over it. The press point counts first, then the mouse is
// read each round until the button is up.
bool TrackPress(DocumentRecord* d, const Rect& r, Point where, uint8_t tool) {
    // Starting as not shown makes the first round draw the tool pressed, since the press point
    // lies on it. After that it is redrawn only when the mouse crosses the edge. The last look is
    // left on screen for the caller to replace.
    bool shown = false, inside = false;
    Point mouse = where;
    do {
        inside = PtInRect(mouse, &r);
        if (inside != shown) {
            InWindow(d, [&] { DrawTool(r, tool, inside, false); });
            shown = inside;
        }
        if (d->window) {
            PushPort();
            SetWindowPort(&d->drawing, kWholeWindowPart);
            GetMouse(&mouse);
            PopPort();
        }
    } while (StillDown());
    // The last round read the mouse after its own test, so that reading is tested here to decide
    // the result.
    inside = PtInRect(mouse, &r);
    return inside;
}

void EndLayoutSelection(DocumentRecord* d) {
    DeselectLayoutObjects(d, true);
}

GraphicAttributes CommonAttributes(DocumentRecord* d) {
    // The summary is shared and has to be collected for this document before it is read. The
    // return is a copy, which later collections do not alter.
    CollectSelectionAttributes(d, -1);
    return CurrentSelectionSummary().graphic;
}

}  // namespace

LayoutToolMemory& LayoutTools() {
    return g_tools;
}

void ResetLayoutTools() {
    g_tools = LayoutToolMemory{};
}

// The gap is taken as a distance, whichever time is larger. With a double-click time of 30 ticks,
// releases at 1000 and 1020 lock a tool that was already current; at 1030 they do not. A locked
// tool stays locked when clicked again, and the pointer is locked on any release.
bool ToolLocksOnRelease(uint8_t tool, bool wasCurrent, bool wasLocked, uint32_t now,
                        uint32_t lastRelease, uint32_t doubleClickTicks, bool keepTools) {
    const uint32_t since = now >= lastRelease ? now - lastRelease : lastRelease - now;
    return (wasCurrent && wasLocked) || tool == kPointerTool || keepTools ||
           (wasCurrent && since < doubleClickTicks);
}

// Draws into the current port, which must already be the whole window's. Field and Part are drawn
// up each time, because they start a drag and never become the current tool.
void DrawToolPanel(DocumentRecord* d) {
    for (uint8_t t = 1; t <= kLayoutToolCount; ++t) {
        const bool current = t == d->currentTool;
        DrawTool(ToolRect(t), t, current, current && d->toolLocked);
    }
    const Rect field = Item(kItemFieldTool), part = Item(kItemPartTool);
    FillRectSolid(&field, &kWhite);
    Draw3DBox(&field, 1);
    DrawToolLabel(field, StatusWord(10, "Field"));
    Draw3DButton(&part, false);
    DrawToolLabel(part, StatusWord(11, "Part"));
}

void DrawAttributeSample(const Rect& inside, bool fill, bool bothLines, int8_t pattern,
                         uint32_t colour, int8_t width, ImageStrip* strip) {
    // This case leaves before the pen and colour are changed, so it has nothing to restore.
    if (pattern == kNoPattern) {
        if (!strip) return;
        Rect cell{0, 0, strip->cellWidth, strip->cellHeight};
        CenterRect(&inside, &cell);
        WinUiDrawImageState(CurrentPort, strip->images, ResourceInstance, strip->bitmapId,
                            kNoPatternCell, &cell, 0);
        return;
    }
    Pattern bits{};
    GetIndPattern(&bits, kPatternList, pattern);
    PenPat(&bits);
    SetForeColorValue(colour);
    const int16_t w = int16_t(inside.right - inside.left), h = int16_t(inside.bottom - inside.top);
    if (fill) {
        PaintRect(&inside);
    } else {
        // A negative width is a hairline and is drawn one pixel wide; a width of 0 draws no line.
        const int16_t pen = width < 0 ? int16_t(1) : int16_t(width);
        PenSize(pen, pen);
        if (pen > 0) {
            if (bothLines) {
                // The pen hangs right and down from its point, so its size comes off both the
                // centring and the length. In a box 20 wide a pen of 4 covers 8 to 11 for the
                // upright line, and the level line runs 16 to end at the edge.
                MoveTo(int16_t(inside.left + (w - pen) / 2), inside.top);
                Line(0, int16_t(h - pen));
            }
            MoveTo(inside.left, int16_t(inside.top + (h - pen) / 2));
            Line(int16_t(w - pen), 0);
        }
    }
    // Colour and pen go back to plain here, as the labels drawn later in the same port count on a
    // normal pen.
    ForeColor(kClassicBlack);
    PenNormal();
}

void DrawPenFillIndicators(DocumentRecord* d) {
    const GraphicAttributes a = CommonAttributes(d);
    struct Swatch {
        uint8_t item;
        bool fill;
        uint8_t mixed;  // the bits that blank it
    };
    static constexpr Swatch kSwatches[] = {
        {kItemFillSwatch, true, kMixedFillPattern | kMixedFillColour},
        {kItemPenSwatch, false, kMixedPenPattern | kMixedPenColour | kMixedPenWidth},
    };
    for (const Swatch& s : kSwatches) {
        const Rect r = Item(s.item);
        Draw3DBox(&r, 1);
        Rect inside = r;
        InsetRect(&inside, 1, 1);
        FillRectSolid(&inside, &kWhite);
        // One differing attribute is enough to leave the swatch blank; the white fill above has
        // already removed the former sample.
        if (a.mixed & s.mixed) continue;
        DrawAttributeSample(inside, s.fill, true, s.fill ? a.fillPattern : a.penPattern,
                            s.fill ? a.fillColour : a.penColour, a.penWidth, StatusPanelStrip());
    }
    // The width label: "H" for a hairline, else the points; blank when mixed.
    const Rect label = Item(kItemLineWidthLabel);
    FillRectSolid(&label, &ButtonColors().face);
    // Set outside the test because the pen stroke and the box further down use this colour too,
    // even when the width is mixed and no text is drawn.
    RGBForeColor(&kBlack);
    if (!(a.mixed & kMixedPenWidth)) {
        // (Entry 19 of the status strings names a missing list item: the
        // width's words are the program's own.)
        const std::string text = a.penWidth < 0 ? "H" : std::to_string(a.penWidth) + " pt";
        StatusText(label.left, int16_t(label.bottom - 4), text);
    }
    // The pen and fill labels: a pen stroke and a half-filled box.
    const Rect pen = Item(kItemPenLabel), fill = Item(kItemFillLabel);
    MoveTo(int16_t(pen.left + 1), int16_t(pen.bottom - 3));
    LineTo(int16_t(pen.right - 3), int16_t(pen.top + 2));
    Rect box = fill;
    InsetRect(&box, 2, 3);
    FrameRect(&box);
    Rect lower = box;
    lower.top = int16_t((box.top + box.bottom) / 2);
    PaintRect(&lower);
}

void DrawPenFillButtons(DocumentRecord* d, uint8_t item, bool pressed) {
    (void)d;
    // Indexed by distance from kItemFillColour, so it relies on the five item ids being
    // consecutive and in this order. kPaletteHelp relies on the same order for the first four.
    static constexpr int16_t kCells[] = {kColourCell, kPatternCell, kColourCell, kPatternCell,
                                         kWidthCell};
    for (uint8_t id = kItemFillColour; id <= kItemLineWidth; ++id) {
        if (item != kAllPenFillButtons && item != id) continue;
        const Rect r = Item(id);
        Draw3DButton(&r, pressed);
        StripPicture(r, kCells[id - kItemFillColour], pressed ? 1 : 0);
    }
}

// Returns true when the click is used up, which includes a refused commit and a press in the grid
// that hits no tool. False means the click lies elsewhere, or that Layout's status area is not in
// use.
bool ToolPanelClick(DocumentRecord* d, Point where) {
    if (!InLayoutStatus(d)) return false;
    const Rect grid = Item(kItemToolGrid), field = Item(kItemFieldTool), part = Item(kItemPartTool);
    const bool onGrid = PtInRect(where, &grid), onField = PtInRect(where, &field),
               onPart = PtInRect(where, &part);
    if (!onGrid && !onField && !onPart) return false;
    // As everywhere in the status area: the field being edited is
    // committed first, and a refusal stops the click.
    if (!CommitEditedField(d)) return true;
    // These two begin a drag at once and leave the current tool as it is. The part drag also gets
    // the depth of the press within its button: 112 with the top at 100 gives 12.
    if (onField || onPart) {
        EndLayoutSelection(d);
        SetCursorKind(kNewObjectCursor);
        if (onField)
            DragNewField(d, where);
        else
            DragNewPart(d, where, int16_t(PointV(where) - part.top));
        return true;
    }
    uint8_t tool = 0;
    for (uint8_t t = 1; t <= kLayoutToolCount && !tool; ++t) {
        const Rect r = ToolRect(t);
        if (PtInRect(where, &r)) tool = t;
    }
    if (!tool) return true;
    const bool wasCurrent = tool == d->currentTool;
    const bool wasLocked = wasCurrent && d->toolLocked;
    // The current tool is raised first so that two tools do not look pressed during tracking.
    InWindow(d, [&] { DrawCurrentTool(d, false); });
    if (TrackPress(d, ToolRect(tool), where, tool)) {
        const uint32_t now = TickCount();
        // Pressing the current tool again must not overwrite the memory, or the way back to the
        // earlier tool would be lost.
        if (!wasCurrent) {
            g_tools.previousTool = d->currentTool;
            g_tools.previousLocked = d->toolLocked;
        }
        const bool locked =
            ToolLocksOnRelease(tool, wasCurrent, wasLocked, now, g_tools.lastRelease, GetDblTime(),
                               PrefFlag(kPrefLockTools));
        d->currentTool = tool;
        d->toolLocked = locked ? 1 : 0;
        // Stored after the lock decision, which needs the earlier time. The first click of a
        // double click makes the tool current and leaves its time here; the second finds both and
        // locks it.
        g_tools.lastRelease = now;
    }
    InWindow(d, [&] {
        // The tool pressed and left is drawn up again, the current one
        // in its state.
        DrawTool(ToolRect(tool), tool, false, false);
        DrawCurrentTool(d, true);
    });
    // The selection ends even if the button was released off the tool and no tool was changed.
    EndLayoutSelection(d);
    return true;
}

void SelectLayoutTool(DocumentRecord* d, uint8_t tool, bool locked) {
    const uint8_t old = d->currentTool, oldLocked = d->toolLocked;
    // Tool 0 switches between the pointer and the remembered tool, ignoring the lock passed in.
    // From tool 3, unlocked, it gives the pointer and remembers 3; the next call brings back 3,
    // unlocked. The memory must be read before it is overwritten with the old tool.
    if (tool == 0) {
        tool = old == kPointerTool ? g_tools.previousTool : uint8_t(kPointerTool);
        locked = old == kPointerTool ? g_tools.previousLocked != 0 : true;
        g_tools.previousTool = old;
        g_tools.previousLocked = oldLocked;
    } else if (tool != g_tools.previousTool) {
        g_tools.previousTool = old;
        g_tools.previousLocked = oldLocked;
    }
    // Catches a number out of range, whether passed in or remembered, before it reaches the
    // record.
    if (tool < 1 || tool > kLayoutToolCount) tool = kPointerTool;
    d->currentTool = tool;
    d->toolLocked = (locked || tool == kPointerTool || PrefFlag(kPrefLockTools)) ? 1 : 0;
    // The record is already changed by now; only the drawing depends on a visible and measured
    // status area.
    if (d->windowMode == kModeLayout && StatusAreaShown(d) && StatusGeometry().scale > 0)
        InWindow(d, [&] {
            // The old tool comes first: if it is also the new one, the second drawing puts it back
            // as pressed.
            if (old >= 1 && old <= kLayoutToolCount) DrawTool(ToolRect(old), old, false, false);
            DrawCurrentTool(d, true);
        });
}

bool PenFillPopUpClick(DocumentRecord* d, Point where) {
    if (!InLayoutStatus(d)) return false;
    uint8_t item = 0;
    for (uint8_t id = kItemFillColour; id <= kItemLineWidth && !item; ++id) {
        const Rect r = Item(id);
        if (PtInRect(where, &r)) item = id;
    }
    if (!item) return false;
    // The edited field is committed before the layout is locked. If either is refused the click
    // still counts as taken, and no palette opens.
    if (!CommitEditedField(d) || !LockLayoutForEditing(d)) return true;
    const Rect r = Item(item);
    InWindow(d, [&] { DrawPenFillButtons(d, item, true); });
    const GraphicAttributes a = CommonAttributes(d);
    // Pushed for the palettes that have a help code, not for line width. The pop below repeats the
    // test, so no return may be put between them.
    if (item <= kItemPenPattern) PushHelpContext(kPaletteHelp[item - kItemFillColour]);
    KeyMap keys{};
    GetKeys(keys);
    // Alt is read as the palette opens and matters only for the pen colour button, where it
    // switches to the other colour.
    const bool other = keys[kKeyMapAlt] != 0;
    // The palette, the item checked (none when mixed) and the code by item.
    int16_t menuNumber = kColorMenu, checked = 0, code = 0;
    switch (item) {
        case kItemPenPattern:
            menuNumber = kPatternMenu;
            code = kPenPatternCode;
            if (!(a.mixed & kMixedPenPattern)) checked = a.penPattern;
            break;
        case kItemPenColour:
            code = other ? kOtherColourCode : kPenColourCode;
            if (other)
                checked = MapColorToPalette(a.otherColour);
            else if (!(a.mixed & kMixedPenColour) && a.penPattern != kNoPattern)
                checked = MapColorToPalette(a.penColour);
            break;
        case kItemFillPattern:
            menuNumber = kPatternMenu;
            code = kFillPatternCode;
            if (!(a.mixed & kMixedFillPattern)) checked = a.fillPattern;
            break;
        case kItemFillColour:
            code = kFillColourCode;
            if (!(a.mixed & kMixedFillColour) && a.fillPattern != kNoPattern)
                checked = MapColorToPalette(a.fillColour);
            break;
        default:
            menuNumber = kLineWidthSwatchMenu;
            code = kLineWidthCode;
            if (!(a.mixed & kMixedPenWidth)) checked = LineWidthMenuItem(a.penWidth);
            break;
    }
    // Pen and fill share the colour and pattern menus, so the mark is set again on each opening;
    // otherwise it would still show the last user's choice.
    CheckOnlyItem(menuNumber, checked);
    int16_t chosen = 0;
    if (MenuHandle menu = MenuHandles(menuNumber)) chosen = TrackStatusPopUp(d, menu, r, 0);
    if (item <= kItemPenPattern) PopHelpContext();
    // A missing menu leaves chosen at 0, and then no command is applied.
    if (chosen) ApplyPenFillCommand(d, code, chosen);
    InWindow(d, [&] {
        DrawPenFillButtons(d, item, false);
        // Collects the attributes again, so the swatches and the width show what the command has
        // just changed.
        DrawPenFillIndicators(d);
    });
    return true;
}
