// Index words back to display text (LocalTextIndexToStr).
#include "engine/character_tables.h"
#include "index/index_internal.h"

QX_EXPORT void WINAPI LocalTextIndexToStr(uint16_t file, const uint8_t* field, uint8_t* word,
                                          IndexScanContext* ctx) {
    if (word[0] == 0 || !engine::PrepareContext(file, field, ctx)) return;
    if (word[0] == 2 && word[1] == 0x00 && word[2] == 0x01) {  // the invalid key
        word[0] = 1;
        word[1] = '?';
        return;
    }
    // From the last byte to the first, so that each byte's predecessor is
    // still read as stored: a word's first letter (the start, or after a
    // join or a phrase separator) shows as a capital.
    const uint8_t* display = ctx->table + kCharDisplayForm;
    const uint8_t* capital = ctx->table + kCharDisplayCase;
    for (int i = word[0]; i >= 1; --i) {
        const uint8_t shown = display[word[i]];
        const bool starts = i == 1 || word[i - 1] == kWordJoin || word[i - 1] == kPhraseSeparator;
        word[i] = starts ? capital[shown] : shown;
    }
}
