/*
 * Reverses in place the bytes of the fields that a table lists for each request code, separately
 * for the request and its reply. Both public functions look the code up and pass the matching half
 * of its entry to Apply; a code without an entry leaves the buffer untouched.
 */
#include "files/wire_order.h"

#include <algorithm>
#include <array>

namespace sharing {
namespace {

struct Field {
    uint8_t offset;
    uint8_t width;  // 2 or 4; 0 ends the list
};
struct Swaps {
    uint8_t code;
    std::array<Field, 2> request;
    std::array<Field, 2> reply;
};

constexpr std::array<Swaps, 12> kSwaps = {{
    {0, {}, {{{4, 2}, {6, 2}}}},
    {8, {}, {{{0, 2}}}},
    {9, {{{4, 2}}}, {}},
    {11, {}, {{{0, 2}}}},
    {12, {}, {{{0, 2}}}},
    {23, {}, {{{0, 4}, {4, 4}}}},
    {37, {}, {{{0, 4}}}},
    {38, {{{4, 4}}}, {{{4, 4}}}},
    {42, {{{4, 2}, {6, 4}}}, {{{4, 2}, {6, 4}}}},
    {54, {}, {{{0, 4}}}},
    {55, {}, {{{0, 4}}}},
    {57, {}, {{{0, 2}, {2, 2}}}},
}};

void Apply(const std::array<Field, 2>& fields, std::span<uint8_t> buffer, uint16_t length) {
    for (const Field& f : fields) {
        if (f.width == 0) break;
        // A field that does not fit whole is skipped rather than partly swapped: a code 23 reply
        // of length 6 has bytes 0 to 3 reversed and the rest left alone.
        if (size_t(f.offset) + f.width > std::min<size_t>(length, buffer.size())) continue;
        std::reverse(buffer.begin() + f.offset, buffer.begin() + f.offset + f.width);
    }
}

const Swaps* Find(uint8_t code) {
    for (const Swaps& s : kSwaps)
        if (s.code == code) return &s;
    return nullptr;
}

}  // namespace

void SwapRequestFields(uint8_t code, std::span<uint8_t> buffer, uint16_t length) {
    if (const Swaps* s = Find(code)) Apply(s->request, buffer, length);
}

void SwapReplyFields(uint8_t code, std::span<uint8_t> buffer, uint16_t length) {
    if (const Swaps* s = Find(code)) Apply(s->reply, buffer, length);
}

}  // namespace sharing
