/*
 * Keeps a list of the script keys passed to PerformScript, which runs nothing and returns 0.
 * PerformedScripts returns a reference to that same list, so ClearPerformedScripts also empties it
 * for callers still holding one.
 */
#include "app/scripts/script_runner.h"

#include "app/support/call_log.h"

void InitScriptRunner() {
    LogCall(__func__);
}
void DisposeScriptRunner() {
    LogCall(__func__);
}

namespace {
std::vector<std::string>& Performed() {
    static std::vector<std::string> performed;
    return performed;
}
}  // namespace

int16_t PerformScript(DocumentRecord*, const uint8_t* scriptKey) {
    Performed().emplace_back(reinterpret_cast<const char*>(scriptKey + 1), scriptKey[0]);
    return 0;
}

const std::vector<std::string>& PerformedScripts() {
    return Performed();
}

void ClearPerformedScripts() {
    Performed().clear();
}
