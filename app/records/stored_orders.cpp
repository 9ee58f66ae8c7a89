// Entries of the stored import and export orders.
#include "app/records/stored_orders.h"

#include <cstring>

namespace {

// One length byte and up to five bytes of id.
constexpr size_t kFieldIdRoom = 6;

void Part(const uint8_t* from, size_t length, uint8_t* out) {
    out[0] = uint8_t(length);
    std::memcpy(out + 1, from, length);
}

}  // namespace

// Turns {3, 1, 1, 9} into flag 1 and field {2, 1, 9}: the count byte becomes part of the id, hence
// the length of count + 1. A refused entry leaves both outputs untouched.
bool ReadImportOrderEntry(const uint8_t* entry, uint8_t* flag, uint8_t* field) {
    // flag, count byte, count bytes of the id
    if (entry[0] < 2 || entry[2] + 2u > entry[0] || entry[2] + 2u > kFieldIdRoom) return false;
    *flag = entry[1];
    field[0] = uint8_t(entry[2] + 1);
    std::memcpy(field + 1, entry + 2, entry[2] + 1u);
    return true;
}

// {7, 'R', 0, 2, 1, 5, 0, 'x'} gives relation {1, 'R'}, field {2, 1, 5} and rest {1, 'x'}.
void SplitExportOrderEntry(const uint8_t* entry, uint8_t* relation, uint8_t* field, uint8_t* rest) {
    relation[0] = field[0] = rest[0] = 0;
    const uint8_t* body = entry + 1;
    const size_t n = entry[0];
    const auto* zero = static_cast<const uint8_t*>(std::memchr(body, 0, n));
    // Without a zero byte the whole entry is the relation.
    if (!zero) return Part(body, n, relation);
    const size_t at = size_t(zero - body);
    Part(body, at, relation);
    size_t next = at + 1;
    // A field count running past the entry leaves field and rest empty.
    if (next >= n || next + 1 + body[next] > n) return;
    Part(body + next + 1, body[next], field);
    next += 1u + body[next];
    const auto* second = static_cast<const uint8_t*>(std::memchr(body + next, 0, n - next));
    if (second) Part(second + 1, n - size_t(second - body) - 1, rest);
}
