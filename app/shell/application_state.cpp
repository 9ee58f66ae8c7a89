// The process-wide values start-up sets.
#include "app/shell/application.h"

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
}
