// The editor's text buffer.
#include "text/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "plat/assert.h"
#include "text/handle_array.h"
#include "toolbox/memory.h"

namespace text {
namespace {

constexpr int64_t kTextQuantum = 256;
constexpr uint8_t kTab = 0x09, kReturn = 0x0D, kBlank = 0x20;

}  // namespace

// Rounds up to whole quanta, with at least one: 0 and 256 give 256, 257 gives 512. The 64-bit
// arithmetic keeps lengths near INT32_MAX from overflowing.
int64_t RoundedTextCapacity(int64_t n) {
    return n <= 0 ? kTextQuantum : ((n - 1) / kTextQuantum + 1) * kTextQuantum;
}

bool TextBuffer::Create() {
    *this = TextBuffer{};
    handle_ = NewHandleOf(0);
    return handle_ && Reserve(0);
}

void TextBuffer::Dispose() {
    if (handle_) MemDisposeHandle(handle_);
    *this = TextBuffer{};
}

// Shrinks as well as grows. capacity_ changes only once the handle has been resized, so a failure
// leaves both as they were.
bool TextBuffer::Reserve(int64_t length) {
    const int64_t capacity = RoundedTextCapacity(length);
    if (capacity == capacity_) return true;
    if (capacity > INT32_MAX || !SetHandleBytes(handle_, capacity)) return false;
    capacity_ = int32_t(capacity);
    return true;
}

void TextBuffer::Clamp(int32_t& from, int32_t& to) const {
    QX_ASSERT(0 <= from && from <= to && to <= length_);
    // from is settled first because it is the lower bound for to.
    from = std::clamp(from, 0, length_);
    to = std::clamp(to, from, length_);
}

// Null bytes open a gap of count bytes whose contents the caller must fill. Otherwise bytes must
// lie outside this buffer, as its block may move and its tail is shifted before the copy.
bool TextBuffer::Insert(int32_t offset, const uint8_t* bytes, int32_t count) {
    QX_ASSERT(0 <= offset && offset <= length_ && count >= 0);
    if (count <= 0) return true;
    offset = std::clamp(offset, 0, length_);
    const int64_t length = int64_t(length_) + count;
    if (length > capacity_ && !Reserve(length)) return false;
    // Dereferenced only after Reserve, since resizing can move the block.
    uint8_t* p = reinterpret_cast<uint8_t*>(*handle_);
    std::memmove(p + offset + count, p + offset, size_t(length_ - offset));
    if (bytes) std::memcpy(p + offset, bytes, size_t(count));
    length_ = int32_t(length);
    return true;
}

void TextBuffer::Delete(int32_t from, int32_t to) {
    Clamp(from, to);
    uint8_t* p = reinterpret_cast<uint8_t*>(*handle_);
    // The tail closes the gap before Reserve may cut the end off the block.
    std::memmove(p + from, p + to, size_t(length_ - to));
    length_ -= to - from;
    (void)Reserve(length_);  // giving room back keeps the text either way
}

bool TextBuffer::Set(const uint8_t* bytes, int32_t count) {
    if (count < 0) return false;
    // Null bytes only set the size and length; the caller writes the text itself.
    if (!bytes) {
        if (!Reserve(count)) return false;
        length_ = count;
        return true;
    }
    const int32_t old = length_;
    // With length 0, Insert has no tail to move. It fails only before touching the bytes, so
    // restoring the length brings the old text back.
    length_ = 0;
    if (Insert(0, bytes, count)) return true;
    length_ = old;
    return false;
}

Handle TextBuffer::Block(bool trim) {
    // A trimmed capacity need not be a multiple of 256; the next Insert that adds text finds it
    // full and reserves again.
    if (trim && SetHandleBytes(handle_, length_)) capacity_ = length_;
    return handle_;
}

bool TextBuffer::CopyInto(int32_t from, int32_t to, Handle destination) const {
    Clamp(from, to);
    if (!SetHandleBytes(destination, to - from)) return false;
    std::memcpy(*destination, Bytes() + from, size_t(to - from));
    return true;
}

// Returns 2 and moves end to the first tab, or 1 with end unchanged. For "ab\tc" from 0 to 4, end
// becomes 2.
int TextBuffer::NextTab(int32_t from, int32_t& end) const {
    const uint8_t* p = Bytes();
    for (int32_t i = std::max(from, 0); i < std::min(end, length_); ++i) {
        if (p[i] != kTab) continue;
        end = i;
        return 2;
    }
    return 1;
}

int32_t TextBuffer::TabSegmentEnd(int32_t from, int32_t limit, uint8_t alignment) const {
    const uint8_t* p = Bytes();
    const int32_t end = std::min(limit, length_);
    for (int32_t i = std::max(from, 0); i < end; ++i)
        if (p[i] == kTab || p[i] == kReturn || p[i] == alignment) return i;
    // Without a stop the caller's limit comes back unclamped, even past the text's end.
    return limit;
}

// Returns the offset after the last non-blank and counts the blanks before it, back to the nearest
// tab. "a\tb c d" plus two blanks, from 0 to 9, returns 7 with blanks 2.
int32_t TextBuffer::TrailingBlanks(int32_t start, int32_t end, int32_t& blanks) const {
    const uint8_t* p = Bytes();
    start = std::max(start, 0);
    int32_t i = std::min(end, length_);
    while (i > start && p[i - 1] == kBlank) --i;
    const int32_t after = i;
    blanks = 0;
    for (; i > start && p[i - 1] != kTab; --i)
        if (p[i - 1] == kBlank) ++blanks;
    return after;
}

}  // namespace text
