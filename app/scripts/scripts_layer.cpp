// The scripts layer's answers to the layers below, from the running
// script's state.
#include "app/scripts/scripts_layer.h"

#include "app/scripts/script_state.h"
#include "app/support/script_services.h"

namespace {

class RunningScript final : public ScriptServices {
  public:
    bool ScriptRunning() override { return CurrentScript().running != 0; }
    bool ScriptPaused() override { return CurrentScript().paused != 0; }
    bool UserMayAbort() override { return CurrentScript().allowAbort != 0; }
    int16_t LastError() override { return CurrentScript().lastError; }
    void SetLastError(int16_t code) override { CurrentScript().lastError = code; }
};

RunningScript g_runningScript;

}  // namespace

void InstallScriptsLayer() {
    InstallScriptServices(&g_runningScript);
}
