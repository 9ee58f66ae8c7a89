// The program's own buttons (tool icons) of the status area, the layout
// tools and the dialogs' tool panels: a table of entries numbered from 1,
// each a kind, up to two pictures from image strips, a label and a state,
// drawn in the 3-D style into the current port, tracked while pressed, and
// able to pop a menu up. Windows find their icons again by keys of their
// own through icon key lists.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/types.h"

struct ImageStrip;

// Kinds of tool icons.
enum : uint8_t {
    kToolIconFree = 0,
    kToolIconButton = 1,       // push button with pictures and label
    kToolIconInsetButton = 2,  // push button that can be shown inset
    kToolIconPopUp = 3,        // well with a drop-down arrow
    kToolIconCheckBox = 4,     // check box with label
    kToolIconWell = 5,         // sunken well
    kToolIconPlain = 6,        // pictures and label without a frame
};
// State bits.
enum : uint8_t {
    kToolIconDimmed = 1,
    kToolIconPressed = 2,
    kToolIconChecked = 4,
    kToolIconInset = 8,
};

struct ToolIcon {
    uint8_t kind = kToolIconFree;
    ImageStrip* firstStrip = nullptr;  // the strips belong to the caller
    int16_t firstCell = -1;            // -1: no picture
    ImageStrip* secondStrip = nullptr;
    int16_t secondCell = -1;
    std::basic_string<uint8_t> label;  // Macintosh set, "&" before a mnemonic
    uint8_t state = 0;
    int16_t labelOffset = -1;   // -1 centred, else from the left edge
    int16_t firstOffset = -1;   // -1 centred, else from the left edge
    int16_t secondMargin = -1;  // -1 centred, else from the right edge
};

// The table with 16 free entries, the 3-D painter, the status area's
// strip (bitmap 380, 7 x 17 cells) and the button colours; CloseToolIcons
// frees them all.
void InitToolIcons();
void CloseToolIcons();
// The entries so far (free ones too).
int16_t ToolIconCount();
// The entry of an index from 1 to the count; null for any other.
const ToolIcon* ToolIconEntry(int16_t index);
// The status area's strip (cell 0 the drop-down arrow); null before
// InitToolIcons.
ImageStrip* StatusAreaStrip();
// The tool panel's strip (bitmap 350, 20 x 17 cells), whose cells 11 to 15
// are the bottom row's pictures; none before InitToolIcons.
ImageStrip* StatusPanelStrip();
enum : int16_t {
    kZoomOutCell = 11,
    kZoomInCell = 12,
    kHideStatusAreaCell = 13,
    kShowStatusAreaCell = 14,
    kPartLabelCell = 15,
};

// The first free entry, or a new one at the end, made a new icon of the kind.
int16_t NewToolIcon(uint8_t kind);
// Indexes outside 1 to the count are ignored by the calls below.
void FreeToolIcon(int16_t index);
void SetToolIconImage(int16_t index, ImageStrip* strip, int16_t cell, int16_t offset);
void SetToolIconSecondImage(int16_t index, ImageStrip* strip, int16_t cell, int16_t margin);
// The label (length-prefixed) copied; null clears it.
void SetToolIconLabel(int16_t index, const uint8_t* text, int16_t offset);
uint8_t GetToolIconState(int16_t index);
void SetToolIconFlag(int16_t index, uint8_t bit, bool on);

// Keys of a window's icons: {icon index, key}, key 0 a free entry.
struct IconKey {
    int16_t icon = 0;
    int16_t key = 0;
};
using IconKeyList = std::vector<IconKey>;
IconKeyList* NewIconKeyList(int16_t count);
void DisposeIconKeyList(IconKeyList* list);
int16_t IconKeyListCount(const IconKeyList* list);
// Into the first free entry, or a new one at the end.
void AddIconKey(IconKeyList* list, int16_t icon, int16_t key);
// The icon of the first entry with the key; 0 when none has it.
int16_t FindToolIcon(const IconKeyList* list, int16_t key);

// Drawing into the current port; index 0 draws nothing.
void DrawToolIcon(int16_t index, const Rect* rect);
// Pressed (and checked when asked); the entry's state byte is kept.
void DrawToolIconState(int16_t index, const Rect* rect, bool checked);
void DrawToolIconDimmed(int16_t index, const Rect* rect);
// Follows the mouse from the point (local) while its button stays down,
// showing the icon pressed while the mouse is over the rectangle; whether
// the last point was over it.
bool TrackToolIcon(int16_t index, Point point, const Rect* rect);
// Pops the menu up with its top-left corner at the point (screen) and
// tracks it with the button (2: left); the icon (0: none) is shown pressed
// meanwhile. The window (null: the current port's) is the menu's owner; a
// click on the rectangle that closed the menu is taken from the window's
// queue (its point in local coordinates already when pointIsLocal). True
// with *item when an item was chosen.
bool TrackPopUpMenu(int16_t icon, const Rect* rect, MenuHandle menu, Point point, int16_t* item,
                    int16_t button, int16_t flags, HWND window, bool pointIsLocal);
