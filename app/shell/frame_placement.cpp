/*
 * Turns the frame's saved position into a placement that fits the screen, and back into text. The
 * text is four numbers, left, top, width and height, parted by single blanks; an empty text stands
 * for a maximised frame. PlaceFrame reads this form, FramePlacementSetting writes it and
 * SaveFramePlacement stores the result.
 */
#include "app/shell/frame_placement.h"

#include <charconv>
#include <optional>

#include "toolbox/settings.h"
#include "win/windows.h"

namespace {

// The next number, cut at the next blank; nullopt when the field is no
// decimal integer.
std::optional<int> NextNumber(std::string_view& text) {
    // Two blanks in a row make an empty field, which fails.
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
        // One bad or missing field drops the numbers already read, and the system's default place
        // is used.
        if (!number) return p;
        v = *number;
    }
    auto [left, top, width, height] = values;
    // Size is cut before position, so the shift below can't push the corner past the left or top
    // edge. On a screen 1024 wide, left 900 and width 300 give left 724.
    if (width > screenWidth) width = screenWidth;
    if (height > screenHeight) height = screenHeight;
    if (left + width > screenWidth) left = screenWidth - width;
    if (top + height > screenHeight) top = screenHeight - height;
    return {left, top, width, height, showCommand};
}

std::optional<std::string> FramePlacementSetting(bool iconic, bool maximised, const RECT& window) {
    // A minimised frame's rectangle is not its normal place, so nothing is written and the setting
    // saved earlier stays.
    if (iconic) return std::nullopt;
    if (maximised) return std::string();
    return std::to_string(window.left) + ' ' + std::to_string(window.top) + ' ' +
           std::to_string(window.right - window.left) + ' ' +
           std::to_string(window.bottom - window.top);
}

void SaveFramePlacement(HWND frame) {
    RECT window{};
    GetWindowRect(frame, &window);
    const std::optional<std::string> setting =
        FramePlacementSetting(IsIconic(frame), IsZoomed(frame), window);
    if (setting) ML_WriteOrleskProfileString("4.0 Preferences", "Window", setting->c_str());
}
