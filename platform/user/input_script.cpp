// Input scripts: one line becomes the input a user would make.
#include <sstream>

#include "plat/control.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "text/cp1252.h"
#include "win/messages.h"

namespace plat {

std::string HostText(std::string_view cp1252) {
    return Cp1252ToUtf8(cp1252);
}

std::string LayerText(std::string_view utf8) {
    return Utf8ToCp1252(utf8);
}

bool RunInputLine(const std::string& line, HWND target) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#') return true;
    if (verb == "click") {
        POINT at{};
        in >> at.x >> at.y;
        Click(at);
    } else if (verb == "drag") {
        POINT from{}, to{};
        in >> from.x >> from.y >> to.x >> to.y;
        Drag(from, to);
    } else if (verb == "type") {
        std::string text;
        std::getline(in >> std::ws, text);
        Type(LayerText(text));
    } else if (verb == "key" || verb == "down" || verb == "up") {
        std::string vk, extended;
        in >> vk >> extended;
        int code = 0;
        try {
            code = std::stoi(vk, nullptr, 16);
        } catch (const std::exception&) {
            return false;
        }
        const bool isExtended = extended == "extended";
        if (verb == "down")
            KeyDown(code, isExtended);
        else if (verb == "up")
            KeyUp(code, isExtended);
        else
            PressKey(code, isExtended);
    } else if (verb == "command") {
        int id = 0;
        in >> id;
        PostMessageA(target, WM_COMMAND, static_cast<WPARAM>(id), 0);
    } else if (verb == "advance") {
        uint32_t millis = 0;
        in >> millis;
        AdvanceClock(millis);
    } else if (verb == "capture") {
        std::string path;
        in >> path;
        if (auto image = CaptureScreen()) image->WritePng(path);
    } else if (verb == "quit") {
        PostMessageA(target, WM_CLOSE, 0, 0);
    } else {
        return false;
    }
    return true;
}

}  // namespace plat
