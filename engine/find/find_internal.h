// Find and match internals (internal to the engine): whole-value patterns,
// the substring search of phrase verification.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/engine_internal.h"
#include "base/result.h"
#include "engine/find.h"
#include "index/index_internal.h"

namespace engine {

// ---- Outcomes -------------------------------------------------------------------

// A find's code (find.h) from a result that ends it.
inline uint8_t FindCode(Result r) {
    return static_cast<uint8_t>(r.code());
}

// What a step of a find gives: the code that ends the criterion in `result`
// (kFindInvalid, kFindCancelled, kFindNoMemory), or ok and whether records
// were found; `later` marks a term that gives no result of its own (a stored
// range bound, an ignored term).
struct Hits {
    Result result;
    bool found = false;
    bool later = false;

    static constexpr Hits Of(bool anyFound) { return {Result(), anyFound, false}; }
    // Ok and records found.
    constexpr bool Found() const { return result.ok() && found; }
    // As the term call-back and the exported calls give it.
    uint8_t Code() const {
        if (!result.ok()) return FindCode(result);
        return later ? kFindNoResultYet : found ? kFindFound : kFindNothing;
    }
};
inline constexpr Hits kNoResultYet{Result(), false, true};

// ---- Patterns -----------------------------------------------------------------

// A pattern element: a character (0-255) or one of these.
enum : int16_t { kPatternRun = -1, kPatternOne = -2 };
using Pattern = std::vector<int16_t>;

// Whether the whole value matches the pattern. Time at most about n x m.
ENGINE_INTERNAL bool MatchPattern(const int16_t* pattern, size_t m, const uint8_t* value, size_t n);
inline bool MatchPattern(const Pattern& p, const uint8_t* value, size_t n) {
    return MatchPattern(p.data(), p.size(), value, n);
}

// Straight and curly double quotes.
inline bool IsFindQuote(uint8_t c) {
    return c == '"' || c == 0xD2 || c == 0xD3;
}

// The pattern of a "==" term's text: outside quotes "*" is any run (several
// in a row count as one) and "@" one character; inside quotes every
// character is literal and a doubled quote is one quote. Characters go
// through mapA (256 bytes). kFindInvalid when a quote is left open.
ENGINE_INTERNAL Result CompileWholePattern(const uint8_t* text, size_t n, const uint8_t* mapA,
                                           Pattern& out);

// The pattern of an index word holding the wildcard bytes 3 and 4.
ENGINE_INTERNAL Pattern WordPattern(const uint8_t* word);

// ---- Substring search -------------------------------------------------------------

class ENGINE_INTERNAL SkipSearch {
  public:
    SkipSearch(const uint8_t* needle, size_t n);
    // Whether the needle occurs in text (an empty needle occurs everywhere).
    bool In(const uint8_t* text, size_t n) const;

  private:
    std::vector<uint8_t> needle_;
    size_t shift_[256];
};

// ---- Record sets ------------------------------------------------------------------

// Record keys (the key bytes, without length bytes): std::string orders
// them as the file does (unsigned bytes, a prefix first).
using KeySet = std::vector<std::string>;

inline std::string KeyOf(const uint8_t* path) {
    return std::string(reinterpret_cast<const char*>(path) + 2, path[1]);
}
// Record keys of up to 3 bytes (record serials) as numbers in their order:
// the bytes from the top, zeros after them, the length in the lowest byte
// (a key that begins another sorts first).
constexpr size_t kShortKeyMax = 3;
inline uint32_t PackShortKey(const uint8_t* k, size_t n) {
    uint32_t v = static_cast<uint32_t>(n);
    for (size_t i = 0; i < n; ++i) v |= uint32_t{k[i]} << (8 * (kShortKeyMax - i));
    return v;
}
// Appends the packed keys to `out` sorted and without repeats (`packed` is
// left sorted).
void AppendSortedShortKeys(std::vector<uint32_t>& packed, KeySet& out);

// Sorts and drops repeated keys.
ENGINE_INTERNAL void Normalize(KeySet& keys);
// Keeps the keys of `a` that `b` holds too (both normalized).
void IntersectKeys(KeySet& a, const KeySet& b);
// Puts every key into the level of `target` as a key without value.
void PutKeys(uint16_t target, const KeySet& keys);

// A level handle copied from `level` and set before its first entry, so
// that LocalNext walks the level from its start.
class LevelWalk {
  public:
    explicit LevelWalk(uint16_t level);
    // The next entry (key as a one-segment path, value as LocalNext gives it).
    bool Next(uint8_t* key, uint8_t* value, uint16_t* length);
    uint16_t handle() const { return h_.get(); }

