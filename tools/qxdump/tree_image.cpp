// Decoding of a database file image.
#include "tree_image.h"

namespace qxdump {
namespace {

// Image turns block numbers into byte positions and the entry area into Items. Head and Items
// check the block number themselves; Area does not, so its caller must have called HasBlock. An
// entry is added only once it has decoded completely, which leaves a usable list when Items
// returns false.
uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t Get32(const uint8_t* p) {
    // Widened before shifting, since a first byte of 80 or more would overflow an int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

uint32_t Image::BlockCount() const {
    // Keeps the subtraction from wrapping on a short file. A partial block at the end is not
    // counted.
    if (bytes_.size() < kHeaderRegion + kBlockBytes) return 0;
    return uint32_t((bytes_.size() - kHeaderRegion) / kBlockBytes);
}

BlockHead Image::Head(uint32_t n) const {
    BlockHead h;
    // The zero header ends a chain walk, as 0 is no block number.
    if (!HasBlock(n)) return h;
    const uint8_t* b = bytes_.data() + size_t(n + 1) * kBlockBytes;
    h.level = int16_t(Get16(b));
    h.prev = Get32(b + 2);
    h.next = Get32(b + 6);
    h.first = Get16(b + 10);
    h.used = Get16(b + 12);
    return h;
}

const uint8_t* Image::Area(uint32_t n) const {
    return bytes_.data() + size_t(n + 1) * kBlockBytes + 14;
}

bool Image::Items(uint32_t n, std::vector<Item>* out) const {
    out->clear();
    if (!HasBlock(n)) return false;
    const BlockHead h = Head(n);
    if (h.used > kAreaBytes) return false;
    const uint8_t* a = Area(n);
    const int end = h.used;  // bytes 0 .. end-1 of the area are in use
    int at = 0;
    while (at < end) {
        Item it;
        it.offset = at + 1;
        int p = at;
        uint8_t kind = a[p];
        // FF marks a two-byte value length and is followed by the real kind byte, which must be
        // one that carries a value. An opening name therefore has at most 62 bytes.
        if (kind == 0xFF) {
            it.longForm = true;
            if (++p >= end) return false;
            kind = a[p];
            if (kind >> 6 >= 2) return false;
        }
        ++p;
        // The low six bits are a key length, except in kind 1, where they are the one-byte key
        // itself: 41 means key 01.
        const int n6 = kind & 0x3F;
        // Checks against the used bytes before copying, and moves `p` only on success.
        auto take = [&](int count, std::string* into) {
            if (p + count > end) return false;
            into->assign(reinterpret_cast<const char*>(a + p), size_t(count));
            p += count;
            return true;
        };
        switch (kind >> 6) {
            case 0:
            case 1: {
                if (kind >> 6 == 0) {
                    if (!take(n6, &it.key)) return false;
                } else {
                    it.key.assign(1, char(n6));
                }
                const int lenBytes = it.longForm ? 2 : 1;
                if (p + lenBytes > end) return false;
                const int len = it.longForm ? Get16(a + p) : a[p];
                p += lenBytes;
                if (!take(len, &it.value)) return false;
                it.kind = Kind::kValue;
                break;
            }
            case 2:
                if (!take(n6, &it.key)) return false;
                it.kind = Kind::kKeyOnly;
                break;
            default:
                if (!take(n6, &it.key)) return false;
                // C0, an opening with no name, is the close.
                it.kind = n6 ? Kind::kOpen : Kind::kClose;
                break;
        }
        it.size = p - at;
        out->push_back(it);
        at = p;
    }
    return true;
}

uint32_t ChildNumber(const Item& item) {
    // 0 means no child, which works because blocks are numbered from 1.
    if (item.kind != Kind::kValue || item.value.size() != 4) return 0;
    return Get32(reinterpret_cast<const uint8_t*>(item.value.data()));
}

std::string HexText(const std::string& bytes, size_t limit) {
    static const char* kDigits = "0123456789ABCDEF";
    // A limit of 2 on "abc" gives "61 62 |ab| ... (3 bytes)".
    const size_t n = limit && bytes.size() > limit ? limit : bytes.size();
    std::string hex, text;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = uint8_t(bytes[i]);
        if (i) hex += ' ';
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
        text += (c >= 0x20 && c < 0x7F) ? char(c) : '.';
    }
    std::string out = hex + " |" + text + "|";
    if (n < bytes.size()) out += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

}  // namespace qxdump
