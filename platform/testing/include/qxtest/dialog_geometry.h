// The rectangles a dialog's controls should have, computed apart from our
// code by platform/tests/controls/dialog_geometry.py from the template's
// script and the dialog's font as it reports itself.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace qxtest {

struct ScriptControl {
    int id;
    RECT rect;
    // A static that takes its picture's size ("icon", "picture"), else
    // "control".
    std::string kind;
};

struct ScriptDialog {
    SIZE client{};
    std::vector<ScriptControl> controls;
};

// Runs `command` (the script with its template arguments) followed by the
// width of "A".."Z" "a".."z" in the dialog's font and the font's character
// height; a failed run is a test failure.
ScriptDialog ScriptGeometry(HWND dialog, const std::string& command);

}  // namespace qxtest
