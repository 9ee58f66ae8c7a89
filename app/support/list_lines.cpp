// Return-separated lists: counting, stepping and finding lines.
#include "app/support/list_lines.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "app/support/memory_calls.h"
#include "toolbox/intl_text.h"

namespace {

constexpr uint8_t kReturn = 0x0D;
// CopyLine cuts at this length, so a caller's buffer needs 255 bytes: the length byte and up to
// 254 characters.
constexpr uint8_t kLineMax = 254;

// The handle locked while a routine reads it, its state put back after.
class LockedList {
  public:
    explicit LockedList(Handle list) : list_(list) {
        if (!list_) return;
        // The state is read before HLock, so the destructor puts back the caller's lock state and
        // not the locked one. A null handle skips all this and leaves an empty span.
        state_ = HGetState(list_);
        HLock(list_);
        bytes_ = {reinterpret_cast<const uint8_t*>(*list_), GetHandleSize(list_)};
    }
    ~LockedList() {
        if (list_) HSetState(list_, state_);
    }
    // A copy would put the handle's state back twice, the first time while the other object still
    // reads the bytes.
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;
    std::span<const uint8_t> bytes() const { return bytes_; }

  private:
    Handle list_;
    int8_t state_ = 0;
    std::span<const uint8_t> bytes_;
};

// A line: its first byte and the offset of its return (the size when the
// last line has none).
struct Line {
    int32_t start, end;
};

// A return ends its line and does not open another: "A\rB\r" gives {0,1} and {2,3}, with no empty
// third line. A lone return is one empty line, and empty text has no lines.
std::vector<Line> LinesOf(std::span<const uint8_t> text) {
    std::vector<Line> lines;
    const int32_t size = int32_t(text.size());
    for (int32_t start = 0; start < size;) {
        const auto* r = static_cast<const uint8_t*>(
            std::memchr(text.data() + start, kReturn, size_t(size - start)));
        const int32_t end = r ? int32_t(r - text.data()) : size;
        lines.push_back({start, end});
        // Without a return, end is the size, so start becomes size + 1 and the loop stops.
        start = end + 1;
    }
    return lines;
}

void CopyLine(std::span<const uint8_t> text, Line l, uint8_t* line) {
    line[0] = uint8_t(std::min<int32_t>(l.end - l.start, kLineMax));
    if (line[0]) std::memcpy(line + 1, text.data() + l.start, line[0]);
}

// Counts from the line at *position, which n = 1 reads. Asking for more lines than are left
// returns false with the position unchanged.
bool ReadForward(std::span<const uint8_t> text, int32_t n, int32_t* position, uint8_t* line) {
    const int32_t size = int32_t(text.size());
    if (*position >= size) {
        *position = kListEnd;  // the line there is the empty one past the end
        return false;
    }
    int32_t start = *position;
    for (int32_t k = 1; k < n; ++k) {
        const auto* r = static_cast<const uint8_t*>(
            std::memchr(text.data() + start, kReturn, size_t(size - start)));
        // A return that is the text's last byte has no line after it, in agreement with LinesOf.
        if (!r || r + 1 == text.data() + size) return false;
        start = int32_t(r - text.data()) + 1;
    }
    const auto* r = static_cast<const uint8_t*>(
        std::memchr(text.data() + start, kReturn, size_t(size - start)));
    const Line found{start, r ? int32_t(r - text.data()) : size};
    // The position moves to the next line's start. In "AB\rC", reading from 0 gives "AB" and 3,
    // then "C" and 5, one past the size; the read after that turns 5 into kListEnd.
    CopyLine(text, found, line);
    *position = found.end + 1;
    return true;
}

// Takes n of 0 or less: 0 gives the line that ends just before *position, -1 the one before it. In
// "A\rB\rC" with position 4, current is 1, so 0 gives "B" and -1 gives "A" and position 2.
bool ReadBackward(std::span<const uint8_t> text, int32_t n, int32_t* position, uint8_t* line) {
    const std::vector<Line> lines = LinesOf(text);
    const int32_t count = int32_t(lines.size());
    // The index of the line n = 0 gives: past the last one from kListEnd.
    int32_t current = count;
    if (*position != kListEnd) {
        // Here the last line was the one just read, so n = 0 repeats it. From kListEnd the same
        // line takes n = -1.
        if (*position >= int32_t(text.size())) {
            current = count - 1;
        } else {
            current = -1;
            while (current + 1 < count && lines[size_t(current + 1)].end < *position) ++current;
        }
    }
    const int32_t wanted = current + n;
    if (wanted < 0 || wanted >= count) return false;
    const Line found = lines[size_t(wanted)];
    CopyLine(text, found, line);
    *position = found.end + 1;
    return true;
}

}  // namespace

