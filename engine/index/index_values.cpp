// Reading field values for the index, find and match code: the context's
// caches, field ids, and values kept in pieces.
#include <algorithm>

#include "index/index_internal.h"

namespace engine {

namespace {

// Keys of a long value's sub-level that hold no piece: a text the caller
// keeps under 0, and the total length under 0xFF, which ends the pieces.
constexpr uint8_t kPieceNote = 0x00;
constexpr uint8_t kPieceTotal = 0xFF;

}  // namespace

bool PrepareContext(uint16_t file, const uint8_t* field, IndexScanContext* ctx) {
    if (ctx->fileNumber == 0) ctx->language = kNoLanguage;
    return PrepareScanContext(file, field, ctx);
}

bool FieldIdOf(const uint8_t* key, uint8_t* out) {
    std::memcpy(out, key, key[0] + 1u);
    CutToFieldId(out);
    return out[0] != key[0];
}

size_t ReadPieces(uint16_t level, uint16_t pieces, uint8_t* out, size_t room) {
    if (LocalSetPtr(level, pieces) != kRecordDone) return 0;
    uint8_t key[kKeyRoom];
    uint8_t piece[kEntryValueRoom];
    uint16_t length = 0;
    size_t n = 0;
    while (LocalNext(pieces, key, piece, &length)) {
        const bool oneByte = key[1] == 1;
        if (oneByte && key[2] == kPieceTotal) break;
        if ((oneByte && key[2] == kPieceNote) || length == 0) continue;
        const size_t take = std::min<size_t>(length, room - n);
        std::memcpy(out + n, piece, take);
        n += take;
    }
    return n;
}

}  // namespace engine
