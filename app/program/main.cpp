// qxpro40 [--script FILE] [--log FILE] [--capture FILE.png] [/p] [FILE...]
// The program. Its own options are taken out of the command line the
// program reads; the rest (files to open, or to print after /p) stays.
// On a desktop with QX_DISPLAY=sdl, else headless: a script drives it, or
// the default user answers what it offers and quits.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/application.h"
#include "app/support/call_log.h"
#include "plat/control.h"
#include "plat/display.h"
#include "program/program_runner.h"
#include "program/sample_database.h"

int main(int argc, char** argv) {
    std::string script, log, capture;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--script" && more) {
            script = argv[++i];
        } else if (arg == "--log" && more) {
            log = argv[++i];
        } else if (arg == "--capture" && more) {
            capture = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "usage: qxpro40 [--script FILE] [--log FILE] [--capture FILE.png] "
                         "[/p] [FILE...]\n");
            return 2;
        } else {
            rest.push_back(argv[i]);
        }
    }
    plat::SetCommandLine(static_cast<int>(rest.size()), rest.data());
    // Only tests read the log of named steps.
    SetCallLogRecording(false);
    if (!log.empty() && !program::OpenLog(log)) {
        std::fprintf(stderr, "qxpro40: cannot write %s\n", log.c_str());
        return 2;
    }
    if (script.empty()) plat::StartDisplay("Quindoral Pro");
    if (!script.empty()) {
        if (!program::StartScript(script)) {
            std::fprintf(stderr, "qxpro40: cannot read %s\n", script.c_str());
            return 2;
        }
    } else if (!plat::DisplayLoaded()) {
        // Headless: the test driver's clock, standing at the moment of the
        // start, so that the default user is asked at each idle round.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        plat::UseTestClock(now.count());
        program::PlayDefaultUser();
    }
    if (!capture.empty()) program::KeepCapture(capture);
    // A first run opens the sample database instead of the Open dialog.
    SetStartWithoutFiles(program::OpenSampleOnFirstRun);
    return program::ExitCode(AppMain(GetModuleHandleA(nullptr), SW_SHOWDEFAULT));
}
