// Drawing ports over GDI: every drawing call of the toolbox takes a port
// (toolbox/grafport.h) and draws into its device context. This header holds
// the port's life and clip, the shared cache of brushes, pens and fonts, the
// colours, the pen with its transfer modes and lines, the text settings, the
// shapes, regions and polygons, bit copies and scrolling, and the cursor.
//
// The clip protocol: a drawing call applies the port's clip region (within
// its visible region) to the context when the clip is marked changed
// (ResetWinClipRgn), and withdraws it after drawing when applying it saved a
// context state (DesetWinClipRgn; picture ports). Window, device and printer
// ports keep the clip selected between calls.
//
// Coordinates are the port's local coordinates, 16-bit; Rect is left, top,
// right, bottom; a Point packs h in its low 16 bits (toolbox/port_coords.h).
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/grafport.h"
#include "toolbox/port_coords.h"
#include "toolbox/types.h"

// ---- The library's drawing support ---------------------------------------------
// Run by the library's attach and detach: the "thePort" window property atom
// and the shared empty region every port starts its printer clip with.
// noErr, or memFullErr when either cannot be made (nothing is then kept).
QXTOOLS_API OSErr DrawingSupportStart(void);
// Deletes both; nothing when not started.
QXTOOLS_API void DrawingSupportStop(void);

// ---- Port life -----------------------------------------------------------------
// Opens a port whose window, dc and portKind the caller has set (the rest of
// the record is filled here) and gives it its defaults (ML_InitPort):
// - a window: the port draws on a DC of the window taken now and kept until
//   ClosePort; the window's "thePort" property leads back to the port; the
//   port rectangle is the client rectangle;
// - a DC without a window: a device port drawing on it; a printer port
//   (kPrinterPort) covers HORZRES x VERTRES and takes the printer's scaling
//   shifts and high-resolution flag, any other keeps the rectangle set;
// - neither: a picture port; while pictures cannot be recorded it opens
//   without a drawing context.
// Opening never fails. Returns the port.
QXTOOLS_API GrafPtr ML_OpenPort(GrafPtr port);
// The defaults: font "Helv" 12 (font number 1), plain; black on white; pen
// 1 x 1, pattern copy, black; white background pattern; text mode 1; no
// space extra; the cached inside-frame pen and background brush selected.
// May be run again on an open port.
QXTOOLS_API void ML_InitPort(GrafPtr port);
// Gives the port's brush, pen and font back to the cache (stock objects take
// their places), drops the "thePort" property and releases the window's DC,
// deletes the port's regions. The record's storage stays the caller's.
QXTOOLS_API void ClosePort(GrafPtr port);

// ---- Origin and clip --------------------------------------------------------------
// Moves the local coordinates so that the port rectangle's top-left corner
// is (h, v); the visible region moves with it, the clip region does not.
QXTOOLS_API void ML_SetOrigin(GrafPtr port, int16_t h, int16_t v);
// Copies the region into the port's clip (or the clip out).
QXTOOLS_API void ML_SetClip(GrafPtr port, HRGN region);
QXTOOLS_API void ML_GetClip(GrafPtr port, HRGN region);
// The clip becomes the rectangle, or empty when it has no area.
QXTOOLS_API void ML_ClipRect(GrafPtr port, const Rect* rect);
// The clip protocol (above), exported for drawing done directly on a port's
// context: applies clip ∩ visible region to the context now.
QXTOOLS_API void ResetWinClipRgn(GrafPtr port);
// Withdraws what ResetWinClipRgn saved (restores the context states), moves
// the contexts back to the pen location and marks the clip changed.
QXTOOLS_API void DesetWinClipRgn(GrafPtr port);
// After the port's window was sized or moved: the client area, in local
// coordinates, becomes the port rectangle and visible region, and the clip
// is applied at once.
QXTOOLS_API void UpdateGrafPort(GrafPtr port);
// The client rectangle of the port's window in the port's local coordinates
// (all zeros for a port without a window).
QXTOOLS_API void GetPortRect(GrafPtr port, Rect* rect);
// Keeps the low byte of flag; nothing reads it.
QXTOOLS_API void ML_LockGDIHack(int32_t flag);

// ---- The object cache --------------------------------------------------------------
// Ten brushes, twenty fonts and ten pens shared by every port with reference
// counts, the most recently used first. Made at start-up and freed at
// shut-down by the main program; objects still selected somewhere stay with
// their contexts.
QXTOOLS_API void QDrawCacheInit(void);
QXTOOLS_API void QDrawCacheClose(void);

