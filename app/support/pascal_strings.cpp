// The length-prefixed string routines. Every insertion and join goes
// through Splice, which works in a local buffer, so overlapping parts are
// read whole before the destination is written and nothing passes 255.
#include "app/support/pascal_strings.h"

#include <algorithm>
#include <cstring>

#include "toolbox/intl_text.h"

namespace {

// The most a one-byte length can state.
constexpr int kLongest = 255;

// s with count bytes of text inserted before position (clamped to 1..n+1),
// the result cut at 255 characters.
void Splice(uint8_t* s, int position, const uint8_t* text, int count) {
    const int n = s[0];
    const int at = std::clamp(position, 1, n + 1);
    // Two strings of full length fit before the cut. Slot 0 stays unused so that indexes match
    // string positions.
    uint8_t joined[1 + 2 * kLongest];
    // The head, the new text and the tail are laid end to end: X put into abc at position 2 gives
    // a, X, bc. The tail copy takes n - at + 1 bytes, none when appending.
    std::memcpy(joined + 1, s + 1, size_t(at - 1));
    std::memcpy(joined + at, text, size_t(count));
    std::memcpy(joined + at + count, s + at, size_t(n - at + 1));
    // The cut falls on the end of the joined string: 10 characters inserted at the front of 250
    // push out the last 5 of the old text.
    const int length = std::min(n + count, kLongest);
    std::memcpy(s + 1, joined + 1, size_t(length));
    s[0] = uint8_t(length);
}

}  // namespace

void PStrCopy(const uint8_t* source, uint8_t* destination) {
    // An empty source also clears the first text byte, so the destination needs two bytes even
    // then.
    if (source[0] == 0) {
        destination[0] = 0;
        destination[1] = 0;
        return;
    }
    std::memmove(destination, source, 1u + source[0]);
}

void PStrCopyMax(const uint8_t* source, uint8_t* destination, int16_t maximum) {
    // The maximum counts the length byte, so 10 allows 9 characters. Below 1 there is no room even
    // for the length, and nothing is written.
    if (maximum < 1) return;
    const int n = source[0];
    const int text = std::min(n, maximum - 1);
    std::memmove(destination + 1, source + 1, size_t(text));
    destination[0] = uint8_t(text);
    if (n == 0 && maximum >= 2) destination[1] = 0;
}

void PStrCopyIfFits(const uint8_t* source, uint8_t* destination, int16_t maximum) {
    // Text that does not fit is not cut but replaced by an empty string, since a maximum of 1
    // leaves room for the length alone. With a maximum of 10, 9 characters are copied and 10 give
    // an empty string.
    if (source[0] + 1 > maximum)
        PStrCopyMax(source, destination, std::min<int16_t>(maximum, 1));
    else
        PStrCopyMax(source, destination, maximum);
}

void PStrCopyZ(uint8_t* destination, const uint8_t* source) {
    PStrCopy(source, destination);
    // The zero becomes part of the string, so abc ends with length 4. On a string of 255
    // characters Splice cuts it off again.
    PStrAppendNul(destination);
}

void PStrCopyZ(const char* source, uint8_t* destination) {
    // The search stops at 255, so a longer C string is cut there. Its terminator is not copied.
    const size_t n = strnlen(source, kLongest);
    std::memmove(destination + 1, source, n);
    destination[0] = uint8_t(n);
}

void PStrAppendNul(uint8_t* s) {
    PStrAppendChar(s, 0);
}

void PStrAppendChar(uint8_t* s, uint8_t c) {
    Splice(s, s[0] + 1, &c, 1);
}

void PStrAppendWordChar(uint8_t* s, uint16_t c) {
    // Only the low byte of the word is kept.
    PStrAppendChar(s, uint8_t(c));
}

void PStrAppend(uint8_t* destination, const uint8_t* source) {
    Splice(destination, destination[0] + 1, source + 1, source[0]);
}

void PStrConcat2(uint8_t* destination, const uint8_t* a, const uint8_t* b) {
    PStrConcat5(destination, a, b, nullptr, nullptr, nullptr);
}

void PStrConcat3(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c) {
    PStrConcat5(destination, a, b, c, nullptr, nullptr);
}

