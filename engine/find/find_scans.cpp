// Scans over a field's index 1/F: ranges of words, wildcard words, empty
// fields and duplicate values. Each asks the host after every word whether
// the user wants to stop.
#include <algorithm>
#include <unordered_set>

#include "files/host_callbacks.h"
#include "find/find_internal.h"
#include "index/index_cursor.h"

namespace engine {

namespace {

constexpr uint8_t kIndexLevel = 1;  // 1/F: the index of field F
// 13: every record of the file, a top-level list the record layer keeps
// (beside the records' values under 5); 1/13 would be field 13's index.
constexpr uint8_t kAllRecords = 13;
constexpr uint8_t kPad = 0xFF;
// Room kept ahead for the records a scan collects (grown as needed).
constexpr size_t kRecordsExpected = 1024;

bool IsWholeValue(uint8_t kind) {
    return kind == kEntryBoth || kind == kEntryValue;
}

}  // namespace

void PadWord(const uint8_t* word, uint8_t* out) {
    std::memcpy(out, word, word[0] + 1u);
    while (out[0] < kIndexWordMax) out[++out[0]] = kPad;
}

namespace {

// The key of the entry the cursor gave last.
std::string KeyOf(const LevelCursor& c) {
    return std::string(reinterpret_cast<const char*>(c.key()), c.keyLength());
}

// Key order of a kept key and an entry's key (record keys are short: a
// byte loop).
int CompareKey(const std::string& a, const LevelCursor& e) {
    const uint8_t* key = e.key();
    const size_t length = e.keyLength();
    const size_t n = std::min(a.size(), length);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = static_cast<uint8_t>(a[i]), y = key[i];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < length ? -1 : a.size() > length ? 1 : 0;
}

// The keys a scan keeps: all, or those of a normalized set. The keys asked
// for come mostly in ascending order (a word's records), so the set is
// walked along with them rather than searched each time. A set of short
// keys (record serials) is compared as numbers. Kept keys that are all
// short are gathered as numbers and go into `out` sorted, in one batch, by
// Finish(): the words of a range give their records out of order.
class Keeper {
  public:
    Keeper(const KeySet* within, KeySet& out) : within_(within), out_(out) {
        if (!within) return;
        for (const std::string& k : *within)
            if (k.size() > kShortKeyMax) return;
        packed_.reserve(within->size());
        for (const std::string& k : *within)
            packed_.push_back(PackShortKey(reinterpret_cast<const uint8_t*>(k.data()), k.size()));
        short_ = true;
    }
    void Take(const LevelCursor& e) {
        if (within_ && !(short_ ? HoldsShort(e) : Holds(e))) return;
        if (!within_ && gather_) {
            if (e.keyLength() <= kShortKeyMax) {
                gathered_.push_back(PackShortKey(e.key(), e.keyLength()));
                return;
            }
            Finish();  // a long key: the rest go in as they come
            gather_ = false;
        }
        out_.emplace_back(reinterpret_cast<const char*>(e.key()), e.keyLength());
    }
    // Puts the keys gathered as numbers into `out`.
    void Finish() {
        if (gathered_.empty()) return;
        AppendSortedShortKeys(gathered_, out_);
        gathered_.clear();
    }

  private:
    bool Holds(const LevelCursor& e) {
        const KeySet& v = *within_;
        if (at_ > 0 && CompareKey(v[at_ - 1], e) >= 0) {  // below the last one: searched for
            at_ = size_t(
                std::partition_point(v.begin(), v.begin() + std::ptrdiff_t(at_),
                                     [&](const std::string& k) { return CompareKey(k, e) < 0; }) -
                v.begin());
        }
        while (at_ < v.size() && CompareKey(v[at_], e) < 0) ++at_;
        return at_ < v.size() && CompareKey(v[at_], e) == 0;
    }
    // Holds for a set of short keys, compared as numbers.
    bool HoldsShort(const LevelCursor& e) {
        if (e.keyLength() > kShortKeyMax) return false;  // longer than every kept key
        const uint32_t k = PackShortKey(e.key(), e.keyLength());
        const std::vector<uint32_t>& v = packed_;
        if (at_ > 0 && v[at_ - 1] >= k)
            at_ =
                size_t(std::lower_bound(v.begin(), v.begin() + std::ptrdiff_t(at_), k) - v.begin());
        while (at_ < v.size() && v[at_] < k) ++at_;
        return at_ < v.size() && v[at_] == k;
    }

