// qxdesk [--script FILE] [--log FILE] [--capture FILE.png] [--print-texts] [--pict FILE]
// A frame with a menu bar and MDI children that draw shapes, text in every face,
// bitmaps and lines through a toolbox port, and a pad that takes typed text; the File menu opens a
// dialog of every control, the Open dialog and a message box, records a sound in the
// toolbox's recording dialog and plays it back, and opens the toolbox's standard file dialog (in
// both looks) and its about box; the toolbox's splash screen shows while the desk starts. Shown by
// the display named by $QX_DISPLAY (headless otherwise); --script runs headless.
// --log writes the input and commands a test checks; --capture keeps the screen's image up to date
// in a PNG file (for comparing with the desktop's); --print-texts prints every window's text on
// exit (the controls dialog's as it ended); --pict adds the Picture window, which draws the PICT,
// JPEG or GIF file at the size of its left half and a recorded picture in its right half. Escape in
// the pad closes the desk.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "desk.h"
#include "plat/control.h"
#include "plat/display.h"
#include "plat/ui.h"
#include "toolbox/font_table.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "toolbox/splash.h"
#include "toolbox/ui_painter.h"
#include "win/mdi.h"

namespace {

std::string& CapturePath() {
    static std::string path;
    return path;
}

// Writes the screen when it changed (through a temporary name, so that a
// reader never sees half a file).
void CALLBACK CaptureTick(HWND, UINT, UINT_PTR, DWORD) {
    static plat::Image last;
    auto image = plat::CaptureScreen();
    if (!image || *image == last) return;
    last = *image;
    const std::string temporary = CapturePath() + ".part.png";
    if (!image->WritePng(temporary)) return;
    std::filesystem::rename(temporary, CapturePath());
    qxdesk::Log("captured");
}

}  // namespace

int main(int argc, char** argv) {
    std::string script, log;
    bool printTexts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--script" && more) {
            script = argv[++i];
        } else if (arg == "--log" && more) {
            log = argv[++i];
        } else if (arg == "--capture" && more) {
            CapturePath() = argv[++i];
        } else if (arg == "--pict" && more) {
            qxdesk::PictPath() = argv[++i];
        } else if (arg == "--print-texts") {
            printTexts = true;
        } else {
            std::fprintf(stderr,
                         "usage: qxdesk [--script FILE] [--log FILE] [--capture FILE.png] "
                         "[--print-texts] [--pict FILE.pict|.jpg|.gif]\n");
            return 2;
        }
    }
    if (!log.empty()) qxdesk::OpenLog(log);
    if (script.empty()) plat::StartDisplay("qxdesk");
    QDrawCacheInit();
    InitFonts();
    WinUiInit();
    // The splash screen while the desk starts, as the program shows it.
    static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    if (resources && SetQXToolsResourceInstance(resources)) {
        ShowOrleskScreen();
        OrleskSplashMessage(reinterpret_cast<const unsigned char*>("\x12Making the windows"));
    }
    qxdesk::CreateDesk();
    HideOrleskScreen();
    if (!script.empty() && !qxdesk::StartScript(script)) {
        std::fprintf(stderr, "qxdesk: cannot read %s\n", script.c_str());
        return 2;
    }
    if (!CapturePath().empty()) SetTimer(nullptr, 0, 100, CaptureTick);
    qxdesk::LogPlaces();
    qxdesk::Log("ready");
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        qxdesk::LogInput(m);
        if (TranslateMDISysAccel(qxdesk::Client(), &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (printTexts)
        for (const std::string& line : qxdesk::WindowTexts())
            std::printf("%s\n", qxdesk::Utf8(line).c_str());
    WinUiClose();
    QDrawCacheClose();
    plat::StopDisplay();
    return 0;
}
