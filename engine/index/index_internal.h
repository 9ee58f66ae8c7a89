// Index internals shared by the index, find and match code (internal to the
// engine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/engine_internal.h"
#include "engine/indexes.h"
#include "engine/records.h"
#include "intl/word_scanner.h"

namespace engine {

// Room for a key as LocalNext gives it: length byte, key length, key.
constexpr size_t kKeyRoom = 2 + 64;
// Room for any value an entry holds (an entry fits in a block's 1010 bytes).
constexpr uint16_t kEntryValueRoom = 1024;
// Room for a value kept in pieces, joined (Text values stop at 64,000).
constexpr size_t kJoinedValueRoom = 65536;
// Entry states LocalGet and LocalNext give for an empty value.
constexpr uint8_t kStateKeyOnly = 1;
constexpr uint8_t kStateLevel = 2;

// A key path built from segments (at most 255 bytes; a path that would be
// longer becomes the empty path, which every record call refuses).
class KeyPath {
  public:
    KeyPath() { b_[0] = 0; }
    // The one-byte segment {1, k}.
    KeyPath& Byte(uint8_t k) { return Put(&k, 1); }
    // The segment of a one-segment path {n + 1, n, key}.
    KeyPath& Key(const uint8_t* path) { return Put(path + 2, path[1]); }
    // A length-prefixed word as a segment.
    KeyPath& Word(const uint8_t* word) { return Put(word + 1, word[0]); }
    // A segment of n bytes.
    KeyPath& Put(const uint8_t* bytes, size_t n) {
        if (b_[0] + 1 + n > 255 || n > 63) {
            bad_ = true;
            b_[0] = 0;
        }
        if (bad_) return *this;
        b_[1 + b_[0]] = static_cast<uint8_t>(n);
        std::memcpy(b_ + 2 + b_[0], bytes, n);
        b_[0] = static_cast<uint8_t>(b_[0] + 1 + n);
        return *this;
    }
    const uint8_t* data() const { return b_; }

  private:
    uint8_t b_[256];
    bool bad_ = false;
};

// A handle from the engine's table for the length of a call (0 when the
// table is full: the table reported it, and every call refuses handle 0).
// The handle is taken when first asked for: a call that does without it
// costs nothing.
class TempHandle {
  public:
    TempHandle() = default;
    ~TempHandle() {
        if (h_) LocalFreeId(h_);
    }
    TempHandle(const TempHandle&) = delete;
    TempHandle& operator=(const TempHandle&) = delete;
    uint16_t get() const {
        if (!asked_) LocalGetNewId(&h_);
        asked_ = true;
        return h_;
    }

  private:
    mutable uint16_t h_ = 0;
    mutable bool asked_ = false;
};

// Whether two length-prefixed words are equal; their order as keys.
inline int CompareWords(const uint8_t* a, const uint8_t* b) {
    const int c = std::memcmp(a + 1, b + 1, a[0] < b[0] ? a[0] : b[0]);
    return c != 0 ? c : a[0] - b[0];
}

// PrepareScanContext, treating a context without a loaded format record as
// fresh: its character table is loaded again.
ENGINE_INTERNAL bool PrepareContext(uint16_t file, const uint8_t* field, IndexScanContext* ctx);

// A field key cut to its field id, in `out` (256 bytes); whether it was
// longer (a repetition suffix).
bool FieldIdOf(const uint8_t* key, uint8_t* out);

// The bytes of the value kept in pieces in the sub-level at the hint of
// `level` (through the handle `pieces`), joined, at most `room` of them.
size_t ReadPieces(uint16_t level, uint16_t pieces, uint8_t* out, size_t room);

// One index entry of a value: the word (length-prefixed), its kind
// (kEntryBoth, kEntryValue, kEntryWord) and whether an entry of the same
// record may already stand under the word (then kinds are merged). A
// reference to the caller's callable, which outlives the call it is given
// to: nothing is copied or allocated per value.
class EntrySink {
  public:
    template <class F>
    EntrySink(const F& f)  // NOLINT: a lambda passes as it is
        : object_(&f), call_([](const void* o, const uint8_t* word, uint8_t kind, bool merge) {
              (*static_cast<const F*>(o))(word, kind, merge);
          }) {}
    void operator()(const uint8_t* word, uint8_t kind, bool merge) const {
        call_(object_, word, kind, merge);
    }

  private:
    const void* object_;
    void (*call_)(const void*, const uint8_t*, uint8_t, bool);
};

// Breaks the value in the context into its index entries: a "W" entry for
// every word of a line of several words, and per line its phrase (the words
// joined by 0x02, at most 60 bytes) as "V", or the line's single word as
// "both". A phrase cut at 60 bytes closes it for the rest of the value:
// later lines give only "W" entries. `merge` starts as given and is set from
// the second line on.
ENGINE_INTERNAL void BreakValue(IndexScanContext* ctx, bool merge, const EntrySink& sink);

// The phrase of the first line of the value in the context: its words
// joined by 0x02, cut at 60 bytes, as the index holds it (length-prefixed,
// 65 bytes of room); empty when the value has no word.
ENGINE_INTERNAL void FirstLinePhrase(IndexScanContext* ctx, uint8_t* out);

// Adds (or with `remove` takes away) the index entries of the value in the
// context for record R and field F (field id), with `spare` as a handle of
// its own.
void IndexValue(uint16_t file, const uint8_t* record, const uint8_t* field, const TempHandle& spare,
                bool merge, bool remove, IndexScanContext* ctx);

// A field whose values are indexed: class 1 or 2, not a Container, and
// flagged indexed.
inline bool IsIndexable(const FieldDefSummary& s) {
    return (s.fieldClass == kFieldData || s.fieldClass == kFieldStoredCalc) &&
           s.type != kFieldContainer && (s.indexFlags & kFieldIndexed);
}

}  // namespace engine
