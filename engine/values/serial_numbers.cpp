// Serial numbers: counting with growth into the next length, the level
// counter under key 00, and cutting a path back to the serial it begins with.
#include "engine/serial_numbers.h"

#include <cstring>

#include "engine/records.h"

namespace {

constexpr int kMaxSerial = 8;

// The first byte of the first number of each length (1 to 8); a number of
// length L ends where the first byte reaches kLead[L + 1].
constexpr uint8_t kLead[kMaxSerial + 1] = {0, 0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

// The length a serial's first byte tells, 0 for the byte FF (no serial).
int LengthOf(uint8_t first) {
    for (int n = kMaxSerial; n >= 1; --n)
        if (first >= kLead[n]) return first == 0xFF ? 0 : n;
    return 1;
}

uint64_t BigEndian(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// One past the last number of length n, as an n-byte number (eight-byte
// numbers end before the first byte FF).
uint64_t EndOf(int n) {
    const uint8_t next = n < kMaxSerial ? kLead[n + 1] : 0xFF;
    return uint64_t{next} << (8 * (n - 1));
}

}  // namespace

QX_EXPORT uint8_t WINAPI LocalIncSerNum(uint8_t* serial, uint16_t amount) {
    if (!serial) return 0;
    int n = 1;
    uint64_t v = 0;
    if (serial[0] != 0) {
        n = serial[1];
        if (n < 1 || n > kMaxSerial || serial[0] != n + 1) return 0;
        v = BigEndian(serial + 2, n);
        if (v >= EndOf(n)) return 0;  // its first byte belongs to a longer number
    }
    // Add within the current length; what passes its end continues from the
    // first number of the next length.
    uint64_t left = amount;
    while (left > 0) {
        const uint64_t room = EndOf(n) - v;  // numbers left in this length after v
        if (left < room) {
            v += left;
            break;
        }
        if (n == kMaxSerial) return 0;
        left -= room;
        ++n;
        v = uint64_t{kLead[n]} << (8 * (n - 1));
    }
    serial[0] = static_cast<uint8_t>(n + 1);
    serial[1] = static_cast<uint8_t>(n);
    for (int i = n - 1; i >= 0; --i, v >>= 8) serial[2 + i] = static_cast<uint8_t>(v);
    return 1;
}

QX_EXPORT int16_t WINAPI LocalGetSerNum(uint16_t handle, uint8_t* serial) {
    if (!serial) return kRecordBadArgument;
    static const uint8_t kCounterKey[] = {2, 1, 0};
    uint8_t stored[1024];
    uint16_t n = 0;
    serial[0] = 0;
    if (LocalGet(handle, kCounterKey, stored, &n)) {
        // A sub-level or a long value under the key is no counter: it is not
        // overwritten.
        if (n > kMaxSerial + 1 || (n == 0 && stored[0] != 1)) return kRecordBadArgument;
        if (n >= 2 && stored[0] + 1 == n) {
            serial[0] = static_cast<uint8_t>(n);  // a one-segment path
            std::memcpy(serial + 1, stored, n);
        } else if (n > 0) {
            serial[0] = static_cast<uint8_t>(n + 1);  // a bare number
            serial[1] = static_cast<uint8_t>(n);
            std::memcpy(serial + 2, stored, n);
        }
    } else if (const int16_t error = LocalLastError(handle)) {
        return error;
    }
    if (!LocalIncSerNum(serial, 1)) return kRecordBadArgument;
    return LocalPut(handle, kCounterKey, serial, nullptr);
}

QX_EXPORT uint8_t WINAPI LocalTruncSer(uint8_t* path) {
    if (!path || path[0] < 2) return 0;
    const int segment = path[1];
    const int n = segment > 0 ? LengthOf(path[2]) : 0;
    if (n == 0 || segment < n || path[0] < segment + 1) return 0;
    if (path[0] == n + 1) return 0;
    path[0] = static_cast<uint8_t>(n + 1);
    path[1] = static_cast<uint8_t>(n);
    return 1;
}
