#include "program_fixture.h"

#include <memory>

#include "app/exchange/speller_binding.h"
#include "app/shell/application.h"
#include "app/shell/test_reset.h"
#include "app/support/call_log.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "plat/control.h"
#include "toolbox/settings.h"

namespace apptest {

namespace {
constexpr UINT kFileExitCommand = 0x0210;
}

void ProgramTest::SetUp() {
    Sandbox::SetUp();
    // The maker's settings folder inside the machine.
    CreateDirectoryA("C:\\Orlesk", nullptr);
    ML_WriteOrleskProfileString("Orlesk", "Orlesk Directory", "C:\\Orlesk");
    ClearCallLog();
    ResetShellStateForTest();
    shell::SetResponder(&responder);
}

void ProgramTest::TearDown() {
    plat::SetIdleHook({});
    // A start that failed after the frame was made leaves it (the process
    // would end); its class cannot go while it stands.
    if (FrameWindow && IsWindow(FrameWindow)) DestroyWindow(FrameWindow);
    FrameWindow = MdiClientWindow = nullptr;
    for (const char* name :
         {kFrameClassName, kDocumentClassName, kPaletteClassName, kPopupListClassName})
        UnregisterClassA(name, GetModuleHandleA(nullptr));
    // What a failed start leaves, the process would let go by ending.
    UnloadSpeller();
    UnloadResourceLibrary();
    responder.VerifyDone();
    shell::SetResponder(nullptr);
    ClearCallLog();
    ResetShellStateForTest();
    ResetRecordsLayerForTest();
    Sandbox::TearDown();
}

int ProgramTest::Run(const std::vector<std::string>& arguments, int showCommand) {
    std::vector<std::string> words{"qxpro40"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    plat::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    auto exitChosen = std::make_shared<bool>(false);
    plat::SetIdleHook(
        [this, exitChosen](const plat::IdleState& state) {
            if (user && user(state)) return true;
            const bool frameWaits = FrameWindow && state.openMenu.empty() &&
                                    (!state.active || state.active == FrameWindow);
            if (*exitChosen || !frameWaits) return false;
            *exitChosen = true;
            PostMessageA(FrameWindow, WM_COMMAND, kFileExitCommand, 0);
            return true;
        },
        [this](const std::string& description) { waited.push_back(description); });
    return AppMain(GetModuleHandleA(nullptr), showCommand);
}

}  // namespace apptest
