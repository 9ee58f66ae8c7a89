#include "app/support/shell_strings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/support/memory_calls.h"

bool EqualBytes(const void* a, const void* b, int32_t count) {
    return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}

void FillBytes(void* block, int32_t count, uint8_t byte) {
    if (count > 0) std::memset(block, byte, size_t(count));
}

void AdjustFormulaText(Handle text, int32_t* length, bool quote, bool strip) {
    constexpr int32_t kLongest = 32767;
    if (!text || *length <= 0 || *length > kLongest) return;
    struct Pair {
        uint8_t from;
        char to[3];
    };
    static constexpr Pair kPairs[] = {{0xB2, "<="}, {0xB3, ">="}, {0xAD, "<>"}};
    const uint8_t* in = reinterpret_cast<const uint8_t*>(*text);
    std::string out;
    out.reserve(size_t(*length) + 16);
    bool quoted = false;
    for (int32_t i = 0; i < *length; ++i) {
        const uint8_t c = in[i];
        if (quote && c == '"') quoted = !quoted;
        if (strip && c == 0x0D) continue;
        const Pair* pair = nullptr;
        for (const Pair& p : kPairs)
            if (p.from == c && !quoted) pair = &p;
        if (pair)
            out += pair->to;
        else
            out += char(c);
    }
    SetHandleSize(text, uint32_t(out.size()));
    if (MemError() != 0) return;
    std::memcpy(*text, out.data(), out.size());
    *length = int32_t(out.size());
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
        const auto* hit =
            static_cast<const uint8_t*>(std::memchr(from, pattern[0], size_t(end - from - n) + 1));
        if (!hit) break;
        if (std::memcmp(hit + 1, pattern + 1, size_t(n - 1)) == 0) return hit;
        from = hit + 1;
    }
    return end;
}

}  // namespace

int32_t FindBytes(Handle h, int32_t from, int32_t limit, const uint8_t* pattern, int32_t length) {
    if (!h || length <= 0 || from < 0) return -1;
    limit = std::min<int32_t>(limit, int32_t(GetHandleSize(h)));
    if (from > limit) return -1;
    const uint8_t* text = BytesOf(h);
    const uint8_t* hit = NextOccurrence(text + from, text + limit, pattern, length);
    return hit == text + limit ? -1 : int32_t(hit - text);
}

int32_t ReplaceBytesInHandle(Handle h, int32_t* length, const uint8_t* bytes, int32_t oldCount,
                             int32_t newCount, int32_t offset) {
    if (!h || offset < 0 || oldCount < 0 || newCount < 0 || offset > *length - oldCount) return -1;
    const int32_t tail = *length - offset - oldCount;
    const int32_t total = *length - oldCount + newCount;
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
    for (const uint8_t* o = text; (o = NextOccurrence(o, end, pattern, patternLength)) != end;
         o += patternLength)
        ++count;
    return count;
}

// One pass into a new text: linear however many occurrences there are.
bool ReplaceAllInHandle(Handle h, int32_t* length, const uint8_t* pattern, int32_t patternLength,
                        const uint8_t* replacement, int32_t replacementLength, int16_t) {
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
        if (GetHandleSize(h) == uint32_t(*length)) return true;
        SetHandleSize(h, uint32_t(*length));
        return MemError() == 0;
    }
    std::string out;
    out.reserve(size_t(*length));
    for (const uint8_t* o = text;;) {
        out.append(reinterpret_cast<const char*>(o), size_t(hit - o));
        if (hit == end) break;
        out.append(reinterpret_cast<const char*>(replacement), size_t(replacementLength));
        o = hit + patternLength;
        hit = NextOccurrence(o, end, pattern, patternLength);
    }
    SetHandleSize(h, uint32_t(out.size()));
    if (MemError() != 0) return false;
    if (!out.empty()) std::memcpy(*h, out.data(), out.size());
    *length = int32_t(out.size());
    return true;
}

bool HasHighBitChars(Handle h, int32_t length) {
    if (!h) return false;
    const uint8_t* text = BytesOf(h);
    length = std::min<int32_t>(length, int32_t(GetHandleSize(h)));
    return std::any_of(text, text + std::max(length, 0), [](uint8_t c) { return c >= 0x80; });
}

bool GetListLine(Handle text, int16_t direction, int32_t* position, uint8_t* line) {
    constexpr uint8_t kReturn = 0x0D;
    constexpr int32_t kLineMax = 254;
    line[0] = 0;
    if (!text || GetHandleSize(text) == 0) return false;
    const uint8_t* bytes = BytesOf(text);
    const int32_t size = int32_t(GetHandleSize(text));
    // The start of the line holding offset at.
    const auto lineStart = [&](int32_t at) {
        while (at > 0 && bytes[at - 1] != kReturn) --at;
        return at;
    };
    int32_t start = 0;
    if (*position <= kListStart) {
        if (direction <= 0) return false;
    } else if (*position > size) {
        if (direction >= 0) return false;
        start = lineStart(size - 1);
    } else {
        const int32_t current = lineStart(*position - 1);
        start = current;
        if (direction > 0) {
            const void* end = std::memchr(bytes + current, kReturn, size_t(size - current));
            if (!end) return false;
            start = int32_t(static_cast<const uint8_t*>(end) - bytes) + 1;
            if (start >= size) return false;
        } else if (direction < 0) {
            if (current == 0) return false;
            start = lineStart(current - 1);
        }
    }
    const void* end = std::memchr(bytes + start, kReturn, size_t(size - start));
    const int32_t n = (end ? int32_t(static_cast<const uint8_t*>(end) - bytes) : size) - start;
    line[0] = uint8_t(std::min(n, kLineMax));
    std::memcpy(line + 1, bytes + start, line[0]);
    *position = start + 1;
    return true;
}
