// XOpenURL: a link's text handed to the desktop's opener.
#include <cstring>
#include <string>

#include "toolbox/intl_text.h"
#include "toolbox/text_editor.h"
#include "win/shellapi.h"
#include "win/user.h"

namespace {

constexpr uint8_t kFirstVisible = 33;

// Text from fields, other users' records and imports: what could read as
// an option or split into several arguments is refused here, before the
// opener's own rules.
bool Openable(const std::string& link) {
    if (link.empty() || link[0] == '-') return false;
    for (char c : link)
        if (static_cast<uint8_t>(c) < kFirstVisible) return false;
    return true;
}

}  // namespace

QXTOOLS_API int16_t XOpenURL(const void* text, int32_t length) {
    if (!text || length < -1) return 1;
    const char* bytes = static_cast<const char*>(text);
    std::string link(bytes, length == -1 ? std::strlen(bytes) : size_t(length));
    if (!Openable(link)) return 1;
    MapText(reinterpret_cast<unsigned char*>(link.data()), int32_t(link.size()), kMapMacToWin, 0);
    const HINSTANCE result =
        ShellExecuteA(GetDesktopWindow(), "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<uintptr_t>(result) > 32 ? 0 : 1;
}
