// --script: the desk's windows driven headless on the test clock, one line
// of the script each time the loop has nothing to do.
//   click X Y | drag X1 Y1 X2 Y2 | type TEXT | key VK [extended] | command ID
//   capture FILE.png | quit
// Points are screen points; VK is hexadecimal; TEXT is UTF-8 (Latin-1 only).
#include <fstream>
#include <memory>
#include <sstream>

#include "desk.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "plat/ui_input.h"

namespace qxdesk {
namespace {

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

bool RunLine(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#') return true;
    HWND frame = Frame();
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
        PostMessageA(frame, WM_COMMAND, static_cast<WPARAM>(id), 0);
    } else if (verb == "advance") {
        uint32_t millis = 0;
        in >> millis;
        plat::AdvanceClock(millis);
    } else if (verb == "capture") {
        std::string path;
        in >> path;
        if (auto image = plat::CaptureScreen()) image->WritePng(path);
    } else if (verb == "quit") {
        PostMessageA(frame, WM_CLOSE, 0, 0);
    } else {
        Log("script: unknown line \"" + line + "\"");
    }
    return true;
}

}  // namespace

bool StartScript(const std::string& linuxPath) {
    auto lines = std::make_shared<std::vector<std::string>>();
    std::ifstream in(linuxPath);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines->push_back(line);
    auto next = std::make_shared<size_t>(0);
    plat::UseTestClock(0);
    plat::SetIdleHook([lines, next](const plat::IdleState&) {
        if (*next >= lines->size()) return false;
        return RunLine((*lines)[(*next)++]);
    });
    return true;
}

}  // namespace qxdesk