  private:
    TempHandle h_;
    bool started_ = false;
};

// Keeps in the level of `result` only the keys that `keys` (normalized)
// holds; sub-levels of `result` stay. Found when a key was kept.
Hits KeepOnly(uint16_t result, const KeySet& keys);

// ---- Scans over a field's index -------------------------------------------------------

// One find or match on one field: the file, the field id, the caller's
// context (loaded for the field).
struct FindScope {
    uint16_t file;
    uint8_t field[256];
    IndexScanContext* ctx;
};

// The records of every word from low to high into `out`; with `within`
// (normalized), only those it holds.
Hits RangeScan(const FindScope& s, const uint8_t* low, const uint8_t* high, bool inclusive,
               KeySet& out, const KeySet* within = nullptr);
// The records of every word (not a phrase) that matches the word holding
// the wildcard bytes 3 and 4 (with `within`: only those it holds).
Hits WildcardScan(const FindScope& s, const uint8_t* pattern, KeySet& out,
                  const KeySet* within = nullptr);
// Records whose field has no whole-value entry (empty fields), and records
// sharing a whole-value entry with another (duplicates).
Hits EmptyFields(const FindScope& s, KeySet& out);
Hits Duplicates(const FindScope& s, KeySet& out);

// The word padded with 0xFF to 60 bytes: every word beginning with it sorts
// at or below it.
void PadWord(const uint8_t* word, uint8_t* out);

// ---- Terms ---------------------------------------------------------------------------------

// The words of a text as the field's index breaks it; "*" and "@" become the
// wildcard bytes when `wildcards` is set. With `whole`, words keep every
// letter (up to 64 bytes) instead of the index's 20.
std::vector<std::vector<uint8_t>> WordsOf(IndexScanContext* ctx, const uint8_t* text, size_t n,
                                          bool wildcards, bool whole = false);

// The candidates (found through the first 20 letters of the words) whose
// field holds, in one value, each of the whole words: equal, or beginning
// with it when `prefix`.
Hits WholeWordsTerm(const FindScope& s, KeySet& candidates,
                    const std::vector<std::vector<uint8_t>>& words, bool prefix, KeySet& out);

// The records of a quoted phrase term ("..." or *"...") and of a whole-value
// pattern ("==" and the rest), verified against the records' values.
Hits PhraseTerm(const FindScope& s, const uint8_t* span, size_t n, KeySet& out);
Hits WholeValueTerm(const FindScope& s, const uint8_t* span, size_t n, KeySet& out);

// Every record of the file (13/R, top level), for terms that no index word narrows.
Hits AllRecords(const FindScope& s, KeySet& out);

// Bytes a stored range bound holds (after its length byte).
constexpr uint8_t kBoundMax = 63;

// The records of the term (the criterion's span of n bytes) on a Text field,
// and on a Number, Date or Time field. `low` is the stored lower bound of a
// range (length-prefixed; empty: the lowest key).
Hits TextTerm(const FindScope& s, const uint8_t* span, size_t n, uint8_t term, uint8_t* low,
              KeySet& out);
Hits ValueTerm(const FindScope& s, const uint8_t* span, size_t n, uint8_t term, uint8_t* low,
               KeySet& out);

// Ok when the field can be searched through its index (the context loaded
// for it), else kFindNotIndexed or kFindNotSearchable.
Result CheckIndexedField(const FindScope& s);

}  // namespace engine
