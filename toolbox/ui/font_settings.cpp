// The font menu's switches read from "4.0 Fonts".
#include "ui/font_settings.h"

#include "toolbox/font_table.h"
#include "toolbox/settings.h"
#include "win/resources.h"

namespace fonts {

std::string FontKeyName(unsigned id) {
    char buf[64];
    const int n = LoadStringA(GetQXToolsResourceInstance(), id, buf, sizeof buf);
    // LoadStringA gives the length without the terminator, and 0 for a missing string; names over
    // 63 characters arrive cut.
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string FontSwitch(unsigned id) {
    const char* fallback = id == kShowNativeKeyId ? "1" : "0";
    const std::string key = FontKeyName(id);
    if (key.empty()) return fallback;
    char value[16];
    // A false return leaves the buffer empty, which would match neither "0" nor "1", so blank
    // settings take the default too.
    if (!GetFontProfileString(key.c_str(), fallback, value, sizeof value)) return fallback;
    return value;
}

}  // namespace fonts
