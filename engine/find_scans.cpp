// Scans over a field's index 1/F: ranges of words, wildcard words, empty
// fields and duplicate values. Each asks the host after every word whether
// the user wants to stop.
#include <unordered_set>

#include "find_internal.h"
#include "host_callbacks.h"

namespace engine {

namespace {

constexpr uint8_t kIndexLevel = 1;  // 1/F: the index of field F
constexpr uint8_t kRecordList = 1;  // 1/13: every record of the file
constexpr uint8_t kAllRecords = 13;
constexpr uint8_t kPad = 0xFF;
constexpr int kFewRecords = 32;

bool IsWholeValue(uint8_t kind) {
    return kind == kEntryBoth || kind == kEntryValue;
}

}  // namespace

void PadWord(const uint8_t* word, uint8_t* out) {
    std::memcpy(out, word, word[0] + 1u);
    while (out[0] < kIndexWordMax) out[++out[0]] = kPad;
}

namespace {

// Steps the index handle to the word after `word` without walking through
// the records of `word`: the key `word` 0x00 is the lowest key above it, so
// it is looked up (found: it is the next word) and the walk goes on from
// where the search stopped. False at the level's end.
bool NextWord(uint16_t index, const uint8_t* word, uint8_t* key, uint8_t* value, uint16_t* length) {
    if (word[0] >= kKeyRoom - 3) return LocalNext(index, key, value, length);
    uint8_t above[kKeyRoom];
    above[0] = static_cast<uint8_t>(word[0] + 1);
    std::memcpy(above + 1, word + 1, word[0]);
    above[above[0]] = 0x00;
    KeyPath path;
    path.Word(above);
    if (!LocalGet(index, path.data(), value, length)) return LocalNext(index, key, value, length);
    key[0] = static_cast<uint8_t>(above[0] + 1);
    std::memcpy(key + 1, above, above[0] + 1u);
    return true;
}

}  // namespace

uint8_t WalkWords(const FindScope& s, const uint8_t* low, const uint8_t* high, bool inclusive,
                  const WordVisitor& visit) {
    TempHandle index, word;
    KeyPath level;
    level.Byte(kIndexLevel).Key(s.field);
    if (!LocalGetPtr(s.file, level.data(), index.get())) return kFindNothing;

    uint8_t key[kKeyRoom];
    uint8_t value[kEntryValueRoom];
    uint16_t length = 0;
    int read = -1;  // records read of the current word; -1 when not read
    const WordRecords records = [&](const RecordVisitor& v) {
        if (LocalSetPtr(index.get(), word.get()) != kRecordDone) return;
        uint8_t r[kKeyRoom];
        uint8_t kind[kEntryValueRoom];
        uint16_t n = 0;
        for (read = 0; LocalNext(word.get(), r, kind, &n); ++read)
            v(r, n == 0 ? kEntryBoth : kind[0]);
    };
    // Past a word of few records, stepping over them is cheaper than a search.
    const auto next = [&](const uint8_t* w) {
        const bool few = read >= 0 && read <= kFewRecords;
        read = -1;
        return few ? LocalNext(index.get(), key, value, &length)
                   : NextWord(index.get(), w, key, value, &length);
    };
    // Visits a word; true when the user asked to stop.
    const auto step = [&](const uint8_t* w) {
        visit(w, records);
        return !UpdateProgress(s.ctx->progress, 0);
    };
    const auto isWord = [&] { return length == 0 && value[0] == kStateLevel; };

    bool more;
    if (low) {
        KeyPath at;
        at.Word(low);
        if (LocalGet(index.get(), at.data(), value, &length)) {
            if (inclusive && isWord() && step(low)) return kFindCancelled;
            if (high && CompareWords(low, high) >= 0) return kFindNothing;  // one word
            more = next(low);
        } else {
            more = LocalNext(index.get(), key, value, &length);
        }
    } else {
        more = LocalNext(index.get(), key, value, &length);
    }
    uint8_t w[kKeyRoom];
    for (; more; more = next(w)) {
        std::memcpy(w, key + 1, key[1] + 1u);
        if (!isWord()) continue;
        if (high) {
            const int c = CompareWords(w, high);
            if (c > 0 || (c == 0 && !inclusive)) break;
            if (c == 0) return step(w) ? kFindCancelled : kFindNothing;
        }
        if (step(w)) return kFindCancelled;
    }
    return kFindNothing;
}

uint8_t RangeScan(const FindScope& s, const uint8_t* low, const uint8_t* high, bool inclusive,
                  KeySet& out) {
    const size_t before = out.size();
    const uint8_t r =
        WalkWords(s, low, high, inclusive, [&](const uint8_t*, const WordRecords& records) {
            records([&](const uint8_t* key, uint8_t) { out.push_back(KeyOf(key)); });
        });
    if (r == kFindCancelled) return r;
    return out.size() > before ? kFindFound : kFindNothing;
}

uint8_t WildcardScan(const FindScope& s, const uint8_t* pattern, KeySet& out) {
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
    const uint8_t r =
        WalkWords(s, fromStart ? nullptr : low, fromStart ? nullptr : high, true,
                  [&](const uint8_t* w, const WordRecords& records) {
                      if (std::memchr(w + 1, kPhraseSeparator, w[0])) return;
                      if (!MatchPattern(match, w + 1, w[0])) return;
                      records([&](const uint8_t* key, uint8_t) { out.push_back(KeyOf(key)); });
                  });
    if (r == kFindCancelled) return r;
    return out.size() > before ? kFindFound : kFindNothing;
}

uint8_t AllRecords(const FindScope& s, KeySet& out) {
    TempHandle list;
    KeyPath level;
    level.Byte(kRecordList).Byte(kAllRecords);
    if (!LocalGetPtr(s.file, level.data(), list.get())) return kFindNothing;
    uint8_t key[kKeyRoom];
    uint8_t value[kEntryValueRoom];
    uint16_t length = 0;
    const size_t before = out.size();
    while (LocalNext(list.get(), key, value, &length)) out.push_back(KeyOf(key));
    return out.size() > before ? kFindFound : kFindNothing;
}

uint8_t EmptyFields(const FindScope& s, KeySet& out) {
    std::unordered_set<std::string> held;  // records with a whole-value entry
    const uint8_t r =
        WalkWords(s, nullptr, nullptr, true, [&](const uint8_t*, const WordRecords& records) {
            records([&](const uint8_t* key, uint8_t kind) {
                if (IsWholeValue(kind)) held.insert(KeyOf(key));
            });
        });
    if (r == kFindCancelled) return r;
    KeySet all;
    AllRecords(s, all);
    const size_t before = out.size();
    for (std::string& k : all)
        if (!held.count(k)) out.push_back(std::move(k));
    return out.size() > before ? kFindFound : kFindNothing;
}

uint8_t Duplicates(const FindScope& s, KeySet& out) {
    const size_t before = out.size();
    KeySet same;
    const uint8_t r =
        WalkWords(s, nullptr, nullptr, true, [&](const uint8_t*, const WordRecords& records) {
            same.clear();
            records([&](const uint8_t* key, uint8_t kind) {
                if (IsWholeValue(kind)) same.push_back(KeyOf(key));
            });
            if (same.size() > 1) out.insert(out.end(), same.begin(), same.end());
        });
    if (r == kFindCancelled) return r;
    return out.size() > before ? kFindFound : kFindNothing;
}

}  // namespace engine
