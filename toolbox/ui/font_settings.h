// The font menu's switches in "4.0 Fonts" (internal to QXTOOLS): each is on
// only when the setting reads exactly its value; a missing key string reads
// as the default.
//
// Thread: the program's main thread only.
#pragma once

#include <string>

namespace fonts {

constexpr unsigned kShowNativeKeyId = 15204;  // "ShowFontMenuNative", default "1"
constexpr unsigned kIgnoreFileKeyId = 15205;  // "IgnoreFontFile", default "0"

// The key's name from the resource library; empty when missing.
std::string FontKeyName(unsigned id);
// The setting's text (its default when unset or the key name is missing).
std::string FontSwitch(unsigned id);

inline bool IgnoreFontFile() {
    return FontSwitch(kIgnoreFileKeyId) == "1";
}
inline bool FontFileInUse() {
    return FontSwitch(kIgnoreFileKeyId) == "0";
}
inline bool ShowFontsNative() {
    return FontSwitch(kShowNativeKeyId) == "1";
}

}  // namespace fonts
