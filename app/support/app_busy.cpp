// The program's modal state, read from the dialog manager's state.
#include "app/support/app_busy.h"

#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/script_services.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "win/windows.h"

namespace {

bool g_busy = false;

bool ScriptRunningOrPaused() {
    // The service may not be installed, so this is tested before Scripts() is called.
    if (!InstalledServices<ScriptServices>::Installed()) return false;
    ScriptServices& script = Scripts();
    return script.ScriptRunning() || script.ScriptPaused();
}

}  // namespace

void SetAppBusy(bool busy) {
    g_busy = busy;
}

bool IsAppBusy() {
    const dialogs::DialogState& s = dialogs::State();
    return g_busy || s.modalNesting > 0 || s.current || InFileDialog || s.modelessHook ||
           ScriptRunningOrPaused();
}

// Narrower than IsAppBusy: the busy flag, the modal nesting count and a running script do not
// count here.
bool IsModalWindowUp() {
    const dialogs::DialogState& s = dialogs::State();
    return s.current || s.modelessHook || InFileDialog;
}

void SetModelessDialogHook(HWND dialog) {
    dialogs::State().modelessHook = dialog;
}

HWND GetModelessDialogHook() {
    return dialogs::State().modelessHook;
}

// An open dialog's own id serves when no help context is on the stack, or for a file dialog not
// owned by the frame; otherwise the stack's top wins. A dialog with id 0 uses the top only if the
// frame owns it.
bool GetDialogHelpContext(int32_t* context) {
    const DialogPtr dialog = dialogs::State().current;
    const int32_t top = HelpContextDepth() > 0 ? CurrentHelpContext() : 0;
    int32_t value = top;
    if (dialog) {
        const int32_t id = DialogTemplateId(dialog);
        const bool ownedByFrame = FrameWindow && GetWindow(dialog, GW_OWNER) == FrameWindow;
        if (id == 0)
            value = ownedByFrame ? top : 0;
        else if (top == 0)
            value = id;
        else
            value = InFileDialog && !ownedByFrame ? id : top;
    }
    // On false *context is left untouched. Otherwise the low 16 bits are kept and the high ones
    // set: 300 (0x012C) becomes 0xFFFF012C.
    if (value == 0) return false;
    *context = int32_t(0xFFFF0000u | uint32_t(uint16_t(value)));
    return true;
}
