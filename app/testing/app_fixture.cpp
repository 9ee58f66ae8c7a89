#include "app_fixture.h"

#include <cstring>

#include "app/files/open_notices.h"
#include "app/shell/engine_start.h"
#include "app/shell/test_reset.h"
#include "app/slots/slots.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/process_scrap.h"
#include "app/support/progress.h"
#include "app/support/scrap_calls.h"
#include "app/support/toolbox_context.h"
#include "dialog_user.h"
#include "engine/block_cache.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "list_user.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/input.h"
#include "win/modules.h"

namespace apptest {

int16_t ScriptedResponder::Answer(const shell::AlertRequest& alert) {
    shown_.push_back(alert);
    if (expected_.empty() || expected_.front().id != alert.id) {
        if (answerUnexpected_) return alert.defaultButton;
        ADD_FAILURE() << "unexpected alert " << alert.id << ": " << alert.text;
        return alert.defaultButton;
    }
    const int16_t button = expected_.front().button;
    expected_.pop_front();
    for (int16_t hidden : alert.hiddenButtons)
        if (hidden == button)
            ADD_FAILURE() << "alert " << alert.id << ": button " << button << " is hidden";
    return button;
}

int16_t ScriptedResponder::ItemHit(shell::Dialog& dialog) {
    if (dialogs_.empty() || dialogs_.front().id != dialog.id) {
        ADD_FAILURE() << "unscripted dialog " << dialog.id;
        return dialog.cancelItem;
    }
    const ExpectedDialog e = dialogs_.front();
    dialogs_.pop_front();
    for (const DialogAction& a : e.actions) {
        shell::DialogItem* item = dialog.Item(a.item);
        if (!item || !item->visible || !item->enabled) {
            ADD_FAILURE() << "dialog " << dialog.id << ": item " << a.item << " cannot be used";
            continue;
        }
        if (a.popup) {
            // A bound menu offers only its enabled items.
            MenuHandle menu = item->popupMenu;
            if (menu && (a.popup > CountMItems(menu) || !ItemEnabled(menu, a.popup)))
                ADD_FAILURE() << "dialog " << dialog.id << ": pop-up " << a.item << " has no item "
                              << a.popup << " to choose";
            item->value = a.popup;
        } else {
            item->text = a.text;
            item->modified = true;
        }
    }
    const shell::Dialog now = shell::ReadDialogView(dialog.window);
    const shell::DialogItem* hit = now.Item(e.itemHit);
    if (!hit || !hit->visible || !hit->enabled)
        ADD_FAILURE() << "dialog " << dialog.id << ": item " << e.itemHit << " cannot be hit";
    return e.itemHit;
}

namespace {

// The file's Windows path: its folder and its name in the ANSI set.
std::string PathOf(const FileSpec& file) {
    uint8_t name[256];
    std::memcpy(name, FileSpecName(&file), size_t(FileSpecName(&file)[0]) + 1);
    MapText(name + 1, name[0], kMapMacToWin, 0);
    return std::string(FileSpecFolder(&file)) +
           std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The user replaces the name field's text (it has the focus) and presses
// Enter.
void TypeIntoNameField(HWND dialog, const std::string& text) {
    plat::PressKey(VK_END);
    for (int n = GetWindowTextLengthA(GetDlgItem(dialog, edt1)); n > 0; --n)
        plat::PressKey(VK_BACK);
    plat::Type(text);
    plat::PressKey(VK_RETURN);
}

}  // namespace

bool ScriptedResponder::ActOn(const plat::IdleState& state) {
    if (!state.active) return false;
    if (state.detail == "common file dialog") {
        // A dialog of the shell's wrappers is recorded with its request.
        if (ShownFileRequest()) {
            shell::FileRequest request = *ShownFileRequest();
            request.parent = GetWindow(state.active, GW_OWNER);
            fileRequests_.push_back(request);
        }
        std::optional<FileSpec> file;
        if (files_.empty()) {
            ADD_FAILURE() << "unscripted file dialog \"" << state.title << "\"";
        } else {
            file = files_.front();
            files_.pop_front();
        }
        if (file)
            TypeIntoNameField(state.active, PathOf(*file));
        else
            plat::PressKey(VK_ESCAPE);
        return true;
    }
    if (boxes_.empty() || state.detail.find(boxes_.front().text) == std::string::npos) return false;
    plat::PressKey(boxes_.front().key);
    boxes_.pop_front();
    return true;
}

void ScriptedResponder::ProgressDisplayed(HWND dialog) {
    ++updates_;
    char text[256] = "";
    if (HWND first = GetDlgItem(dialog, 1)) GetWindowTextA(first, text, sizeof text);
    std::string line = text;
    MapText(reinterpret_cast<unsigned char*>(line.data()), int32_t(line.size()), kMapWinToMac, 0);
    if (progressLines_.empty() || progressLines_.back() != line) progressLines_.push_back(line);
    if (updateMillis_) plat::AdvanceClock(updateMillis_);
    const bool atLine = !stopLine_.empty() && line == stopLine_;
    if (updates_ != stopAt_ && !atLine) return;
    stopLine_.clear();
    HWND button = GetDlgItem(dialog, DialogCancelItem(dialog));
    if (!button || !IsWindowVisible(button)) {
        ADD_FAILURE() << "the progress dialog has no Stop or Cancel button to click";
        return;
    }
    RECT r;
    GetWindowRect(button, &r);
    plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The click takes the user a moment: the operation's next update polls.
    plat::AdvanceClock(200);
}

void ScriptedResponder::VerifyDone() {
    for (const Expected& e : expected_) ADD_FAILURE() << "alert " << e.id << " was not shown";
    expected_.clear();
    for (const ExpectedDialog& e : dialogs_) ADD_FAILURE() << "dialog " << e.id << " was not shown";
    dialogs_.clear();
    if (!files_.empty()) ADD_FAILURE() << files_.size() << " file dialogs were not shown";
    files_.clear();
    for (const ExpectedBox& b : boxes_)
        ADD_FAILURE() << "message box \"" << b.text << "\" was not shown";
    boxes_.clear();
}

// The hidden window that owns the clipboard for the process's scrap until
// the shell's frame window does: delayed rendering needs an owner.
static LRESULT CALLBACK ScrapOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ProcessScrapMessage(message, wParam, lParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The owner of the running test (one test at a time per process).
static HWND g_scrapOwner = nullptr;

static HWND MakeScrapOwner() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ScrapOwnerProc;
    wc.lpszClassName = "QxScrapOwner";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "QxScrapOwner", "", WS_POPUP, 0, 0, 120, 40, nullptr, nullptr,
                           nullptr, nullptr);
}

[[noreturn]] static void ThrowFatalExit() {
    throw FatalExitEvent{};
}

void AppTest::SetUp() {
    Sandbox::SetUp();
    static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    ASSERT_NE(resources, nullptr);
    ASSERT_TRUE(SetQXToolsResourceInstance(resources));
    // The maker's settings folder inside the machine: what the toolbox keeps
    // there (the font preview file) never lands in the program's folder,
    // which test processes share.
    CreateDirectoryA("C:\\Orlesk", nullptr);
    ML_WriteOrleskProfileString("Orlesk", "Orlesk Directory", "C:\\Orlesk");
    static const int32_t zone = MemInitZone();
    (void)zone;
    ResetRecordsLayerForTest();
    // A notice held for its time lets the test clock move on.
    SetOpenNoticeWaitStepForTest([] { plat::AdvanceClock(50); });  // three ticks
    ResourceInstance = resources;
    shell::SetResponder(&responder);
    InitCommonControls();
    ASSERT_TRUE(InitDialogClasses());
    // What waits for the user: the platform's own windows (file dialogs,
    // message boxes) through the responder's scripts, the real dialogs of
    // the manager through their user.
    plat::SetIdleHook(
        [this](const plat::IdleState& state) {
            return MoveHand() || responder.ActOn(state) || AnswerCurrentDialog(state);
        },
        [](const std::string& description) { ADD_FAILURE() << description; });
    SetFatalExitHookForTest(ThrowFatalExit);
    StartEngine();
    ASSERT_EQ(SlotState().lastEngineError, 0);
    g_scrapOwner = MakeScrapOwner();
    ASSERT_NE(g_scrapOwner, nullptr);
    ASSERT_EQ(InitScrap(g_scrapOwner, nullptr), noErr);
}

void AppTest::TearDown() {
    // The owner's going renders what still waits, through the record.
    if (g_scrapOwner) DestroyWindow(g_scrapOwner);
    g_scrapOwner = nullptr;
    StopScrap();
    ShutdownEngine();
    responder.VerifyDone();
    plat::SetIdleHook({});
    CloseDialogsForTest();
    DisposeDialogClasses();
    shell::SetResponder(nullptr);
    SetFatalExitHookForTest(nullptr);
    ResetRecordsLayerForTest();
    Sandbox::TearDown();
}

FileSpec AppTest::Spec(const std::string& name) const {
    FileSpec s{};
    s.bytes[0] = uint8_t(name.size());
    std::memcpy(s.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&s, kFileSpecLocal);
    SetFileSpecFolder(&s, "C:\\");
    return s;
}

}  // namespace apptest
