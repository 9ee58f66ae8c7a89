// Where the frame window opens: the setting "Window" of the preferences
// (left, top, width and height, single blanks between) fitted to the
// screen, else the system's default place, maximised for a normal start.
//
// Thread: any thread (no state).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

struct FramePlacement {
    int left, top, width, height;  // CW_USEDEFAULT each for the default place
    int showCommand;
};

// setting: the stored text (empty when none). Width and height are cut to
// the screen, then the left and top edges moved so that the frame ends on
// it; negative values are kept. Text that is not four numbers gives the
// default place with the show command unchanged.
FramePlacement PlaceFrame(std::string_view setting, int showCommand, int screenWidth,
                          int screenHeight);

// What the frame's placement writes to "Window" when the frame goes: nothing
// (nullopt) for an iconic frame, the empty text for a maximised one (the
// next start is maximised), else "left top width height" of its window
// rectangle.
std::optional<std::string> FramePlacementSetting(bool iconic, bool maximised, const RECT& window);
// Writes the frame window's placement to the preferences.
void SaveFramePlacement(HWND frame);
