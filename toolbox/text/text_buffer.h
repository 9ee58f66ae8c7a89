// The editor's text: bytes in the Macintosh character set in one
// relocatable handle whose capacity is always a whole multiple of 256 bytes
// (256 for an empty text), so that typing grows the block rarely.
#pragma once

#include <cstdint>

#include "text/handle_array.h"
#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

// Bytes allocated for a text of n bytes: ((n - 1) / 256 + 1) * 256, 256 for 0.
int64_t RoundedTextCapacity(int64_t n);

class TextBuffer {
  public:
    // Makes the handle with size 0 and then the capacity for an empty text.
    bool Create();
    void Dispose();

    // Growth fails (false) when the handle cannot hold the new length; the
    // text is then unchanged.
    bool Insert(int32_t offset, const uint8_t* bytes, int32_t count);
    // [from, to) inside 0..length is the caller's promise (asserted; clamped
    // where asserts are off).
    void Delete(int32_t from, int32_t to);
    // Replaces the whole text; without bytes only the length becomes count
    // (the bytes are whatever the block holds).
    bool Set(const uint8_t* bytes, int32_t count);
    // The handle; with trim it is first cut to exactly the length (the
    // capacity then equals the length until the next growth).
    Handle Block(bool trim);
    // The destination becomes a copy of [from, to); false when it cannot be
    // resized. The range is clamped like Delete's.
    bool CopyInto(int32_t from, int32_t to, Handle destination) const;

    uint8_t* Lock() { return lock_.Lock(handle_); }
    void Unlock() { lock_.Unlock(handle_); }

    // The first tab in [from, end): 2 with end moved to it, else 1.
    int NextTab(int32_t from, int32_t& end) const;
    // The first tab, carriage return or alignment character in
    // [from, limit), else limit.
    int32_t TabSegmentEnd(int32_t from, int32_t limit, uint8_t alignment) const;
    // For full justification: walking back from end to start (stopping at a
    // tab), the offset after the last non-blank, and in blanks the blanks
    // between words (those at the very end not counted).
    int32_t TrailingBlanks(int32_t start, int32_t end, int32_t& blanks) const;

    int32_t Length() const { return length_; }
    int32_t Capacity() const { return capacity_; }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(*handle_); }

  private:
    bool Reserve(int64_t length);
    void Clamp(int32_t& from, int32_t& to) const;

    Handle handle_ = nullptr;
    int32_t capacity_ = 0;
    int32_t length_ = 0;
    HandleLock lock_;
};

}  // namespace text

#pragma GCC visibility pop