// ---- Colours ------------------------------------------------------------------
// Classic colour constants; any other value stands for black.
enum : int32_t {
    kBlackColor = 33,
    kWhiteColor = 30,
    kYellowColor = 69,
    kMagentaColor = 137,
    kRedColor = 205,
    kCyanColor = 273,
    kGreenColor = 341,
    kBlueColor = 409,
};
// The colour is kept in the port as RGB; the contexts get the palette-relative
// value of the components' high bytes (0x02BBGGRR), and only when it differs
// from the value they last got.
QXTOOLS_API void ML_ForeColor(GrafPtr port, int32_t colour);
QXTOOLS_API void ML_BackColor(GrafPtr port, int32_t colour);
QXTOOLS_API void ML_RGBForeColor(GrafPtr port, const RGBColor* colour);
QXTOOLS_API void ML_RGBBackColor(GrafPtr port, const RGBColor* colour);
QXTOOLS_API void ML_GetForeColor(GrafPtr port, RGBColor* colour);
QXTOOLS_API void ML_GetBackColor(GrafPtr port, RGBColor* colour);

// ---- Pen and lines ---------------------------------------------------------------
// Pattern transfer modes; the source modes 0-7 and every other value leave
// the destination unchanged (no operation).
enum : int16_t {
    kPatCopy = 8,
    kPatOr = 9,
    kPatXor = 10,
    kPatBic = 11,
    kNotPatCopy = 12,
    kNotPatOr = 13,
    kNotPatXor = 14,
    kNotPatBic = 15,
};
// The pen is a rectangle of its size hanging below and to the right of the
// pen location, drawing its pattern in its mode.
QXTOOLS_API void ML_PenSize(GrafPtr port, int16_t width, int16_t height);
QXTOOLS_API void ML_PenPat(GrafPtr port, const Pattern* pattern);
QXTOOLS_API void ML_BackPat(GrafPtr port, const Pattern* pattern);
// Sets the contexts' raster operation for the mode (nothing when the port
// has that mode already). It governs the port's fills as well.
QXTOOLS_API void ML_PenMode(GrafPtr port, int16_t mode);
// 1 x 1, pattern copy, black.
QXTOOLS_API void ML_PenNormal(GrafPtr port);
QXTOOLS_API void ML_GetPen(GrafPtr port, Point* location);
QXTOOLS_API void ML_GetPenState(GrafPtr port, PenState* state);
QXTOOLS_API void ML_SetPenState(GrafPtr port, const PenState* state);
QXTOOLS_API void ML_MoveTo(GrafPtr port, int16_t h, int16_t v);
// Moves by a distance (16-bit arithmetic, wrapping).
QXTOOLS_API void ML_Move(GrafPtr port, int16_t dh, int16_t dv);
// Draws from the pen location to (h, v), both ends included, and leaves the
// pen there: a thin solid line for a 1 x 1 black pen, else the polygon the
// pen rectangle sweeps, in the pen pattern. A pen of no width and height
// only moves.
QXTOOLS_API void ML_LineTo(GrafPtr port, int16_t h, int16_t v);
QXTOOLS_API void ML_Line(GrafPtr port, int16_t dh, int16_t dv);
// An 8 x 8 monochrome bitmap of the pattern whose 0 bits are the set pattern
// bits (so they take the foreground colour); the caller deletes it.
QXTOOLS_API HBITMAP PatternToBitmap(const Pattern* pattern);

// ---- Text settings ----------------------------------------------------------------
// Stored in the port for the text calls; nothing is drawn or realised here.
QXTOOLS_API void ML_TextFont(GrafPtr port, int16_t font);
QXTOOLS_API void ML_TextFace(GrafPtr port, uint8_t face);
QXTOOLS_API void ML_TextMode(GrafPtr port, int16_t mode);
// 0 means 12.
QXTOOLS_API void ML_TextSize(GrafPtr port, int16_t size);

