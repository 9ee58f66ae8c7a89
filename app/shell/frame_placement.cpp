#include "app/shell/frame_placement.h"

#include <charconv>
#include <optional>

#include "win/windows.h"

namespace {

// The next number, cut at the next blank; nullopt when the field is no
// decimal integer.
std::optional<int> NextNumber(std::string_view& text) {
    const size_t blank = text.find(' ');
    const std::string_view field = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

}  // namespace

FramePlacement PlaceFrame(std::string_view setting, int showCommand, int screenWidth,
                          int screenHeight) {
    FramePlacement p{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, showCommand};
    if (setting.empty()) {
        if (showCommand == SW_SHOWNORMAL || showCommand == SW_SHOW || showCommand == SW_SHOWDEFAULT)
            p.showCommand = SW_SHOWMAXIMIZED;
        return p;
    }
    int values[4];
    for (int& v : values) {
        const std::optional<int> number = NextNumber(setting);
        if (!number) return p;
        v = *number;
    }
    auto [left, top, width, height] = values;
    if (width > screenWidth) width = screenWidth;
    if (height > screenHeight) height = screenHeight;
    if (left + width > screenWidth) left = screenWidth - width;
    if (top + height > screenHeight) top = screenHeight - height;
    return {left, top, width, height, showCommand};
}