int32_t CountLines(Handle list) {
    LockedList locked(list);
    return int32_t(LinesOf(locked.bytes()).size());
}

bool GetListLine(Handle list, int32_t n, int32_t* position, uint8_t* line) {
    // Emptied before the first test, so a false return leaves an empty string.
    line[0] = 0;
    if (n >= 1 && (*position == kListEnd || *position < 0)) return false;
    LockedList locked(list);
    if (locked.bytes().empty()) {
        if (n >= 1) *position = kListEnd;
        return false;
    }
    if (n >= 1) return ReadForward(locked.bytes(), n, position, line);
    return ReadBackward(locked.bytes(), n, position, line);
}

int32_t FindListLine(const uint8_t* text, Handle list, int32_t* lineNumber, bool remove) {
    int32_t found = -1, removeCount = 0;
    {
        // The block ends the lock before the removal below moves the bytes and resizes the handle;
        // the span must not be used after it.
        LockedList locked(list);
        const std::span<const uint8_t> bytes = locked.bytes();
        const std::vector<Line> lines = LinesOf(bytes);
        *lineNumber = int32_t(lines.size()) + 1;
        for (size_t i = 0; i < lines.size() && found < 0; ++i) {
            const Line l = lines[i];
            if (l.end - l.start != text[0] ||
                IUMagIDString(bytes.data() + l.start, text + 1, text[0], text[0]) != 0)
                continue;
            found = l.start;
            *lineNumber = int32_t(i) + 1;
            // The line's return goes with it: removing "B" from "A\rB\rC" takes 2 bytes and leaves
            // "A\rC". A last line without a return has nothing more to take, hence the limit to
            // the size.
            removeCount = std::min<int32_t>(l.end + 1, int32_t(bytes.size())) - l.start;
        }
    }
    if (found >= 0 && remove) {
        const int32_t size = int32_t(GetHandleSize(list));
        char* bytes = *list;
        std::memmove(bytes + found, bytes + found + removeCount,
                     size_t(size - found - removeCount));
        SetHandleSize(list, uint32_t(size - removeCount));  // shrinking cannot fail
    }
    return found;
}

// Searches for the text up to its first return. A string is taken before a handle; with neither,
// the searched text is empty.
int32_t FindListLineOfText(const TextReference& text, Handle list, int32_t* lineNumber,
                           bool remove) {
    uint8_t searched[256];
    const uint8_t* from = nullptr;
    int32_t length = 0;
    int8_t state = 0;
    if (text.string) {
        from = text.string + 1;
        length = text.string[0];
    } else if (text.handle) {
        state = HGetState(text.handle);
        HLock(text.handle);
        from = reinterpret_cast<const uint8_t*>(*text.handle);
        // The stated length may exceed the handle's, so the smaller one bounds the search and the
        // copy.
        length = std::min<int32_t>(text.length, int32_t(GetHandleSize(text.handle)));
    }
    const auto* r = length > 0
                        ? static_cast<const uint8_t*>(std::memchr(from, kReturn, size_t(length)))
                        : nullptr;
    if (r) length = int32_t(r - from);
    // A negative length becomes 0, and 255 characters with their length byte just fill the buffer.
    searched[0] = uint8_t(std::clamp<int32_t>(length, 0, 255));
    if (searched[0]) std::memcpy(searched + 1, from, searched[0]);
    if (!text.string && text.handle) HSetState(text.handle, state);
    return FindListLine(searched, list, lineNumber, remove);
}
