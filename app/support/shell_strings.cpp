/*
 * Compares, fills, sums, searches and edits raw bytes, both in plain memory and in relocatable
 * handles. Searching, counting and replacing all share one scanner, which answers the end of the
 * range when there is no match, so its callers test against that end and not against null. The
 * replacing functions keep the text's length apart from the handle's size and leave it unchanged
 * when growing the handle fails. Since a resize may move the block, the handle is dereferenced
 * again after it.
 */
#include "app/support/shell_strings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/support/memory_calls.h"
#include "win/memory.h"

// A count of zero or less compares equal without either pointer being read.
bool EqualBytes(const void* a, const void* b, int32_t count) {
    return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}

void FillBytes(void* block, int32_t count, uint8_t byte) {
    if (count > 0) std::memset(block, byte, size_t(count));
}

// The sum wraps at 32 bits and ignores the order of the bytes: 1, 2, 255 and 255, 2, 1 both give
// 258.
uint32_t SumBytes(const void* bytes, int32_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += p[i];
    return sum;
}

// A null block, or one that cannot be locked, sums to 0, which a caller cannot tell from a block
// of zeros.
uint32_t SumGlobalBytes(HGLOBAL block, int32_t count) {
    const void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes) return 0;
    const uint32_t sum = SumBytes(bytes, count);
    GlobalUnlock(block);
    return sum;
}

bool AlwaysTrue() {
    return true;
}

namespace {

const uint8_t* BytesOf(Handle h) {
    return reinterpret_cast<const uint8_t*>(*h);
}

// The first occurrence of the pattern (length n above 0) lying wholly in
// [from, end), else end: candidates found by their first byte.
const uint8_t* NextOccurrence(const uint8_t* from, const uint8_t* end, const uint8_t* pattern,
                              int32_t n) {
    while (end - from >= n) {
        // Only starts that leave room for the whole pattern are searched: with 10 bytes left and n
        // = 4, that is the first 7 positions.
        const auto* hit =
            static_cast<const uint8_t*>(std::memchr(from, pattern[0], size_t(end - from - n) + 1));
        if (!hit) break;
        if (std::memcmp(hit + 1, pattern + 1, size_t(n - 1)) == 0) return hit;
        // Advancing by one byte, not by n, keeps a match that overlaps the failed candidate: "aab"
        // in "aaab" fails at 0 and is found at 1.
        from = hit + 1;
    }
    return end;
}

}  // namespace

int32_t FindBytesInHandle(Handle h, int32_t from, int32_t to, const uint8_t* pattern,
                          int32_t length) {
    if (!h || length <= 0 || from < 0) return -1;
    // A match must end by this limit, which is cut to the handle's real size. The result counts
    // from the start of the text, not from `from`.
    const int32_t limit = std::min<int32_t>(to, int32_t(GetHandleSize(h)));
    if (from >= limit) return -1;
    const uint8_t* text = BytesOf(h);
    const uint8_t* hit = NextOccurrence(text + from, text + limit, pattern, length);
    return hit == text + limit ? -1 : int32_t(hit - text);
}

int32_t ReplaceBytesInHandle(Handle h, int32_t* length, const uint8_t* bytes, int32_t oldCount,
                             int32_t newCount, int32_t offset) {
    // The replaced range must lie wholly within the text; comparing with a difference avoids
    // overflow in offset + oldCount.
    if (!h || offset < 0 || oldCount < 0 || newCount < 0 || offset > *length - oldCount) return -1;
    const int32_t tail = *length - offset - oldCount;
    const int32_t total = *length - oldCount + newCount;
    // The block grows before the tail moves and shrinks only after it, so the tail stays inside
    // the block throughout. Replacing 2 bytes at offset 3 of a 10-byte text with 5 gives a tail of
    // 5 and a total of 13; the tail moves from 5 to 8, and 8 is returned as the place just after
    // the new bytes.
    if (newCount > oldCount) {
        SetHandleSize(h, uint32_t(total));
        if (MemError() != 0) return -1;
    }
    char* text = *h;
    std::memmove(text + offset + newCount, text + offset + oldCount, size_t(tail));
    if (newCount) std::memcpy(text + offset, bytes, size_t(newCount));
    if (newCount < oldCount) SetHandleSize(h, uint32_t(total));
    *length = total;
    return offset + newCount;
}

int32_t CountBytes(const uint8_t* text, int32_t length, const uint8_t* pattern,
                   int32_t patternLength) {
    if (patternLength <= 0 || length <= 0) return 0;
    int32_t count = 0;
    const uint8_t* end = text + length;
    // Matches do not overlap, because the scan resumes after each one: "aa" counts once in "aaa"
    // and twice in "aaaa".
    for (const uint8_t* o = text; (o = NextOccurrence(o, end, pattern, patternLength)) != end;
         o += patternLength)
        ++count;
    return count;
}

// One pass into a new text: linear however many occurrences there are.
bool ReplaceAllInHandle(Handle h, int32_t* length, const uint8_t* pattern, int32_t patternLength,
                        const uint8_t* replacement, int32_t replacementLength) {
    if (!h || patternLength <= 0 || *length <= 0) return true;
    const uint8_t* text = BytesOf(h);
    const uint8_t* end = text + *length;
    const uint8_t* hit = NextOccurrence(text, end, pattern, patternLength);
    if (hit == end || replacementLength == patternLength) {
        // The text keeps its length: each match (if any) is overwritten in
        // place and the search goes on after it.
        auto* bytes = reinterpret_cast<uint8_t*>(*h);
        for (; hit != end; hit = NextOccurrence(hit + patternLength, end, pattern, patternLength))
            std::memcpy(bytes + (hit - text), replacement, size_t(patternLength));
        // Even when nothing matched, the handle is brought to exactly the text's length, as the
        // rebuilding path below also leaves it.
        if (GetHandleSize(h) == uint32_t(*length)) return true;
        SetHandleSize(h, uint32_t(*length));
        return MemError() == 0;
    }
    std::string out;
    out.reserve(size_t(*length));
    // Each round appends the stretch before a match and then the replacement; the last appends
    // what follows the final match. Replacing "b" with "xy" in "abc" gives "a", "xy", "c".
    for (const uint8_t* o = text;;) {
        out.append(reinterpret_cast<const char*>(o), size_t(hit - o));
        if (hit == end) break;
        out.append(reinterpret_cast<const char*>(replacement), size_t(replacementLength));
        o = hit + patternLength;
        hit = NextOccurrence(o, end, pattern, patternLength);
    }
    // The whole result is already in `out`, so the old text pointers are no longer needed if the
    // block moves here.
    SetHandleSize(h, uint32_t(out.size()));
    if (MemError() != 0) return false;
    if (!out.empty()) std::memcpy(*h, out.data(), out.size());
    *length = int32_t(out.size());
    return true;
}

bool HasHighBitByte(Handle h, int32_t length) {
    if (!h) return false;
    const uint8_t* text = BytesOf(h);
    // The length is cut to the handle's real size, and a negative one counts as an empty text.
    length = std::min<int32_t>(length, int32_t(GetHandleSize(h)));
    return std::any_of(text, text + std::max(length, 0), [](uint8_t c) { return c >= 0x80; });
}
