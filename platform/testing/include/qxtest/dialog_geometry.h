// The rectangles a dialog's controls should have, computed apart from our
// code by platform/tests/controls/dialog_geometry.py from the template's
// script and the dialog's font as it reports itself.
#pragma once

#include <map>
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

// The width of "A".."Z" "a".."z" in the dialog's font and the font's
// character height, as the script takes them.
struct DialogFont {
    LONG extent;
    LONG height;
};
DialogFont MeasureDialogFont(HWND dialog);

// Runs `command` (the script with its template arguments) followed by the
// dialog's font; a failed run is a test failure.
ScriptDialog ScriptGeometry(HWND dialog, const std::string& command);

// The same for several templates of one script in one run: `command` names
// them joined by commas, all in `font`; the answer holds each by its name.
std::map<std::string, ScriptDialog> ScriptGeometries(const std::string& command, DialogFont font);

}  // namespace qxtest
