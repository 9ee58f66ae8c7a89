// IUCompString and relatives: both texts (at most 255 characters each) are
// mapped to the Windows character set and compared by the Windows locale.
#include <algorithm>
#include <cstring>

#include "toolbox/intl_text.h"
#include "win/string_compare.h"

namespace {

constexpr int kMaxText = 255;

// The two comparison buffers; process-wide, like the mapping setting.
char gFirst[kMaxText + 1];
char gSecond[kMaxText + 1];

void Prepare(char* buffer, const void* text, int32_t length) {
    const int32_t n = std::clamp<int32_t>(length, 0, kMaxText);
    if (n > 0) std::memcpy(buffer, text, static_cast<size_t>(n));
    MapText(reinterpret_cast<unsigned char*>(buffer), n, kMapMacToWin, 0);
    buffer[n] = '\0';
}

int16_t Sign(int r) {
    return static_cast<int16_t>((r > 0) - (r < 0));
}

int16_t CaseSensitive(const void* a, const void* b, int32_t aLength, int32_t bLength) {
    Prepare(gFirst, a, aLength);
    Prepare(gSecond, b, bLength);
    return Sign(lstrcmpA(gFirst, gSecond));
}

int16_t CaseInsensitive(const void* a, const void* b, int32_t aLength, int32_t bLength) {
    Prepare(gFirst, a, aLength);
    Prepare(gSecond, b, bLength);
    return lstrcmpiA(gFirst, gSecond) == 0 ? 0 : 1;
}

}  // namespace

QXTOOLS_API int16_t IUCompString(ConstStr255Param a, ConstStr255Param b) {
    return CaseSensitive(a + 1, b + 1, a[0], b[0]);
}

QXTOOLS_API int16_t IUMagString(const void* a, const void* b, int16_t aLength, int16_t bLength) {
    return CaseSensitive(a, b, aLength, bLength);
}

QXTOOLS_API int16_t IUMagIDString(const void* a, const void* b, int16_t aLength, int16_t bLength) {
    return CaseInsensitive(a, b, aLength, bLength);
}

QXTOOLS_API int16_t IUEqualString(ConstStr255Param a, ConstStr255Param b) {
    return CaseInsensitive(a + 1, b + 1, a[0], b[0]);
}
