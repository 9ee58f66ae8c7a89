// The pen and fill panels of layout dialogs: four items of a dialog made a
// colour, a pattern and a line-width pop-up button and a sample of the
// choice. The buttons pop up the swatch menus (18, 17 and 16) with the
// current choice checked; a choice is written into the caller's settings
// of the panel's kind: 0 the fill of the first record, 1 the pen of the
// first, 2 the pen of the second.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/dialog_manager.h"
#include "toolbox/types.h"

struct ImageStrip;
struct LayoutAttributes;

enum : int16_t { kPanelColour = 0, kPanelPattern = 1, kPanelWidth = 2, kPanelSample = 3 };
enum : uint8_t { kPanelFill = 0, kPanelFirstPen = 1, kPanelSecondPen = 2 };

struct ToolPanelSlot {
    int16_t item = 0;  // dialog item; 0 not present
    int16_t icon = 0;  // tool icon; 0 for the sample
    int16_t menu = 0;  // pop-up menu; 0 for the sample
};

struct ToolPanel {
    ToolPanelSlot slots[4];
    uint8_t kind = kPanelFill;
    LayoutAttributes* first = nullptr;  // the caller's; null when not given
    LayoutAttributes* second = nullptr;
    bool lineWidthEnabled = false;
    ImageStrip* strip = nullptr;  // bitmap 350, 20 x 17 cells
};

// The panel on the current dialog's items (0: an item not present), the
// dialog's reference constant naming it; null when memory runs out.
ToolPanel* NewToolPanel(DialogPtr dialog, int16_t colourItem, int16_t patternItem,
                        int16_t widthItem, int16_t sampleItem, LayoutAttributes* first,
                        LayoutAttributes* second);
// The panel the dialog's reference constant names; null when none.
ToolPanel* ToolPanelOf(DialogPtr dialog);
// Fills a slot; with a dialog and an item, the item becomes a port item
// drawn by DrawToolPanelItem.
void SetToolPanelButton(DialogPtr dialog, ToolPanel* panel, int16_t slot, int16_t item,
                        int16_t icon, int16_t menu);
// The port items' drawing routine.
void DrawToolPanelItem(DialogPtr dialog, int16_t item);
void DrawToolPanelButton(const ToolPanel* panel, int16_t slot, const Rect* rect, bool enabled,
                         bool pressed);
// The current choice in a sunken box; empty when the kind's settings
// record was not given.
void DrawToolPanelSample(const ToolPanel* panel, const Rect* rect);
// The panel shows the settings of the kind: the menus' check marks, the
// line-width button (pens only) and the sample follow them.
void UpdateToolPanel(DialogPtr dialog, ToolPanel* panel, uint8_t kind);
// A click on a panel item: its menu popped up and the choice written into
// the kind's settings. An item that is no slot of the panel does nothing.
void TrackToolPanelClick(DialogPtr dialog, ToolPanel* panel, uint8_t kind, int16_t item);
// When the dialog closes: the records forgotten, icons and strip freed.
void ResetToolPanel(DialogPtr unused, ToolPanel* panel);
