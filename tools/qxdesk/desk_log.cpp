#include <cstdio>
#include <memory>

#include "desk.h"
#include "plat/ui_input.h"
#include "win/frames.h"

namespace qxdesk {
namespace {

std::FILE*& LogFile() {
    static std::FILE* file = nullptr;
    return file;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

void OpenLog(const std::string& linuxPath) {
    LogFile() = std::fopen(linuxPath.c_str(), "w");
}

std::string Utf8(const std::string& cp1252) {
    return plat::HostText(cp1252);
}

void Log(const std::string& line) {
    if (std::FILE* f = LogFile()) {
        std::fprintf(f, "%s\n", Utf8(line).c_str());
        std::fflush(f);
    }
}

std::string Sized(const std::string& text) {
    return std::to_string(text.size()) + " \"" + text.substr(0, 256) + "\"";
}

void LogClientOrigin(const std::string& what, HWND w) {
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    Log(what + std::to_string(origin.x) + " " + std::to_string(origin.y));
}

void LogInput(const MSG& m) {
    // A window without text (an edit control) is named by its class.
    char name[64] = "";
    if (m.hwnd && GetWindowTextA(m.hwnd, name, sizeof name) == 0)
        GetClassNameA(m.hwnd, name, sizeof name);
    switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            static constexpr const char* kNames[] = {"keydown",    "keyup",    "char",   "deadchar",
                                                     "syskeydown", "syskeyup", "syschar"};
            const bool extended = (m.lParam >> 24) & 1;
            Log(std::string(kNames[m.message - WM_KEYDOWN]) + " " +
                Hex(static_cast<unsigned>(m.wParam)) + (extended ? " extended" : ""));
            break;
        }
        case WM_CHAR:
        case WM_SYSCHAR:
            Log(std::string(m.message == WM_CHAR ? "char " : "syschar ") +
                Hex(static_cast<unsigned>(m.wParam)));
            break;
        case WM_LBUTTONDOWN:
            Log("lbuttondown \"" + std::string(name) + "\" " +
                std::to_string(static_cast<short>(LOWORD(m.lParam))) + " " +
                std::to_string(static_cast<short>(HIWORD(m.lParam))));
            break;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            Log(std::string(m.message == WM_NCLBUTTONDOWN ? "nclbuttondown" : "nclbuttondblclk") +
                " \"" + std::string(name) + "\" " + std::to_string(m.wParam));
            break;
        default:
            break;
    }
}

}  // namespace qxdesk
