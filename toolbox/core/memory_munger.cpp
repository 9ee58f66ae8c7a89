// MemMunger (search and replace inside a handle's data) and MemBlockMove.
#include <algorithm>
#include <cstring>

#include "core/memory_zone.h"

using namespace qxmem;

namespace {

// First position at or after `from` where all len bytes equal the pattern;
// -1 when there is none (a pattern of length 0 never matches).
int64_t search(const char* data, int64_t size, int64_t from, const char* pattern, int64_t len) {
    if (len <= 0) return -1;
    for (int64_t i = from; i + len <= size; ++i) {
        const void* hit =
            std::memchr(data + i, pattern[0], static_cast<size_t>(size - len + 1 - i));
        if (!hit) return -1;
        i = static_cast<const char*>(hit) - data;
        if (std::memcmp(data + i, pattern, static_cast<size_t>(len)) == 0) return i;
    }
    return -1;
}

}  // namespace

// The cases are tried in their fixed order: replace to the end, insert,
// (empty handle), delete, then search with optional replacement. Positions
// are checked against the data, so no case reads or writes outside it.
QXTOOLS_API int32_t MemMunger(Handle h, int32_t offset, const void* pattern, int32_t patternLength,
                              const void* replacement, int32_t replacementLength) {
    HandleSlot* s = findSlot(g_zone, h);
    if (!s) {
        setError(memWZErr);
        return -1;
    }
    setError(noErr);
    const int64_t size = handleSize(s);
    const int64_t at = offset;
    const int64_t replLen = replacementLength;
    const auto* repl = static_cast<const char*>(replacement);
    auto resize = [&](int64_t newSize) {
        return setError(resizeHandle(*g_zone, s, static_cast<size_t>(newSize))) == noErr;
    };
    if (at < 0) return -1;

    if (!pattern && patternLength < 0 && repl && replLen > 0) {  // replace to the end
        if (!resize(at + replLen)) return -1;
        std::memcpy(s->master.data + at, repl, static_cast<size_t>(replLen));
        return static_cast<int32_t>(at + replLen);
    }
    if (patternLength == 0 && repl && replLen > 0) {  // insert
        if (!resize(std::max(at, size) + replLen)) return -1;
        Ptr data = s->master.data;
        if (at < size) std::memmove(data + at + replLen, data + at, static_cast<size_t>(size - at));
        std::memcpy(data + at, repl, static_cast<size_t>(replLen));
        return static_cast<int32_t>(at + replLen);
    }
    if (size < 1) return -1;

    // Replaces len bytes at pos: the bytes after them move to follow the
    // replacement, and the handle grows first or shrinks last.
    auto replaceAt = [&](int64_t pos, int64_t len) -> int32_t {
        if (replLen < 0) return -1;
        int64_t delta = replLen - len;
        if (delta > 0 && !resize(size + delta)) return -1;
        Ptr data = s->master.data;
        std::memmove(data + pos + replLen, data + pos + len, static_cast<size_t>(size - pos - len));
        std::memcpy(data + pos, repl, static_cast<size_t>(replLen));
        if (delta < 0) resize(size + delta);
        return static_cast<int32_t>(pos + replLen);
    };

    if (!pattern) {  // the range starts at the offset itself
        if (!repl) return offset;
        if (at > size) return -1;
        int64_t len = patternLength < 0 ? size - at : std::min<int64_t>(patternLength, size - at);
        if (patternLength != 0 && replLen == 0) {  // delete
            Ptr data = s->master.data;
            std::memmove(data + at, data + at + len, static_cast<size_t>(size - at - len));
            resize(size - len);
            return offset;
        }
        return replaceAt(at, len);
    }
    int64_t len = patternLength < 0 ? size - at : patternLength;
    int64_t pos = search(s->master.data, size, at, static_cast<const char*>(pattern), len);
    if (!repl || pos < 0) return static_cast<int32_t>(pos);
    return replaceAt(pos, len);
}

QXTOOLS_API void MemBlockMove(const void* src, void* dst, int32_t count) {
    if (count > 0) std::memmove(dst, src, static_cast<size_t>(count));
}
