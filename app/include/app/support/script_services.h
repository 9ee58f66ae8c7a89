// What the alerts ask of the running script: whether one runs, whether it
// lets the user cancel it, its current step, and its last error, which an error reported
// while it runs becomes. The scripts layer answers (its state is
// scripts/script_state.h); it installs its answers at start-up.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"
#include "toolbox/file_spec.h"
#include "toolbox/types.h"

struct DocumentRecord;

class ScriptServices {
  public:
    virtual ~ScriptServices() = default;

    virtual bool ScriptRunning() = 0;
    // A script paused (waiting for the user to go on).
    virtual bool ScriptPaused() = 0;
    // The running script lets the user cancel it.
    virtual bool UserMayAbort() = 0;
    // The running script's last error (0: none).
    virtual int16_t LastError() = 0;
    virtual void SetLastError(int16_t code) = 0;
    // The running step's code and option word (0 outside scripts), and
    // the name of the file stored with it (length-prefixed; empty: none).
    virtual int16_t StepCode() { return 0; }
    virtual uint32_t StepOptions() { return 0; }
    virtual void StepFileName(uint8_t* name) { name[0] = 0; }
    // The running step's own file and format (an import step that names
    // its file, step option 0x08): false when it names none. Clearing the
    // option makes the step ask for its file.
    virtual bool StepFile(FileSpec*, OSType*) { return false; }
    virtual void ClearStepOptions(uint32_t) {}
    // The name of the document's script with the key (name: 256 bytes,
    // empty when there is none).
    virtual void ScriptName(DocumentRecord* document, const uint8_t* key, uint8_t* name) {
        (void)document, (void)key;
        name[0] = 0;
    }
};

// The installed services; Install gives back the ones it replaces.
inline ScriptServices& Scripts() {
    return InstalledServices<ScriptServices>::Get();
}
inline ScriptServices* InstallScriptServices(ScriptServices* services) {
    return InstalledServices<ScriptServices>::Install(services);
}
