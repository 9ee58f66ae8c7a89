// Drawing an editor into the current port: the bracket that sets and
// restores the clip, the background and frame, the lines with their runs,
// tabs, leaders and full justification, the redraw after a change, and the
// control procedure's report. Every entry does nothing while edit-draw is
// off or there is no current port.
#pragma once

#include <cstdint>

#include "text/editor_record.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// Whether the editor draws now: edit-draw on and a current port.
bool Draws(const Editor& editor);
GrafPtr PortOf(const Editor& editor);

// The area drawing is confined to, in port coordinates: the view, or for
// an angle that is not a multiple of 3600 the bounds as the port sees
// them; one pixel inside the bounds with the frame touching.
LongRect DrawingArea(const Editor& editor);
// Whether the editor draws turned (an angle not a multiple of 3600).
bool Turned(const Editor& editor);
// A rectangle of the editor's own frame as the port sees it (turned about
// the bounds for 900, 1800 and 2700).
LongRect OnPort(const Editor& editor, const LongRect& rect);
// A point on the port (a click, the mouse, a drag) in the editor's own
// frame: OnPort undone.
LongPoint InFrame(const Editor& editor, LongPoint point);

// The drawing bracket: the outermost level saves the port's clip and sets
// it to the drawing area (within the saved clip at angle 0); leaving that
// level restores it. Inner levels do nothing.
class DrawBracket {
  public:
    explicit DrawBracket(Editor& editor);
    ~DrawBracket();
    DrawBracket(const DrawBracket&) = delete;
    DrawBracket& operator=(const DrawBracket&) = delete;

  private:
    Editor& e_;
    GrafPtr port_;
};

// Erases the rectangle (port coordinates) with the editor's background, a
// custom pattern aligned to the destination.
void EraseBackground(Editor& editor, const LongRect& area);
// Frames the bounds (erased first unless told not to; after growth only the
// added strips) and clears the growth flags.
void DrawFrame(Editor& editor, bool erase);
// Draws the lines that meet the rectangle (the editor's frame, port
// coordinates at angle 0) without erasing; then resets the port.
void DrawLinesIn(Editor& editor, const LongRect& area);
// Everything in the view: caret or highlight off, background, frame, the
// lines, caret or highlight on; then the control procedure (code 2).
void DrawAll(Editor& editor);
// After a layout: the changed lines, or only from the first changed
// offset when the line allows it; the frame after growth.
void RedrawChanged(Editor& editor);

// The control procedure's report: code 1 set-up, 2 drawn or activated,
// 3 a click outside the view, 4 scrolled. Only with scroll reports on,
// edit-draw on and a procedure set.
void ReportToControl(Editor& editor, int16_t code, Point point = 0);
// Range and position as the control procedure gets them.
struct ControlValues {
    int32_t range;
    int32_t position;
};
ControlValues ControlValuesOf(const Editor& editor);

}  // namespace text

#pragma GCC visibility pop
