#include "slots/slot_guest.h"

#include <array>
#include <cstring>

#include "app/slots/host_call.h"
#include "slots/slot_internal.h"

namespace slots::guest {
namespace {

using internal::PutWord;
using internal::Word;

// The guest request buffer: requests that carry a value.
std::array<uint8_t, hostcall::kTransferBufferSize> g_requestBuffer;

// A request without a value: the head and a key of up to 255 bytes.
using SmallRequest = std::array<uint8_t, 4 + 2 + 256>;

// An open reply with the error of a failed exchange.
constexpr int16_t kNoReply = -1069;

size_t KeyBytes(const uint8_t* key) {
    return 1u + key[0];
}

}  // namespace

std::optional<std::span<const uint8_t>> Get(Slot slot, const uint8_t* key, uint16_t* length) {
    std::span<uint8_t> b(g_requestBuffer);
    std::memcpy(&b[4], key, KeyBytes(key));
    uint16_t n = uint16_t(4 + KeyBytes(key));
    HostCall(b, slot, kGet, &n);
    // 0-1 the value's length, the value from 4; the host sends one byte for
    // an empty value.
    if (n < 5) return std::nullopt;
    const uint16_t valueLength = Word(b, 0);
    if (valueLength > kValueRoom || 4u + valueLength > n) return std::nullopt;
    *length = valueLength;
    return b.subspan(4, valueLength ? valueLength : 1);
}

std::optional<Step> Next(Slot slot, uint8_t code) {
    std::span<uint8_t> b(g_requestBuffer);
    uint16_t n = 4;
    HostCall(b, slot, code, &n);
    // 0-1 the value's length, the key from 2, the value right after it.
    if (n < 4) return std::nullopt;
    const uint16_t valueLength = Word(b, 0);
    const size_t keyBytes = 1u + b[2];
    const size_t valueAt = 2 + keyBytes;
    if (keyBytes > kReturnedKeyRoom || valueLength > kValueRoom ||
        valueAt + (valueLength ? valueLength : 1) > n)
        return std::nullopt;
    return Step{b.subspan(2, keyBytes), b.subspan(valueAt, valueLength ? valueLength : 1),
                valueLength};
}

void Put(Slot slot, const uint8_t* key, std::span<const uint8_t> value) {
    std::span<uint8_t> b(g_requestBuffer);
    PutWord(b, 4, uint16_t(value.size()));
    std::memcpy(&b[6], key, KeyBytes(key));
    if (!value.empty()) std::memcpy(&b[6 + KeyBytes(key)], value.data(), value.size());
    uint16_t n = uint16_t(6 + KeyBytes(key) + value.size());
    HostCall(b, slot, kPut, &n);
}

bool KeyRequest(Slot slot, uint8_t code, const uint8_t* key) {
    SmallRequest b{};
    std::memcpy(&b[4], key, KeyBytes(key));
    uint16_t n = uint16_t(4 + KeyBytes(key));
    HostCall(b, slot, code, &n);
    return n != 0;
}

bool NextKey(Slot slot, uint8_t code, uint8_t* key) {
    SmallRequest b{};
    uint16_t n = 4;
    HostCall(b, slot, code, &n);
    // The key as a length-prefixed string, filling the reply.
    if (n == 0 || n != 1u + b[0] || n > kReturnedKeyRoom) return false;
    std::memcpy(key, b.data(), n);
    return true;
}

uint16_t CursorRequest(Slot a, uint8_t code, Slot b, const uint8_t* key, uint16_t* word) {
    SmallRequest r{};
    PutWord(r, 4, internal::Entry(b).handle);
    uint16_t n = 6;
    if (key) {
        std::memcpy(&r[6], key, KeyBytes(key));
        n = uint16_t(6 + KeyBytes(key));
    }
    HostCall(r, a, code, &n);
    if (n >= 2) *word = Word(r, 0);
    return n;
}

void Plain(Slot slot, uint8_t code) {
    std::array<uint8_t, 4> b{};
    uint16_t n = 4;
    HostCall(b, slot, code, &n);
}

OpenReply Open(Slot slot, const FileSpec* spec) {
    SmallRequest b{};
    const uint8_t* name = FileSpecName(spec);
    std::memcpy(&b[4], name, 1u + name[0]);
    uint16_t n = uint16_t(name[0] + 6);
    HostCall(b, slot, kOpen, &n);
    // 0-1 the host slot, 2 read-only, 4-5 the error; 6-7 a level word when sent.
    if (n < 6) return {kNoCursor, 1, kNoReply, 0};
    return {Word(b, 0), b[2], int16_t(Word(b, 4)), n >= 8 ? Word(b, 6) : uint16_t(0)};
}

}  // namespace slots::guest
