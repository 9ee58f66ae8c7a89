// The terms of a criterion on a Text field (index words, prefixes and
// wildcards) and on a Number, Date or Time field (index keys).
#include "engine/character_tables.h"
#include "find/find_internal.h"
#include "intl/intl_text.h"

namespace engine {

namespace {

using Word = std::vector<uint8_t>;  // length-prefixed

bool HasWildcard(const Word& w) {
    for (size_t i = 1; i < w.size(); ++i)
        if (w[i] == kWildcardRun || w[i] == kWildcardOne) return true;
    return false;
}

// Records of every word beginning with w.
Hits PrefixScan(const FindScope& s, const uint8_t* w, KeySet& out) {
    uint8_t padded[1 + 64];
    PadWord(w, padded);
    return RangeScan(s, w, padded, true, out);
}

// Looks each further word up as `look` does and keeps the records of all.
Hits Narrow(const FindScope& s, const std::vector<Word>& words, KeySet& keys,
            Hits (*look)(const FindScope&, const uint8_t*, KeySet&)) {
    Normalize(keys);
    for (size_t i = 1; i < words.size() && !keys.empty(); ++i) {
        KeySet more;
        if (const Hits r = look(s, words[i].data(), more); !r.result.ok()) return r;
        Normalize(more);
        IntersectKeys(keys, more);
    }
    return Hits::Of(!keys.empty());
}

Hits ExactScan(const FindScope& s, const uint8_t* w, KeySet& out) {
    return RangeScan(s, w, w, true, out);
}

// Index words keep 20 letters (word_scanner.cpp): a term word longer than
// that was looked up by its first 20, which other words share. The records
// found stay only when their values hold the whole words, as phrases are
// checked. Words with wildcards are left as the index found them.
Hits KeepWholeWords(const FindScope& s, const uint8_t* span, size_t n, bool prefix,
                    const std::vector<Word>& words, Hits found, KeySet& out) {
    if (!found.Found()) return found;
    const std::vector<Word> whole = WordsOf(s.ctx, span, n, prefix, true);
    std::vector<Word> longer;
    for (size_t i = 0; i < whole.size() && i < words.size(); ++i)
        if (whole[i].size() > words[i].size() && !HasWildcard(whole[i])) longer.push_back(whole[i]);
    if (longer.empty()) return found;
    KeySet candidates;
    candidates.swap(out);
    return WholeWordsTerm(s, candidates, longer, prefix, out);
}

// The upper bound of a range: from the stored lower bound (or the lowest
// key) up to `high` (or above every key).
Hits CloseRange(const FindScope& s, const uint8_t* low, const uint8_t* high, KeySet& out) {
    return RangeScan(s, low[0] ? low : nullptr, high, true, out);
}

}  // namespace

std::vector<std::vector<uint8_t>> WordsOf(IndexScanContext* ctx, const uint8_t* text, size_t n,
                                          bool wildcards, bool whole) {
    std::vector<uint8_t> buffer(n + 2);
    if (n) std::memcpy(buffer.data() + 1, text, n);
    // The context scans the text, in a plain term with "*" and "@" weighing
    // as the wildcard bytes; it is given back as it was however this ends.
    struct Borrow {
        IndexScanContext* ctx;
        uint8_t* value;
        uint32_t length;
        uint8_t star, at, flags;
        ~Borrow() {
            ctx->value = value;
            ctx->length = length;
            ctx->flags = uint8_t((ctx->flags & ~kScanWholeWords) | (flags & kScanWholeWords));
            ctx->table[kCharIndexForm + '*'] = star;
            ctx->table[kCharIndexForm + '@'] = at;
        }
    } borrow{ctx,
             ctx->value,
             ctx->length,
             ctx->table[kCharIndexForm + '*'],
             ctx->table[kCharIndexForm + '@'],
             ctx->flags};
    if (whole) ctx->flags |= kScanWholeWords;
    ctx->value = buffer.data();
    ctx->length = static_cast<uint32_t>(n);
    if (wildcards) {
        ctx->table[kCharIndexForm + '*'] = kWildcardRun;
        ctx->table[kCharIndexForm + '@'] = kWildcardOne;
    }
    std::vector<std::vector<uint8_t>> words;
    StartScan(ctx);
    while (ScanNextWord(ctx)) words.emplace_back(ctx->word, ctx->word + 1 + ctx->word[0]);
    return words;
}

// A term with nothing to look up: duplicates, empty fields, an open range
// end, or an invalid request.
Hits EmptyTerm(const FindScope& s, uint8_t term, uint8_t* low, KeySet& out) {
    switch (term) {
        case kTermDuplicates:
            return Duplicates(s, out);
        case kTermEqual:
            return EmptyFields(s, out);
        case kTermRangeLow:
            low[0] = 0;
            return kNoResultYet;
        case kTermRangeHigh:
            return low[0] ? CloseRange(s, low, nullptr, out) : kNoResultYet;
        default:
            return {kFindInvalid};
    }
}

Hits TextTerm(const FindScope& s, const uint8_t* span, size_t n, uint8_t term, uint8_t* low,
              KeySet& out) {
    if (term == kTermPhrase) return PhraseTerm(s, span, n, out);
    if (term == kTermWhole) return WholeValueTerm(s, span, n, out);
    static const uint8_t kNul = 0;
    const std::vector<Word> words = term == kTermInvalid
                                        ? WordsOf(s.ctx, &kNul, 1, false)
                                        : WordsOf(s.ctx, span, n, term == kTermPlain);
    if (words.empty()) {
        if (term == kTermPlain) return kNoResultYet;  // nothing to look up: ignored
        return EmptyTerm(s, term, low, out);
    }
    const uint8_t* w = words[0].data();
    Hits r;
    switch (term) {
        case kTermPlain:
            r = HasWildcard(words[0]) ? WildcardScan(s, w, out) : PrefixScan(s, w, out);
            if (r.result.ok()) r = Narrow(s, words, out, PrefixScan);
            return KeepWholeWords(s, span, n, true, words, r, out);
        case kTermEqual:
        case kTermInvalid:
            r = ExactScan(s, w, out);
            if (r.result.ok()) r = Narrow(s, words, out, ExactScan);
            return term == kTermEqual ? KeepWholeWords(s, span, n, false, words, r, out) : r;
        case kTermLess:
        case kTermLessEqual:
            return RangeScan(s, nullptr, w, term == kTermLessEqual, out);
        case kTermGreater:
        case kTermGreaterEqual:
            return RangeScan(s, w, nullptr, term == kTermGreaterEqual, out);
        case kTermRangeLow:
            std::memcpy(low, w, 1 + w[0]);
            return kNoResultYet;
        case kTermRangeHigh: {
            uint8_t padded[1 + 64];
            PadWord(w, padded);
            return CloseRange(s, low, padded, out);
        }
        default:
            return {kFindInvalid};
    }
}

Hits ValueTerm(const FindScope& s, const uint8_t* span, size_t n, uint8_t term, uint8_t* low,
               KeySet& out) {
    IndexScanContext* ctx = s.ctx;
    uint8_t text[256];
    if (term == kTermInvalid) {
        text[0] = 1;
        text[1] = 0;
    } else {
        text[0] = static_cast<uint8_t>(n < 255 ? n : 255);
        std::memcpy(text + 1, span, text[0]);
    }
    if (ctx->summary.type == kFieldDate && text[0] == 2 && text[1] == '/' && text[2] == '/') {
        const intl::CivilDate today = intl::Today();
        const DRec d{static_cast<int16_t>(today.month),
                     static_cast<int16_t>(today.day),
                     static_cast<int16_t>(today.year),
                     kDateValid,
                     1,
                     0};
        Intl_DRecToDateStr(&d, text, &ctx->format);
    }
    uint8_t key[256];
    Intl_StrToIndex(ctx->summary.type, text, &ctx->format, key);

    if (key[0] == 0) return EmptyTerm(s, term, low, out);
    if (key[0] > kBoundMax) key[0] = kBoundMax;
    switch (term) {
        case kTermPlain:
        case kTermPhrase:
        case kTermEqual:
        case kTermInvalid:
        case kTermWhole:
            return ExactScan(s, key, out);
        case kTermLess:
        case kTermLessEqual:
            return RangeScan(s, nullptr, key, term == kTermLessEqual, out);
        case kTermGreater:
        case kTermGreaterEqual:
            return RangeScan(s, key, nullptr, term == kTermGreaterEqual, out);
        case kTermRangeLow:
            std::memcpy(low, key, 1 + key[0]);
            return kNoResultYet;
        case kTermRangeHigh:
            return CloseRange(s, low, key, out);
        default:
            return {kFindInvalid};
    }
}

}  // namespace engine
