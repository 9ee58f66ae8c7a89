// qxdesk's drags: windows that take dragged flavors of the types they name
// through the toolbox's drag manager, and a drag of flavors from a window.
// The pad and the Picture window use them, and so does the drag tests'
// golden of a window after a picture was dropped on it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/drag.h"
#include "toolbox/window_records.h"

namespace qxdesk {

// What a window takes: the first of its types the drag offers, handed to
// `take` with the flavor's bytes. A window never takes a drag of its own.
struct DropTarget {
    std::vector<FlavorType> types;
    std::function<void(FlavorType, const std::string&)> take;
};

// The drag manager on (QXOLE loaded, OLE started); false when it cannot be.
bool StartDrags();
// Installs both handlers on the window (the target outlives them); noErr
// or the first handler's error.
OSErr AcceptDrops(WindowPtr window, DropTarget* target);
void RefuseDrops(WindowPtr window);
// Drags the flavors, in order, from the window, starting where the message
// being handled happened; TrackDrag's result (*copied as it gives it).
OSErr DragFlavors(WindowPtr window, const std::vector<std::pair<FlavorType, std::string>>& flavors,
                  Boolean* copied);
// A picture's PICT data drawn to fill the rectangle of the port.
void DrawPictData(GrafPtr port, const std::string& pict, const Rect& where);

}  // namespace qxdesk
