// Where a layout's objects lie: layout units (points) turned into port
// pixels at a zoom, an object's drawn bounds for one repetition, a portal's
// rows, hit tests and the page and display rectangles.
//
// Stored objects are untrusted: a rectangle whose right (bottom) lies
// before its left (top) is taken as empty, repetition counts are held to
// 1..kMaxRepetitions and portal rows to 1..kMaxPortalRows. Pixel values are
// computed in 32 bits (at 400 % an 8,000-unit layout passes 32,767 pixels)
// and held to 16 bits only at the port's calls.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/layout_lists.h"
#include "toolbox/types.h"
#include "win/types.h"

struct DocumentRecord;

constexpr int16_t kMaxRepetitions = 1000;
constexpr int16_t kMaxPortalRows = 100;
// The height of a horizontal ruler band (the width of a vertical one), in
// pixels.
constexpr int16_t kRulerBandSize = 20;

// The pixel of the port where layout point (0, 0) falls, and the zoom in
// percent.
struct LayoutView {
    int32_t originH = 0;
    int32_t originV = 0;
    int32_t zoom = 100;
};
struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
int32_t ZoomUnits(int32_t units, int32_t zoom);
PixelRect ToPixels(const Rect& units, const LayoutView& view);
// Held to what a port's 16-bit rectangle can carry.
Rect PortRect(const PixelRect& pixels);
// The rectangle with right >= left and bottom >= top.
Rect SaneRect(const Rect& rect);
// The object's rotation in tenths of a degree, anticlockwise (0..3599; a
// stored value outside counts as 0).
int16_t ObjectRotation(const LayoutObjectEntry& entry);
// The frame an object turned by the angle lays its text out in: for a
// quarter or three-quarter turn the drawn frame with width and height
// exchanged about its centre, else the drawn frame itself.
Rect UnturnedFrame(const Rect& drawn, int16_t angle);

// The repetitions a field object shows (1..kMaxRepetitions) and whether
// they stand side by side.
int16_t ShownRepetitions(const LayoutObjectEntry& entry, bool* sideBySide);
int16_t ShownPortalRows(const LayoutObjectEntry& entry);

// Object object of layout (a list index): its bounds (layout units) for the
// repetition (1-based) and the step to the next repetition; withFrame
// grows them by the pen's width. False for an object outside the list.
bool GetObjectDrawBounds(int16_t layout, int16_t object, bool withFrame, int16_t repetition,
                         Rect* bounds, int16_t* dh, int16_t* dv);
// The repetition (1-based) of the object whose rectangle holds the point
// (layout units); 0 when none does.
int16_t RepetitionAtPoint(int16_t layout, int16_t object, Point point);
// A portal's first row (layout units) and its row height (options: 0).
bool GetPortalRowRect(int16_t layout, int16_t portal, int16_t option1, int16_t option2, Rect* row,
                      int16_t* rowHeight);

// Whether the point (layout units) lies in an object of the array. With
// *index >= 0 only that object is tested; with -1 every object is, the last
// drawn first, and *index becomes the one hit. Hidden and deleted objects
// are never hit. *button and *group become the group begin that acts as a
// button around the object (or the button itself), -1 for none.
bool HitLayoutObject(DocumentRecord* document, Point point, Handle objects, int16_t option,
                     int16_t* index, int16_t* button, int16_t* group);

// The pixels of object index of the current layout at the window's zoom,
// moved down by the frame offset (pixels), as a region (option: 0). The
// region is set empty for an object outside the layout.
void GetObjectRegion(DocumentRecord* document, int16_t index, int16_t frameOffset, int16_t option,
                     HRGN region);
// The page's paper (points, 72 per inch) from the page setup; US Letter
// until one is stored.
void GetPageRect(DocumentRecord* document, Rect* page);
// The page at the window's zoom (pixels, 32-bit).
PixelRect PageDisplayRect(DocumentRecord* document);
// Layout mode: the window's content rectangle and the zoomed page.
void LayoutDisplayRects(DocumentRecord* document, Rect* content, Rect* page);
// The window's zoom in percent (100 when unset).
int32_t DocumentZoom(const DocumentRecord* document);
