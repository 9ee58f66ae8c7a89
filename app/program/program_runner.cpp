#include "program/program_runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/shell/application.h"
#include "app/support/list_control.h"
#include "app/support/responder.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_events.h"
#include "plat/control.h"
#include "plat/display.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "win/commctrl.h"

namespace program {
namespace {

constexpr int kExpectFailed = 3;
constexpr UINT kFileExitCommand = 0x0210;

struct RunnerState {
    std::FILE* log = nullptr;
    std::string capturePath;
    bool expectFailed = false;
};

RunnerState& Runner() {
    static RunnerState state;
    return state;
}

std::string Utf8(const std::string& cp1252) {
    return plat::HostText(cp1252);
}

void WriteCapture() {
    static plat::Image last;
    const std::string& path = Runner().capturePath;
    if (path.empty()) return;
    auto image = plat::CaptureScreen();
    if (!image || *image == last) return;
    last = *image;
    // Through a temporary name, so that a reader never sees half a file.
    const std::string temporary = path + ".part.png";
    if (!image->WritePng(temporary)) return;
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
}

std::string RectText(HWND w) {
    RECT r{};
    if (w) GetWindowRect(w, &r);
    return RectText(r);
}

// The run log's record of the lists of the active window (a dialog's):
// for each list window, its item, selected row (-1 none), top row, row
// count, visible rows and the window's place on the screen, and where the
// selected row stands when it is visible (left, top, width, height);
// written when it changed.
void LogActiveLists() {
    static std::string last;
    HWND active = GetActiveWindow();
    std::string lines;
    for (HWND c = active ? GetWindow(active, GW_CHILD) : nullptr; c;
         c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(c, cls, sizeof cls);
        ListHandle list = std::string(cls) == "QX3List" ? ListOfListWindow(c) : nullptr;
        if (!list) continue;
        int32_t row = -1;
        if (!GetListSelection(list, &row)) row = -1;
        std::string line = "list " + std::to_string(GetDlgCtrlID(c)) + ": row " +
                           std::to_string(row) + " top " + std::to_string(ListTopRow(list)) +
                           " of " + std::to_string(list->rowCount) + " visible " +
                           std::to_string(list->visibleRows) + " in " + RectText(c);
        if (row >= 0 && IsListRowVisible(list, row)) {
            const Rect r = ListRowRect(list, row);
            POINT at{r.left, r.top};
            ClientToScreen(c, &at);
            line += " at " +
                    RectText(RECT{at.x, at.y, at.x + r.right - r.left, at.y + r.bottom - r.top});
        }
        lines += line + "\n";
    }
    if (lines == last) return;
    last = lines;
    if (!lines.empty()) Log(lines.substr(0, lines.size() - 1));
}

void CALLBACK CaptureTick(HWND, UINT, UINT_PTR, DWORD) {
    LogActiveLists();
    WriteCapture();
}

// What waited and was answered with Escape: on standard output and in the
// log.
void ReportWaiting(const std::string& description) {
    std::printf("%s\n", Utf8(description).c_str());
    std::fflush(stdout);
    Log(description + "; Escape pressed");
}

bool FrameWaits(const plat::IdleState& state) {
    return state.openMenu.empty() && (!state.active || state.active == FrameWindow);
}

// The platform's input lines, and "expect TEXT": what waits must name TEXT,
// else the run ends with kExpectFailed.
bool RunLine(const std::string& line, const plat::IdleState& state) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#') return true;
    Log("script: " + line);
    if (verb == "expect") {
        std::string text;
        std::getline(in >> std::ws, text);
        const std::string waiting = Utf8(state.Describe());
        if (waiting.find(text) == std::string::npos) {
            std::fprintf(stderr, "qxpro40: expected \"%s\"; waiting: %s\n", text.c_str(),
                         waiting.c_str());
            Log("expected \"" + text + "\"; waiting: " + waiting);
            Runner().expectFailed = true;
            PostQuitMessage(kExpectFailed);
        }
    } else if (!plat::RunInputLine(line, FrameWindow)) {
        Log("script: unknown line \"" + line + "\"");
    }
    return true;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Answers alerts as the default user does and tells the log, at each update
// of a progress display, where its bar and its counter stand on the screen
// (left, top, width, height), so that a test finds them in a screenshot.
class ProgressLogger final : public shell::Responder {
  public:
    int16_t Answer(const shell::AlertRequest& alert) override { return alert.defaultButton; }
    void ProgressDisplayed(HWND dialog) override {
        HWND bar = nullptr, counter = nullptr;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[32] = "", text[64] = "";
            GetClassNameA(c, cls, sizeof cls);
            GetWindowTextA(c, text, sizeof text);
            if (std::string(cls) == PROGRESS_CLASSA && IsWindowVisible(c)) bar = c;
            if (AllDigits(text)) counter = c;
        }
        char title[64] = "";
        GetWindowTextA(dialog, title, sizeof title);
        Log(std::string("progress \"") + title + "\" bar " + RectText(bar) + " counter " +
            RectText(counter));
    }
};

ProgressLogger g_progressLogger;

}  // namespace

