// qxt_show_dialog CAPTURE.png TEMPLATE [TEXT0]: one dialog of the resource
// library, made by the dialog manager with ^0 set to TEXT0, shown through
// the display and waited on by ModalDialog until an item is hit, for the
// tests that watch a waiting dialog as a real process. Standard output:
// "settled" once the screen captured in CAPTURE.png has stood still, then
// "hit N" for the item that ended the wait. Exit code 1 when the resource
// library or the dialog cannot be had.
//
// TEMPLATE "alert:ID:ICON" runs the alert (RunAlert) instead and adds
// "beeps N", the beeps it gave; "problem:CODE" shows the database-file
// problem alert for the disk problem CODE with TEXT0 as the file's name:
// "continued" when Continue answers it, while Exit ends the process the
// way the program ends (exit code 255).
//
// TEMPLATE "progress:SECONDS" shows the Recover progress display (dialog
// 540, a range of unknown length) and calls UpdateProgress without pause
// for SECONDS of the machine's clock, as an operation that waits with
// nothing to do: "polling" when the calls begin, then "polls N" (the real
// polls) and "updates N" (the display's updates).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/layer_services.h"
#include "app/support/alerts.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/pascal_strings.h"
#include "app/support/progress.h"
#include "app/support/resource_access.h"
#include "app/support/responder.h"
#include "plat/display.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "toolbox/memory.h"
#include "win/commctrl.h"
#include "win/messages.h"

namespace {

std::string g_capture;
plat::Image g_shown;
int g_unchanged = 0;
// Captures in a row that must equal the one before it: the dialog is drawn.
constexpr int kStillCaptures = 3;

// Captures the screen each tick until it stands still, then stops: the
// waiting dialog is left with no timer of this program's own.
void CALLBACK CaptureTick(HWND, UINT, UINT_PTR id, DWORD) {
    auto image = plat::CaptureScreen();
    if (!image) return;
    if (*image == g_shown) {
        if (++g_unchanged < kStillCaptures) return;
        KillTimer(nullptr, id);
        const std::string temporary = g_capture + ".part.png";
        if (image->WritePng(temporary) && std::rename(temporary.c_str(), g_capture.c_str()) == 0)
            std::printf("settled\n");
        std::fflush(stdout);
        return;
    }
    g_shown = *image;
    g_unchanged = 0;
}

// Counts the progress display's updates; alerts take their default button.
class CountingResponder final : public shell::Responder {
  public:
    int16_t Answer(const shell::AlertRequest& alert) override { return alert.defaultButton; }
    void ProgressDisplayed(HWND) override { ++updates; }
    unsigned updates = 0;
};

constexpr int16_t kRecoverProgress = 540;

int RunProgress(double seconds) {
    CountingResponder counting;
    shell::SetResponder(&counting);
    ProgressRef progress = nullptr;
    StartProgress(&progress, 1, kRecoverProgress, 0, 0);
    if (!GetProgressDialog(progress)) return 1;
    const uint32_t polls = ProgressPollsForTest();
    const unsigned updates = counting.updates;
    std::printf("polling\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int32_t value = 0;
    while (std::chrono::steady_clock::now() < end) UpdateProgress(progress, ++value);
    std::printf("polls %u\nupdates %u\n", ProgressPollsForTest() - polls,
                counting.updates - updates);
    EndProgress(&progress);
    shell::SetResponder(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qxt_show_dialog CAPTURE.png TEMPLATE [TEXT0]\n");
        return 2;
    }
    g_capture = argv[1];
    const std::string what = argv[2];
    if (!LoadResourceLibrary() || MemInitZone() != 0) return 1;
    plat::StartDisplay("Quindoral Pro");
    InitCommonControls();
    if (!InitDialogClasses()) return 1;
    if (argc > 3) {
        uint8_t text[256];
        PStrCopyZ(argv[3], text);
        ParamText(text, nullptr, nullptr, nullptr);
    }
    SetTimer(nullptr, 0, 100, CaptureTick);
    if (what.rfind("alert:", 0) == 0) {
        const auto id = static_cast<int16_t>(std::atoi(what.c_str() + 6));
        const auto icon = static_cast<int16_t>(std::atoi(what.c_str() + what.rfind(':') + 1));
        const unsigned beeps = plat::MessageBeepCount();
        std::printf("hit %d\n", RunAlert(id, icon));
        std::printf("beeps %u\n", plat::MessageBeepCount() - beeps);
        return 0;
    }
    if (what.rfind("problem:", 0) == 0) {
        InstallLayerServices();
        uint8_t name[256];
        PStrCopyZ(argc > 3 ? argv[3] : "", name);
        ShowFileProblemAlert(static_cast<int16_t>(std::atoi(what.c_str() + 8)), name);
        std::printf("continued\n");
        return 0;
    }
    if (what.rfind("progress:", 0) == 0) return RunProgress(std::atof(what.c_str() + 9));
    DialogPtr dialog = OpenDialogShown(static_cast<int16_t>(std::atoi(what.c_str())), 0);
    if (!dialog) return 1;
    int16_t hit = 0;
    while (hit == 0) ModalDialog(dialog, &hit);
    std::printf("hit %d\n", hit);
    DisposeDialog(&dialog);
    DisposeDialogClasses();
    MemFreeZone();
    UnloadResourceLibrary();
    return 0;
}
