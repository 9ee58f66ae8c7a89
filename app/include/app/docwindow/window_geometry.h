// A document window's furniture and view: the two scroll bars and the
// grow box, the content rectangle beside the status area, the scroll
// ranges of the mode's content, scrolling by bar, key, thumb, wheel and
// program, the zoom, and showing or hiding the status area.
//
// Scroll values and maxima are 32-bit pixels; only the vertical bar's
// 16-bit thumb goes through its big-value property. A window without bars
// (headless) keeps the same values in its record.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "app/files/document_record.h"
#include "win/types.h"

// Control ids of the bars; the grow box's class.
inline constexpr int kHorizontalBarId = 1, kVerticalBarId = 2;
inline constexpr char kGrowBoxClass[] = "QXPRO3GROW";
// Pixels a line arrow scrolls.
inline constexpr int32_t kScrollLine = 24;

// The bars (the vertical one with its big-value property) and the grow box
// made; both bars shown; the pointer tool; every zoom field at 100.
void CreateWindowControls(DocumentRecord* document);
// The controls destroyed, the vertical bar's property removed first.
void DisposeWindowControls(DocumentRecord* document);
// The content rectangle from the port, the status area and the bars.
void ComputeContentRect(DocumentRecord* document);
// Places the bars and the grow box, recomputes the content and the ranges;
// invalidates the content when forced, in Browse and Find list view, or
// when a value was pulled back into a smaller range.
void LayoutWindowControls(DocumentRecord* document, bool force);
// New maxima from the mode's content and area; the given values (else the
// current ones) clamped into them. ResetScrollBars: 0 and 0.
void UpdateScrollBars(DocumentRecord* document, std::optional<int32_t> h, std::optional<int32_t> v);
void ResetScrollBars(DocumentRecord* document);
// A bar's page: the width or height of the mode's scrolled area.
int32_t ScrollPageSize(DocumentRecord* document, uint8_t bar);
// Scrolls by the deltas (clamped); the content's pixels move, only what is
// exposed is repainted; a vertical jump moves at most one port height of
// pixels. Nothing for 0 and 0.
void ScrollDocumentBy(DocumentRecord* document, int32_t dh, int32_t dv);
// The thumb let go at a bar position (vertical: through the big value).
void TrackScrollThumb(DocumentRecord* document, uint8_t bar, int16_t position);
// Scrolls so that a rectangle (pixels of the scrolled content) is in view;
// nothing when it already is (partly: when it meets the view at all).
void ScrollRectIntoView(DocumentRecord* document, const Rect& rect, bool partly);
// Deactivated windows disable the bars and the grow box; an active one
// enables a bar unless its maximum and value are both 0.
void EnableWindowControls(DocumentRecord* document, bool active);
// The wheel: notches completed (the remainder is kept per window); with
// zoom each zooms in (away) or out; else in Browse form view each steps a
// record (toward the user: forward), otherwise scrolls a line.
void DocumentMouseWheel(DocumentRecord* document, int32_t delta, bool zoom);

// The largest zoom on this screen under the large-screen preference.
int16_t LargestZoomHere();
// Applies a zoom (capped at the largest): outside Layout the top left
// stays; in Layout the centre (or the last tool click) stays in the middle.
void ApplyZoom(DocumentRecord* document, int16_t percent);
// -1 zooms in, -2 zooms out (as the buttons); another value commits the
// field being edited and, when it differs, becomes the zoom and the
// previous zoom. False when nothing changed (at a limit, locked, or the
// commit was refused).
bool SetZoomLevel(DocumentRecord* document, int16_t percent);
// The zoom box: at 100 back to the previous zoom, else the zoom becomes
// the previous one and the window goes to 100.
bool ToggleZoomBox(DocumentRecord* document);
// Shows or hides the status area (toggle: the other state), shifting the
// content by the area's width, or repainting all when hiding near the
// right end of the horizontal range. False when unchanged or locked out.
bool SetStatusAreaShown(DocumentRecord* document, bool toggle, bool show);
bool StatusAreaShown(const DocumentRecord* document);
// Browse or Find showing records as a list.
bool InListView(const DocumentRecord* document);
// Resizing: the old bottom strip and grow-box corner erased when the window
// grew taller, the new corner when it became shorter.
void InvalidateResizedEdges(DocumentRecord* document, int16_t newHeight);

// The last tool click in Layout (layout units), the centre zoom keeps;
// none: (0, 0).
void SetLayoutClickPoint(std::optional<Point> at);

// Commits the field being edited in the window; false when refused.
bool CommitEditedField(DocumentRecord* document);
