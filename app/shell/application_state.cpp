// The process-wide values start-up sets.
#include "app/shell/application.h"
#include "app/shell/online_help.h"
#include "app/shell/shell_services.h"

// Keeps the process-wide flags and shell state in function-local statics, made at first use; the
// test reset assigns into the same objects, so references stay valid.
ApplicationFlagsRecord& ApplicationFlags() {
    static ApplicationFlagsRecord flags;
    return flags;
}

ShellState& Shell() {
    static ShellState state;
    return state;
}

void ResetShellStateForTest() {
    ApplicationFlags() = ApplicationFlagsRecord{};
    Shell() = ShellState{};
    ScreenState() = ScreenStateRecord{};
    ResetHelpForTest();
}
