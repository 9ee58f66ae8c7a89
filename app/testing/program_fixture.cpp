/*
 * Runs the whole program inside a test process. SetUp prepares the sandbox, settings folder and
 * responder; a test may then call MakeDatabases, which starts and stops the engine by itself,
 * before Run enters AppMain. While AppMain waits, control comes back through the idle hook, which
 * answers for the user and finally chooses exit. TearDown also clears what a failed start left
 * behind.
 */
#include "program_fixture.h"

#include <memory>

#include "app/exchange/speller_binding.h"
#include "app/files/documents.h"
#include "app/shell/application.h"
#include "app/shell/engine_start.h"
#include "app/shell/test_reset.h"
#include "app/support/call_log.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "dialog_user.h"
#include "list_user.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "toolbox/memory.h"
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
    // The hook captures this fixture, so it is removed before anything else is taken down.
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

void ProgramTest::MakeDatabases(const std::vector<std::string>& paths) {
    ASSERT_TRUE(LoadResourceLibrary());
    ASSERT_EQ(MemInitZone(), 0);
    StartEngine();
    ASSERT_EQ(SlotState().lastEngineError, 0);
    for (const std::string& path : paths) {
        FileSpec database{};
        MakeFileSpec(path.c_str(), &database);
        loopbacktest::CreateDatabase(database);
    }
    // Undone in reverse order of the start, so that AppMain can make its own library, zone and
    // engine afterwards.
    ShutdownEngine();
    MemFreeZone();
    UnloadResourceLibrary();
}

int ProgramTest::Run(const std::vector<std::string>& arguments, int showCommand) {
    std::vector<std::string> words{"qxpro40"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of words, which must stay unchanged until AppMain
    // returns.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    plat::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    // Shared because the hook outlives this call: it stays installed until TearDown or the next
    // Run.
    auto exitChosen = std::make_shared<bool>(false);
    plat::SetIdleHook(
        [this, exitChosen](const plat::IdleState& state) {
            // The first to act ends the round, so the test's user comes before the scripted
            // answers.
            if (MoveHand() || (user && user(state))) return true;
            // Alerts and dialogs of the manager: the test's user.
            if (AnswerCurrentDialog(state)) return true;
            const bool frameWaits = FrameWindow && state.openMenu.empty() &&
                                    (!state.active || state.active == FrameWindow);
            // Exit is posted once per run: the first round with only the frame waiting posts it,
            // and a second such round returns false instead of posting again.
            if (*exitChosen || !frameWaits) return false;
            *exitChosen = true;
            PostMessageA(FrameWindow, WM_COMMAND, kFileExitCommand, 0);
            return true;
        },
        [this](const std::string& description) { waited.push_back(description); });
    return AppMain(GetModuleHandleA(nullptr), showCommand);
}

}  // namespace apptest
