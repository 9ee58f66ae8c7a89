// Breaking a value into its index entries: words and line phrases.
#include <cstring>

#include "index/index_internal.h"

namespace engine {

namespace {

constexpr size_t kWordRoom = sizeof(IndexScanContext::word) - 1;

// A length-prefixed word or phrase of at most kIndexWordMax bytes.
struct Phrase {
    uint8_t bytes[1 + kWordRoom];

    void Start(const uint8_t* word) { std::memcpy(bytes, word, 1 + word[0]); }
    // Appends the separator and the word; false when the phrase had to be
    // cut to kIndexWordMax bytes.
    bool Add(const uint8_t* word) {
        const size_t n = bytes[0] + 1 + word[0];
        if (n > static_cast<size_t>(kIndexWordMax)) {
            uint8_t joined[1 + 2 * kWordRoom];
            std::memcpy(joined, bytes, 1 + bytes[0]);
            joined[1 + bytes[0]] = kPhraseSeparator;
            std::memcpy(joined + 2 + bytes[0], word + 1, word[0]);
            std::memcpy(bytes + 1, joined + 1, kIndexWordMax);
            bytes[0] = kIndexWordMax;
            return false;
        }
        bytes[1 + bytes[0]] = kPhraseSeparator;
        std::memcpy(bytes + 2 + bytes[0], word + 1, word[0]);
        bytes[0] = static_cast<uint8_t>(n);
        return true;
    }
};

}  // namespace

void BreakValue(IndexScanContext* ctx, bool merge, const EntrySink& sink) {
    StartScan(ctx);
    if (!ScanNextWord(ctx)) return;

    Phrase phrase;
    phrase.Start(ctx->word);
    bool firstLine = true;
    bool phraseOpen = true;
    // The line so far is its first word alone, and no entry holds it yet.
    bool single = true;
    uint8_t lineFirst[1 + kWordRoom];
    std::memcpy(lineFirst, ctx->word, 1 + ctx->word[0]);

    while (ScanNextWord(ctx)) {
        const uint8_t* w = ctx->word;
        if ((firstLine || phraseOpen) && (ctx->flags & kScanAfterReturn)) {
            sink(phrase.bytes, single ? kEntryBoth : kEntryValue, merge);
            merge = true;
            firstLine = false;
            phrase.Start(w);
            std::memcpy(lineFirst, w, 1 + w[0]);
            single = true;
            continue;
        }
        if (single) {
            sink(lineFirst, kEntryWord, merge);
            single = false;
        }
        sink(w, kEntryWord, merge);
        if (phraseOpen) phraseOpen = phrase.Add(w);
    }
    if (firstLine || phraseOpen)
        sink(phrase.bytes, single ? kEntryBoth : kEntryValue, merge);
    else if (single)
        sink(lineFirst, kEntryWord, merge);  // a last one-word line after a cut phrase
}

void FirstLinePhrase(IndexScanContext* ctx, uint8_t* out) {
    out[0] = 0;
    StartScan(ctx);
    if (!ScanNextWord(ctx)) return;
    Phrase phrase;
    phrase.Start(ctx->word);
    while (ScanNextWord(ctx) && !(ctx->flags & kScanAfterReturn) && phrase.Add(ctx->word)) {
    }
    std::memcpy(out, phrase.bytes, 1 + phrase.bytes[0]);
}

}  // namespace engine
