// The scripts subsystem's part of the Script menu and the mode commands.
#include "app/scripts/script_commands.h"

#include <vector>

#include "app/scripts/script_names.h"
#include "app/scripts/script_state.h"
#include "app/support/call_log.h"

// Only the flag is set; the script still counts as running, and ResumeScript clears the flag
// again.
void PauseScript() {
    ScriptState& script = CurrentScript();
    if (!script.running) return;
    script.paused = 1;
    LogCall("PauseScript");
}

void EndScriptLoop() {
    ScriptState& script = CurrentScript();
    if (!script.running) return;
    script.loopEnding = 1;
    LogCall("EndScriptLoop");
}

// The call is logged even when LoadStepFindRequests then finds no running script or no stored
// level and does nothing.
void RestoreStepFindRequests(DocumentRecord* window) {
    LogCall("RestoreStepFindRequests");
    LoadStepFindRequests(window);
}

bool DefineScriptsDialog(DocumentRecord*, std::array<uint8_t, 8>* scriptKey) {
    LogCall("DefineScriptsDialog");
    (*scriptKey)[0] = 0;
    return false;
}

// The item kFirstScriptItem gives index 0, and the check against it keeps the subtraction from
// going negative. On false the key is left untouched.
bool GetScriptByMenuIndex(DocumentRecord* window, int16_t item, std::array<uint8_t, 8>* scriptKey) {
    if (!window || item < kFirstScriptItem) return false;
    const std::vector<ScriptListEntry> scripts = ListScripts(window);
    const size_t index = size_t(item - kFirstScriptItem);
    if (index >= scripts.size()) return false;
    *scriptKey = scripts[index].key;
    return true;
}
