/*
 * Joins an indexed resource text and an optional name into one length-prefixed string and hands it
 * to the splash window.
 */
#include "app/shell/splash_text.h"

#include <algorithm>
#include <cstring>

#include "app/support/resource_access.h"
#include "toolbox/splash.h"

namespace {
constexpr int16_t kSplashTexts = 136;
}

void ShowSplashText(int16_t item, const uint8_t* name) {
    uint8_t text[256];
    GetIndexedString(text, kSplashTexts, item);
    if (name) {
        // With 250 bytes already in text, a name of 10 adds just its first 5.
        const size_t more = std::min<size_t>(name[0], 255u - text[0]);
        std::memcpy(text + 1 + text[0], name + 1, more);
        text[0] = uint8_t(text[0] + more);
    }
    OrleskSplashMessage(text);
}