    const KeySet* within_;
    KeySet& out_;
    std::vector<uint32_t> packed_;    // the set's keys as numbers, when all are short
    std::vector<uint32_t> gathered_;  // kept keys as numbers, not yet in out_
    bool short_ = false;
    bool gather_ = true;
    size_t at_ = 0;  // the first kept key not below the last key asked for
};

// The records of the word the cursor has just given: take(entry, kind) for
// each, a nested sub-level counting as a record of kind "both" (as the
// record calls list it).
template <typename Take>
void ReadRecords(LevelCursor& index, Take take) {
    index.Enter();
    while (index.Next()) {
        take(index, index.valueLength() == 0 ? kEntryBoth : index.FirstValueByte());
    }
}

// Visits the words of the field's index from `low` (null: from the first;
// low itself only when inclusive) up to `high` (null: to the last; high
// itself only when inclusive), asking the host after each word whether to go
// on: visit(word, cursor), which may read the word's records with
// ReadRecords. kFindCancelled when the user stopped it, else ok.
template <typename Visit>
Result WalkWords(const FindScope& s, const uint8_t* low, const uint8_t* high, bool inclusive,
                 Visit visit) {
    tree::Path rel;
    const uint8_t indexLevel = kIndexLevel;
    tree::AddSegment(&rel, &indexLevel, 1);
    tree::AddSegment(&rel, s.field + 2, s.field[1]);  // a one-segment path
    LevelCursor index(s.file, rel);
    if (!index.Seek(low ? low + 1 : nullptr, low ? low[0] : 0)) return Result();

    uint8_t w[kKeyRoom];
    // Visits the word w; true when the user asked to stop. The host may have
    // changed the file meanwhile: the walk then finds its place again.
    const auto step = [&] {
        visit(static_cast<const uint8_t*>(w), index);
        if (!UpdateProgress(s.ctx->progress, 0)) return true;
        if (index.Moved()) index.Seek(w + 1, w[0], true);
        return false;
    };
    bool first = low != nullptr;
    while (index.Next()) {
        const bool isWord = index.state() == kEntrySubLevel;
        w[0] = index.keyLength();
        std::memcpy(w + 1, index.key(), w[0]);
        if (first && CompareWords(w, low) == 0) {
            first = false;
            if (inclusive && isWord && step()) return kFindCancelled;
            if (high && CompareWords(low, high) >= 0) return Result();  // one word
            continue;
        }
        first = false;
        if (!isWord) continue;
        if (high) {
            const int c = CompareWords(w, high);
            if (c > 0 || (c == 0 && !inclusive)) break;
            if (c == 0) return step() ? Result(kFindCancelled) : Result();
        }
        if (step()) return kFindCancelled;
    }
    return Result();
}

}  // namespace

Hits RangeScan(const FindScope& s, const uint8_t* low, const uint8_t* high, bool inclusive,
               KeySet& out, const KeySet* within) {
    const size_t before = out.size();
    if (!within) out.reserve(before + kRecordsExpected);
    Keeper keep(within, out);
    const Result r = WalkWords(s, low, high, inclusive, [&](const uint8_t*, LevelCursor& c) {
        ReadRecords(c, [&](const LevelCursor& e, uint8_t) { keep.Take(e); });
    });
    keep.Finish();
    if (!r.ok()) return {r};
    return Hits::Of(out.size() > before);
}

Hits WildcardScan(const FindScope& s, const uint8_t* pattern, KeySet& out, const KeySet* within) {
    size_t p = 1;
    while (p <= pattern[0] && pattern[p] != kWildcardRun && pattern[p] != kWildcardOne) ++p;
    const Pattern match = WordPattern(pattern);
    uint8_t low[1 + 64], high[1 + 64];
    const bool fromStart = p == 1;
    if (!fromStart) {
        low[0] = static_cast<uint8_t>(p - 1);
        std::memcpy(low + 1, pattern + 1, p - 1);
        PadWord(low, high);
    }
    const size_t before = out.size();
    if (!within) out.reserve(before + kRecordsExpected);
    Keeper keep(within, out);
    const Result r =
        WalkWords(s, fromStart ? nullptr : low, fromStart ? nullptr : high, true,
                  [&](const uint8_t* w, LevelCursor& c) {
                      if (std::memchr(w + 1, kPhraseSeparator, w[0])) return;
                      if (!MatchPattern(match, w + 1, w[0])) return;
                      ReadRecords(c, [&](const LevelCursor& e, uint8_t) { keep.Take(e); });
                  });
    keep.Finish();
    if (!r.ok()) return {r};
    return Hits::Of(out.size() > before);
}

Hits AllRecords(const FindScope& s, KeySet& out) {
    tree::Path rel;
    const uint8_t list = kAllRecords;
    tree::AddSegment(&rel, &list, 1);
    LevelCursor records(s.file, rel);
    if (!records.Seek(nullptr, 0)) return {};
    const size_t before = out.size();
    while (records.Next()) out.push_back(KeyOf(records));
    return Hits::Of(out.size() > before);
}

Hits EmptyFields(const FindScope& s, KeySet& out) {
    std::unordered_set<std::string> held;  // records with a whole-value entry
    const Result r = WalkWords(s, nullptr, nullptr, true, [&](const uint8_t*, LevelCursor& c) {
        ReadRecords(c, [&](const LevelCursor& e, uint8_t kind) {
            if (IsWholeValue(kind)) held.insert(KeyOf(e));
        });
    });
    if (!r.ok()) return {r};
    KeySet all;
    static_cast<void>(AllRecords(s, all));  // nothing it gives ends the scan
    const size_t before = out.size();
    for (std::string& k : all)
        if (!held.count(k)) out.push_back(std::move(k));
    return Hits::Of(out.size() > before);
}

Hits Duplicates(const FindScope& s, KeySet& out) {
    const size_t before = out.size();
    KeySet same;
    const Result r = WalkWords(s, nullptr, nullptr, true, [&](const uint8_t*, LevelCursor& c) {
        same.clear();
        ReadRecords(c, [&](const LevelCursor& e, uint8_t kind) {
            if (IsWholeValue(kind)) same.push_back(KeyOf(e));
        });
        if (same.size() > 1) out.insert(out.end(), same.begin(), same.end());
    });
    if (!r.ok()) return {r};
    return Hits::Of(out.size() > before);
}

}  // namespace engine