// ---- Shapes ------------------------------------------------------------------
// Rectangles, ovals (inscribed in a rectangle), round rectangles (corner
// width and height) and arcs (start angle and arc angle in degrees: 0 is
// up, positive runs clockwise; an arc's fill is its wedge). A rectangle's
// pixels run from left to right - 1 and top to bottom - 1.
//
// Frame: the outline in the pen's size, pattern and mode, inside the shape;
// a pen at least half as thick as the shape covers it whole; a shape one
// pixel wide or high is a line, after which the pen stands at its end; a
// pen of no width or height draws nothing.
// Paint, erase, fill: the shape in the pen pattern, the background pattern
// or the given pattern, under the pen mode; a rectangle with right < left
// or bottom < top is nothing. On a printer a filled rectangle is first
// limited to the clip box.
// Invert: every pixel of the shape turned round.
//
// Ovals, round rectangles and arcs reach right and bottom through an extra
// unit (one device pixel on a printer); a port's exactShape flag, set by
// the caller, leaves it out of the next such call (and of a rectangle's
// paint, erase or fill) and is then cleared.
QXTOOLS_API void ML_FrameRect(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_PaintRect(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_EraseRect(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_InvertRect(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_FillRect(GrafPtr port, const Rect* rect, const Pattern* pattern);

QXTOOLS_API void ML_FrameOval(GrafPtr port, const Rect* rect);
// The outline in grey whatever the pen pattern: dotted for a 1 x 1 pen.
QXTOOLS_API void ML_FrameGrayOval(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_PaintOval(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_EraseOval(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_InvertOval(GrafPtr port, const Rect* rect);
QXTOOLS_API void ML_FillOval(GrafPtr port, const Rect* rect, const Pattern* pattern);

QXTOOLS_API void ML_FrameRoundRect(GrafPtr port, const Rect* rect, int16_t width, int16_t height);
QXTOOLS_API void ML_PaintRoundRect(GrafPtr port, const Rect* rect, int16_t width, int16_t height);
QXTOOLS_API void ML_EraseRoundRect(GrafPtr port, const Rect* rect, int16_t width, int16_t height);
QXTOOLS_API void ML_InvertRoundRect(GrafPtr port, const Rect* rect, int16_t width, int16_t height);
QXTOOLS_API void ML_FillRoundRect(GrafPtr port, const Rect* rect, int16_t width, int16_t height,
                                  const Pattern* pattern);

QXTOOLS_API void ML_FrameArc(GrafPtr port, const Rect* rect, int16_t start, int16_t arc);
QXTOOLS_API void ML_PaintArc(GrafPtr port, const Rect* rect, int16_t start, int16_t arc);
QXTOOLS_API void ML_EraseArc(GrafPtr port, const Rect* rect, int16_t start, int16_t arc);
QXTOOLS_API void ML_InvertArc(GrafPtr port, const Rect* rect, int16_t start, int16_t arc);
QXTOOLS_API void ML_FillArc(GrafPtr port, const Rect* rect, int16_t start, int16_t arc,
                            const Pattern* pattern);

// ---- Polygons ------------------------------------------------------------------
// A polygon record lies in a movable global block that the caller allocates
// and frees: size (16-bit, little-endian: 10 + 8 x the point count), the
// bounds (a Rect, not used for drawing), then the points, h then v, 32-bit
// each, in local coordinates. A size below 10 draws nothing; no more points
// are read than the block holds, whatever the size says.
enum : int { kPolygonHeaderBytes = 10, kPolygonPointBytes = 8 };
// The pen to the first point, then ML_LineTo each following point: the pen
// ends at the last point, and the outline is closed only when the last
// point repeats the first.
QXTOOLS_API void ML_FramePoly(GrafPtr port, HGLOBAL polygon);
QXTOOLS_API void ML_PaintPoly(GrafPtr port, HGLOBAL polygon);
QXTOOLS_API void ML_ErasePoly(GrafPtr port, HGLOBAL polygon);
QXTOOLS_API void ML_FillPoly(GrafPtr port, HGLOBAL polygon, const Pattern* pattern);
// Inverts the polygon's inside by the winding rule.
QXTOOLS_API void ML_InvertPoly(GrafPtr port, HGLOBAL polygon);

// ---- Rectangle operations ------------------------------------------------------
// 1 and the common part when both rectangles are well formed (right >= left,
// bottom >= top) and overlap; else 0 and all zeros (touching is not
// overlapping).
QXTOOLS_API Boolean SectRect(const Rect* a, const Rect* b, Rect* out);
// The smallest rectangle with both points as corners.
QXTOOLS_API void Pt2Rect(Point p1, Point p2, Rect* out);
// Whether left <= h < right and top <= v < bottom.
QXTOOLS_API Boolean PointInRect(Point point, const Rect* rect);
// Maps both corners of the rectangle from the source's coordinate space onto
// the destination's: x becomes destination.left + (destination width /
// source width) x (x - source.left), in floating point, rounded half away
// from zero; a source of no width gives destination.left (heights alike).
QXTOOLS_API void MapRect(Rect* rect, const Rect* source, const Rect* destination);

// ---- Regions -------------------------------------------------------------------
// A region is the platform's region, in the port's local coordinates; the
// caller owns it (NewRgn ... DisposeRgn). Targets may be either operand.
QXTOOLS_API HRGN NewRgn(void);  // empty
QXTOOLS_API void DisposeRgn(HRGN region);
QXTOOLS_API void CopyRgn(HRGN source, HRGN target);
// A null region is ignored.
QXTOOLS_API void SetEmptyRgn(HRGN region);
// The rectangle when left < right and top < bottom, else empty.
QXTOOLS_API void M_SetRectRgn(HRGN region, int16_t left, int16_t top, int16_t right,
                              int16_t bottom);
QXTOOLS_API void RectRgn(HRGN region, const Rect* rect);
QXTOOLS_API void M_OffsetRgn(HRGN region, int16_t dh, int16_t dv);
QXTOOLS_API void SectRgn(HRGN a, HRGN b, HRGN target);
QXTOOLS_API void UnionRgn(HRGN a, HRGN b, HRGN target);
QXTOOLS_API void DiffRgn(HRGN a, HRGN b, HRGN target);  // a minus b
QXTOOLS_API void XorRgn(HRGN a, HRGN b, HRGN target);
QXTOOLS_API Boolean PtInRgn(Point point, HRGN region);
// Whether any part of the rectangle lies in the region.
QXTOOLS_API Boolean RectInRgn(const Rect* rect, HRGN region);
QXTOOLS_API Boolean EmptyRgn(HRGN region);
// Nothing: regions are not recorded from drawing, and cannot be inset.
QXTOOLS_API void OpenRgn(void);
QXTOOLS_API void CloseRgn(HRGN region);
QXTOOLS_API void InsetRgn(HRGN region, int16_t dh, int16_t dv);

// Region drawing, under the pen mode: the frame is the pen width wide and
// the pen height high, inside the region, in the pen pattern; paint, erase
// and fill as the shapes.
QXTOOLS_API void ML_FrameRgn(GrafPtr port, HRGN region);
QXTOOLS_API void ML_PaintRgn(GrafPtr port, HRGN region);
QXTOOLS_API void ML_EraseRgn(GrafPtr port, HRGN region);
QXTOOLS_API void ML_InvertRgn(GrafPtr port, HRGN region);
QXTOOLS_API void ML_FillRgn(GrafPtr port, HRGN region, const Pattern* pattern);

// ---- Bit copies, scrolling and procedure records ----------------------------
// Copies the source rectangle of the bitmap onto the destination rectangle of
// the port, stretched, under a source transfer mode: 0 copy, 1 or (black
// source bits darken, white ones keep the destination), 2 exclusive-or,
// 3 clear (black source bits whiten), 4 to 7 the same with the source
// inverted; other modes copy. The bitmap must not be selected elsewhere. The
// third and last arguments are not used.
QXTOOLS_API void ML_CopyBits(GrafPtr port, HBITMAP bitmap, const void* unused, const Rect* source,
                             const Rect* destination, int16_t mode, HRGN unusedMask);
// The whole bitmap with its top-left corner at the rectangle's, under the
// raster operation. Window ports only; others draw nothing.
QXTOOLS_API void ML_DrawBitmap(GrafPtr port, HBITMAP bitmap, const Rect* rect, DWORD operation);
// Scrolls the pixels inside the rectangle of a window port by (dh, dv); the
// window's pending update area moves with them. `update` (may be null)
// receives the uncovered part within the clip and visible regions, in local
// coordinates, which is erased with the background pattern.
QXTOOLS_API void ML_ScrollRect(GrafPtr port, const Rect* rect, int16_t dh, int16_t dv, HRGN update);

// Fills the buffer from the hexadecimal digits of a length-prefixed string,
// two a byte, the first one high; case does not matter, any other character
// counts as 0, and an odd last digit gives a byte whose low half is 0. The
// buffer holds (length + 1) / 2 bytes.
QXTOOLS_API void StuffHex(void* buffer, ConstStr255Param hex);

// The procedure record a port points to (GrafPort::procs): the drawing calls
// never call its entries; the picture player calls the first (the colour and
// pattern hook) and the second (the picture data reader) where they are set.
struct DrawingProcs {
    void* entries[3];
};
// Both set every entry to null and return the record.
QXTOOLS_API DrawingProcs* SetStdProcs(DrawingProcs* procs);
QXTOOLS_API DrawingProcs* SetStdCProcs(DrawingProcs* procs);

// ---- Cursors -------------------------------------------------------------------
// Rectangles are the windows' screen rectangles; the mouse is where the
// cursor is now.
// Shows the cursor again (ML_FixCursor), then, when the thread has an active
// window: where `window` is the active window's top-level window and is not
// minimised, sets `cursor` when the mouse lies in `content`, or in the
// active window when that is not `window`; where `window` is another window
// or minimised, leaves the cursor alone while the mouse lies in the active
// window. Otherwise the arrow, when `window` exists and holds the mouse.
// 1 when a cursor was set, else 0.
QXTOOLS_API int16_t M_SetCursor(HCURSOR cursor, HWND window, HWND content);
// Hides the cursor while the user types: nothing when it is already hidden
// or the mouse lies outside the window; else the library's hide counter
// becomes 1 and, when a mouse is installed (SM_MOUSEPRESENT), the cursor is
// hidden. 1 when the counter was raised.
QXTOOLS_API int16_t ML_ObscureCursor(HWND window);
// Lowers the hide counter when it is not 0 and then, with a mouse
// installed, shows the cursor. 1 when the counter was lowered.
QXTOOLS_API int16_t ML_FixCursor(void);
