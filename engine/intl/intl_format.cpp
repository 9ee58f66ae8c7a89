// The stored form of the international format record: a length byte and that
// many single-byte fields. Every member of IntlFormatRec is a byte or a byte
// array at its stored offset (asserted in the header), so record offset i is
// stored byte i and no byte order or padding applies.
#include <algorithm>
#include <cstring>

#include "engine/intl.h"

namespace {

uint8_t* Bytes(IntlFormatRec* f) {
    return reinterpret_cast<uint8_t*>(f);
}
const uint8_t* Bytes(const IntlFormatRec* f) {
    return reinterpret_cast<const uint8_t*>(f);
}

}  // namespace

void ReadIntlFormatRec(const uint8_t* bytes, size_t size, IntlFormatRec* out) {
    std::memset(out, 0, sizeof *out);
    if (size == 0) return;
    // A truncated record counts as an older, shorter one of what is there.
    const size_t length = std::min({size_t{bytes[0]}, size - 1, size_t{kIntlFormatLength}});
    std::memcpy(Bytes(out) + 1, bytes + 1, length);
    out->length = static_cast<uint8_t>(length);
}

size_t WriteIntlFormatRec(const IntlFormatRec* format, uint8_t* out) {
    const size_t length = std::min(size_t{format->length}, size_t{kIntlFormatLength});
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, Bytes(format) + 1, length);
    return 1 + length;
}
