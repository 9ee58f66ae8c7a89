// LocalBigPut: a value stored as the key's ordinary value, or in the long
// form of engine/long_values.h.
#include <algorithm>

#include "base/block_format.h"
#include "engine/long_values.h"
#include "engine/records.h"
#include "engine/serial_numbers.h"
#include "records/handle_places.h"
#include "records/level_values.h"
#include "values/long_value_memory.h"
#include "values/long_values_internal.h"

namespace engine {

int PieceSize(uint16_t level, const uint8_t* key, const uint8_t* serial) {
    const int serialPath = serial[0];
    const bool longKey = serial[2] > 63;  // no one-byte key form
    const int keyPath = key[0];
    const int rule = kPieceBase - serialPath - (longKey ? 1 : 0) - std::max(keyPath - 2, 0);
    // The piece shares its block with the open-level entries of every level
    // around it: the handle's level, the key's, and the key's own sub-level.
    const int prefix = static_cast<int>(PlaceOf(level).level.size()) + keyPath;
    const int entry = 1 + (longKey ? serial[1] : 0) + 3;  // kind, key, 0xFF and 2-byte length
    return std::min({rule, static_cast<int>(kLongestPlainValue),
                     static_cast<int>(kEntryAreaSize) - prefix - entry});
}

}  // namespace engine

QX_EXPORT int16_t WINAPI LocalBigPut(BigValueParams* p) {
    using namespace engine;
    if (!p || !p->key || p->key[0] == 0 || p->length < 0 || p->offset < 0)
        return kRecordBadArgument;
    ValueMemory memory(p);
    if (!memory.Exists() ||
        static_cast<uint64_t>(p->offset) + static_cast<uint64_t>(p->length) > memory.Size())
        return kRecordBadArgument;
    const uint8_t* data = nullptr;
    if (p->length > 0) {
        const uint8_t* held = memory.Hold();
        if (!held) return kRecordBadArgument;
        data = held + p->offset;
    }
    if (p->length <= kLongestPlainValue && !p->forceLong) {
        const uint16_t n = static_cast<uint16_t>(p->length);
        return LocalPut(p->engineHandle, p->key, data, &n);
    }

    // Each piece (and the total after them) sorts after the one put before
    // it, just before the level's close: no search finds where it goes.
    uint16_t pieces = 0;
    if (const int16_t error = LocalGetNewId(&pieces)) return error;
    int16_t result = LocalPutPtr(p->engineHandle, p->key, pieces);
    uint8_t serial[10] = {0};
    for (int32_t done = 0; result == kRecordDone && done < p->length;) {
        LocalIncSerNum(serial, 1);
        const int size = PieceSize(p->engineHandle, p->key, serial);
        if (size < 1) {
            result = kRecordBadArgument;
            break;
        }
        const uint16_t n = static_cast<uint16_t>(std::min(size, p->length - done));
        result = PutBeforeClose(pieces, serial, data + done, n);
        done += n;
    }
    if (result == kRecordDone) {
        uint8_t total[5] = {0};
        Put32(total + 1, static_cast<uint32_t>(p->length));
        const uint16_t n = sizeof total;
        result = PutBeforeClose(pieces, kTotalKey, total, n);
    }
    LocalFreeId(pieces);
    return result;
}