bool OpenLog(const std::string& linuxPath) {
    Runner().log = std::fopen(linuxPath.c_str(), "w");
    if (Runner().log) {
        SetProgramLog([](const char* line) { Log(line); });
        shell::SetResponder(&g_progressLogger);
        // What the document windows handed to the handlers not built yet.
        SetHandledEventSink([](const char* line) { Log(line); });
    }
    return Runner().log != nullptr;
}

void Log(const std::string& line) {
    if (std::FILE* f = Runner().log) {
        std::fprintf(f, "%s\n", Utf8(line).c_str());
        std::fflush(f);
    }
}

void KeepCapture(const std::string& linuxPath) {
    Runner().capturePath = linuxPath;
    if (plat::DisplayLoaded()) SetTimer(nullptr, 0, 100, CaptureTick);
}

bool StartScript(const std::string& linuxPath) {
    // Read a line at a time, as each idle round asks: a script may be a pipe
    // that another process writes while the program runs.
    auto in = std::make_shared<std::ifstream>(linuxPath);
    if (!*in) return false;
    plat::UseTestClock(0);
    auto ticked = std::make_shared<bool>(false);
    plat::SetIdleHook(
        [in, ticked](const plat::IdleState& state) {
            WriteCapture();
            // What waits, each time it changes, before the line that answers it.
            static std::string lastWaiting;
            if (const std::string waiting = state.Describe(); waiting != lastWaiting) {
                lastWaiting = waiting;
                Log("waiting: " + waiting);
            }
            if (Runner().expectFailed || in->eof()) return false;
            // Time passes between two lines as on the machine's clock: the
            // frame's idle timer (and any other) comes due first.
            if (!*ticked && plat::AdvanceClockToNextTimer()) {
                *ticked = true;
                return true;
            }
            *ticked = false;
            std::string line;
            if (!std::getline(*in, line)) return false;
            return RunLine(line, state);
        },
        ReportWaiting);
    return true;
}

void PlayDefaultUser() {
    auto exitChosen = std::make_shared<bool>(false), ticked = std::make_shared<bool>(false);
    plat::SetIdleHook(
        [exitChosen, ticked](const plat::IdleState& state) {
            WriteCapture();
            if (*exitChosen || !FrameWindow || !FrameWaits(state)) return false;
            // The frame's idle tick runs once, as on the machine's clock,
            // before the user leaves.
            if (!*ticked && plat::AdvanceClockToNextTimer()) {
                *ticked = true;
                return true;
            }
            *exitChosen = true;
            Log("the frame waits: File > Exit chosen");
            PostMessageA(FrameWindow, WM_COMMAND, kFileExitCommand, 0);
            return true;
        },
        ReportWaiting);
}

int ExitCode(int appMainResult) {
    WriteCapture();
    return Runner().expectFailed ? kExpectFailed : appMainResult;
}

}  // namespace program
