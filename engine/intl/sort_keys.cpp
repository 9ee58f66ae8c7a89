// LocalSortKey: a value's index words joined by 0x02, at most 60 bytes.
#include "engine/sort_keys.h"

#include <cstring>

#include "intl/word_scanner.h"

namespace {

constexpr uint8_t kWordSeparator = 0x02;

// The key of a value without words, sorting after the invalid key 0x00 0x01.
void EmptyKey(uint8_t* out) {
    out[0] = 2;
    out[1] = 0x00;
    out[2] = kWordSeparator;
}

}  // namespace

namespace engine {

void MakeSortKey(IndexScanContext* c, uint8_t* out) {
    // Words are added while the key holds at most 60 bytes: room for one more
    // word and its separator past that.
    uint8_t key[kSortKeyMax + sizeof c->word + 1];
    size_t n = 0;
    StartScan(c);
    while (n <= kSortKeyMax && ScanNextWord(c)) {
        std::memcpy(key + n, c->word + 1, c->word[0]);
        n += c->word[0];
        key[n++] = kWordSeparator;
    }
    if (n == 0) return EmptyKey(out);
    n = n > kSortKeyMax ? kSortKeyMax : n - 1;  // a full key is cut, else the last 0x02 goes
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, key, n);
}

}  // namespace engine

QX_EXPORT void WINAPI LocalSortKey(uint16_t file, const uint8_t* fieldKey, uint8_t* out,
                                   IndexScanContext* context) {
    EmptyKey(out);
    if (context->length == 0) return;
    uint8_t field[256];
    const uint8_t* key = nullptr;
    if (fieldKey && fieldKey[0] != 0) {
        std::memcpy(field, fieldKey, fieldKey[0] + 1u);
        engine::CutToFieldId(field);
        key = field;
    }
    if (engine::PrepareScanContext(file, key, context)) engine::MakeSortKey(context, out);
}
