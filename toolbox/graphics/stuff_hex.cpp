// Bytes from hexadecimal text (patterns, keys): two digits a byte, the
// first one high.
#include <cctype>
#include <cstring>

#include "toolbox/ports.h"

QXTOOLS_API void StuffHex(void* buffer, ConstStr255Param hex) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t count = hex[0];
    for (size_t i = 0; i < count; ++i) {
        const int upper = std::toupper(hex[1 + i]);
        const char* found = upper ? std::strchr(kDigits, upper) : nullptr;
        const auto digit = static_cast<uint8_t>(found ? found - kDigits : 0);
        if (i % 2 == 0)
            out[i / 2] = static_cast<uint8_t>(digit << 4);
        else
            out[i / 2] = static_cast<uint8_t>(out[i / 2] | digit);
    }
}
