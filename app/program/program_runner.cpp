#include "program/program_runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/shell/application.h"
#include "app/support/toolbox_context.h"
#include "plat/control.h"
#include "plat/display.h"
#include "plat/ui.h"
#include "plat/ui_input.h"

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

// cp1252 texts of the windows as UTF-8 for the log and the console.
std::string Utf8(const std::string& cp1252) {
    std::string out;
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// UTF-8 of Latin-1 characters as cp1252 bytes ('?' for others).
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const unsigned c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            out += c < 0x100 ? static_cast<char>(c) : '?';
        } else {
            out += '?';
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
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

void CALLBACK CaptureTick(HWND, UINT, UINT_PTR, DWORD) {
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

bool RunLine(const std::string& line, const plat::IdleState& state) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#') return true;
    Log("script: " + line);
    if (verb == "click") {
        POINT at{};
        in >> at.x >> at.y;
        plat::Click(at);
    } else if (verb == "drag") {
        POINT from{}, to{};
        in >> from.x >> from.y >> to.x >> to.y;
        plat::Drag(from, to);
    } else if (verb == "type") {
        std::string text;
        std::getline(in >> std::ws, text);
        plat::Type(Latin1(text));
    } else if (verb == "key") {
        std::string vk, extended;
        in >> vk >> extended;
        plat::PressKey(std::stoi(vk, nullptr, 16), extended == "extended");
    } else if (verb == "command") {
        int id = 0;
        in >> id;
        PostMessageA(FrameWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
    } else if (verb == "capture") {
        std::string path;
        in >> path;
        if (auto image = plat::CaptureScreen()) image->WritePng(path);
    } else if (verb == "quit") {
        PostMessageA(FrameWindow, WM_CLOSE, 0, 0);
    } else if (verb == "expect") {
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
    } else {
        Log("script: unknown line \"" + line + "\"");
    }
    return true;
}

}  // namespace

bool OpenLog(const std::string& linuxPath) {
    Runner().log = std::fopen(linuxPath.c_str(), "w");
    if (Runner().log) SetProgramLog([](const char* line) { Log(line); });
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
    plat::SetIdleHook(
        [in](const plat::IdleState& state) {
            WriteCapture();
            // What waits, each time it changes, before the line that answers it.
            static std::string lastWaiting;
            if (const std::string waiting = state.Describe(); waiting != lastWaiting) {
                lastWaiting = waiting;
                Log("waiting: " + waiting);
            }
            std::string line;
            if (Runner().expectFailed || !std::getline(*in, line)) return false;
            return RunLine(line, state);
        },
        ReportWaiting);
    return true;
}

void PlayDefaultUser() {
    auto exitChosen = std::make_shared<bool>(false);
    plat::SetIdleHook(
        [exitChosen](const plat::IdleState& state) {
            WriteCapture();
            if (*exitChosen || !FrameWindow || !FrameWaits(state)) return false;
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
