// The scripts layer's answers to the layers below, from the running
// script's state.
#include "app/scripts/scripts_layer.h"

#include <cstring>

#include "app/scripts/script_names.h"
#include "app/scripts/script_state.h"
#include "app/support/script_services.h"

namespace {

// Answers questions about the current script by reading CurrentScript() afresh on each call, so
// the object holds no state of its own and a single static instance is enough. InstallScriptsLayer
// registers that instance, and a change to the script state shows in the very next answer.
class RunningScript final : public ScriptServices {
  public:
    bool ScriptRunning() override { return CurrentScript().running != 0; }
    bool ScriptPaused() override { return CurrentScript().paused != 0; }
    bool UserMayAbort() override { return CurrentScript().allowAbort != 0; }
    int16_t LastError() override { return CurrentScript().lastError; }
    void SetLastError(int16_t code) override { CurrentScript().lastError = code; }
    // A step code still stored after the script has stopped reads as 0 here.
    int16_t StepCode() override { return CurrentScript().running ? CurrentScript().stepCode : 0; }
    uint32_t StepOptions() override { return CurrentStepOptions(); }
    void StepFileName(uint8_t* name) override {
        const auto& stored = CurrentScript().stepFileReference;
        // The first byte counts the bytes after it, so a stored length of 5 copies 6 bytes; name
        // needs room for up to 256.
        std::memcpy(name, stored.data(), size_t(stored[0]) + 1);
    }
    void ScriptName(DocumentRecord* document, const uint8_t* key, uint8_t* name) override {
        // A failed read gives an empty name, so the caller need not test for failure.
        if (!ReadScriptName(document, key, name)) name[0] = 0;
    }
};

RunningScript g_runningScript;

}  // namespace

void InstallScriptsLayer() {
    InstallScriptServices(&g_runningScript);
}