void PStrConcat4(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                 const uint8_t* d) {
    PStrConcat5(destination, a, b, c, d, nullptr);
}

void PStrConcat5(uint8_t* destination, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                 const uint8_t* d, const uint8_t* e) {
    // Built apart from the destination, so that any of the parts may be the destination itself.
    // Null parts are skipped, which is how the shorter joins use this one.
    uint8_t joined[256];
    joined[0] = 0;
    for (const uint8_t* part : {a, b, c, d, e})
        if (part) PStrAppend(joined, part);
    std::memcpy(destination, joined, 1u + joined[0]);
}

void PStrInsert(const uint8_t* source, uint8_t* destination, int16_t position) {
    Splice(destination, position, source + 1, source[0]);
}

void PStrInsertChar(uint8_t c, uint8_t* s, int16_t position) {
    Splice(s, position, &c, 1);
}

void PStrInsertWordChar(uint16_t c, uint8_t* s, int16_t position) {
    PStrInsertChar(uint8_t(c), s, position);
}

void PStrReplaceChar(uint8_t* s, uint8_t from, uint8_t to) {
    std::replace(s + 1, s + 1 + s[0], from, to);
}

void PStrDelete(uint8_t* s, int16_t position, int16_t count) {
    const int n = s[0];
    const int first = std::max<int>(position, 1);
    // The end is reckoned from the position as given, so places before 1 use up part of the count:
    // position -1 with count 4 removes characters 1 and 2. A count of 0 puts last before first,
    // and nothing happens.
    const int last = std::min(int(position) + int(count) - 1, n);
    if (first > last) return;
    // With abcdef, position 2 and count 3, ef moves down to position 2 and the length becomes 3.
    std::memmove(s + first, s + last + 1, size_t(n - last));
    s[0] = uint8_t(n - (last - first + 1));
}

int16_t PStrFindChar(uint8_t c, const uint8_t* s) {
    return FindCharInBuffer(c, s + 1, s[0]);
}

int16_t FindCharInBuffer(uint8_t c, const void* buffer, int32_t count) {
    // 0 means not found, as positions count from 1.
    if (count <= 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const auto* found = static_cast<const uint8_t*>(std::memchr(bytes, c, size_t(count)));
    return found ? int16_t(found - bytes + 1) : 0;
}

int16_t PStrFindDoubled(uint8_t c, const uint8_t* s) {
    // The bound i < s[0] keeps s[i + 1] inside the string. The answer is the position of the first
    // of the two.
    for (int i = PStrFindChar(c, s); i > 0 && i < s[0]; ++i)
        if (s[i] == c && s[i + 1] == c) return int16_t(i);
    return 0;
}

void CanonicalizeName(uint8_t* name) {
    UpperString(name, true);
    // The search is repeated after each deletion, so three blanks take two turns to become one.
    for (int16_t at = PStrFindDoubled(' ', name); at; at = PStrFindDoubled(' ', name))
        PStrDelete(name, at, 1);
    // Runs are already single by now, so one step back removes whatever blank is left at the end.
    if (name[0] && name[name[0]] == ' ') --name[0];
}

void TrimTrailingBlanks(uint8_t* s) {
    while (s[0] && s[s[0]] == ' ') --s[0];
}

bool PStrGreaterIgnoringFirst(const uint8_t* a, const uint8_t* b) {
    const int shorter = std::min(a[0], b[0]);
    for (int i = 1; i <= shorter; ++i) {
        // At the first position a[1] is compared with itself, so that character never decides the
        // order.
        const uint8_t fromB = i == 1 ? a[1] : b[i];
        if (a[i] != fromB) return a[i] > fromB;
    }
    // When the shared part matches, the longer string is greater; equal lengths give false.
    return a[0] > b[0];
}

std::string PStrText(const uint8_t* s) {
    // The length is passed explicitly, so zero bytes within the text survive.
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

void PStrFromText(std::string_view text, uint8_t* destination) {
    // Longer text is cut at 255, and no terminator is added.
    const size_t n = std::min<size_t>(text.size(), 255);
    destination[0] = static_cast<uint8_t>(n);
    std::memcpy(destination + 1, text.data(), n);
}
