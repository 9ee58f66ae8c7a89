// Text between the Macintosh scrap and the Windows clipboard: the character
// sets through MapText's tables, CR line ends against CR LF, and the
// closing zero Windows text carries.
#include <algorithm>
#include <cstring>

#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "ui/scrap_internal.h"

namespace qxtools::scrap {

Bytes MacToWinBytes(const uint8_t* text, size_t count) {
    const size_t returns = size_t(std::count(text, text + count, uint8_t('\r')));
    Bytes out(count + returns + 1);
    uint8_t* at = out.data();
    for (size_t i = 0; i < count; ++i) {
        *at++ = text[i];
        if (text[i] == '\r') *at++ = '\n';
    }
    *at = 0;
    MapText(out.data(), int32_t(out.size() - 1), kMapMacToWin, 0);
    return out;
}

Bytes WinToMacBytes(const uint8_t* text, size_t count) {
    const auto* zero = static_cast<const uint8_t*>(std::memchr(text, 0, count));
    const size_t length = zero ? size_t(zero - text) : count;
    Bytes out(text, text + length);
    MapText(out.data(), int32_t(out.size()), kMapWinToMac, 0);
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        out[kept++] = out[i];
        if (out[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
    }
    out.resize(kept);
    return out;
}

}  // namespace qxtools::scrap

using namespace qxtools::scrap;

namespace {

// The handle's bytes replaced by convert's result.
template <typename Convert>
OSErr ConvertInPlace(Handle text, Convert convert) {
    uint32_t size = 0;
    if (!text || MemGetHandleSize(text, &size) != noErr) return memFullErr;
    const Bytes converted = convert(reinterpret_cast<const uint8_t*>(*text), size_t(size));
    if (MemSetHandleSize(text, uint32_t(converted.size())) != noErr) return memFullErr;
    if (!converted.empty()) std::memcpy(*text, converted.data(), converted.size());
    return noErr;
}

}  // namespace

QXTOOLS_API OSErr ML_WinToMacText(const ScrapRecord*, Handle text) {
    return ConvertInPlace(text, WinToMacBytes);
}

QXTOOLS_API OSErr ML_MacToWinText(const ScrapRecord*, Handle text) {
    return ConvertInPlace(text, MacToWinBytes);
}
