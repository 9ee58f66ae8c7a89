// The layout operations the Edit and Select menus reach: arranging the
// selected objects, the Merge Field dialog, a click handled as in Layout
// mode, the window's view options. Least forms until the Layout-mode tools
// are built: each is named in the call log with its arguments; a view
// option is set on the window.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

struct DocumentRecord;

// Arrange codes of the selected objects (38: Duplicate).
constexpr int16_t kArrangeDuplicate = 38;
void ArrangeLayoutObjects(DocumentRecord* window, int16_t code, bool redraw);
// The Merge Field dialog: true with the chosen field's merge reference in
// text (length-prefixed); false when cancelled (so far always).
bool MergeFieldDialog(DocumentRecord* window, uint8_t* text);
// A click at the point (layout units) handled as the pointer's in Layout
// mode: the object there is selected (with shift added or taken away),
// none deselects all; the point is remembered as the last layout click.
void LayoutModeClick(DocumentRecord* window, Point where, bool shift);
Point LastLayoutClick();
// View options of the window's layout settings: 9 view as list, 12 text
// ruler; toggled, or set to value.
constexpr int16_t kViewAsListOption = 9, kTextRulerOption = 12;
void SetViewOption(DocumentRecord* window, int16_t option, bool toggle, bool value);
