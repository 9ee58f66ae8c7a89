// LocalMatch: the records holding a value as a whole (its first line's
// phrase as the index holds it), with the fall-backs to the nearest lower or
// higher value.
#include <vector>

#include "find/find_internal.h"
#include "records/record_calls.h"

namespace engine {

namespace {

constexpr uint8_t kIndexLevel = 1;
constexpr int16_t kNearestLower = 3;
constexpr int16_t kNearestHigher = 4;

bool IsWholeValue(uint16_t length, const uint8_t* value) {
    return length == 0 || value[0] == kEntryValue;
}

}  // namespace

}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalMatch(uint16_t file, const uint8_t* value, const uint8_t* field,
                                    uint16_t result, uint8_t* record, int16_t mode,
                                    IndexScanContext* ctx) {
    using namespace engine;
    WritePendingWritesOf(file);  // the index as the calls before left it
    FindScope s{};
    s.file = file;
    s.ctx = ctx;
    FieldIdOf(field, s.field);
    if (const Result check = CheckIndexedField(s); !check.ok()) return FindCode(check);

    uint8_t phrase[1 + 64];
    {
        std::vector<uint8_t> copy(value, value + 1 + value[0]);
        copy.push_back(0);
        uint8_t* const saved = ctx->value;
        const uint32_t savedLength = ctx->length;
        ctx->value = copy.data();
        ctx->length = value[0];
        FirstLinePhrase(ctx, phrase);
        ctx->value = saved;
        ctx->length = savedLength;
    }
    if (phrase[0] == 0) return kFindNothing;

    TempHandle index, word;
    KeyPath level;
    level.Byte(kIndexLevel).Key(s.field);
    // Without a fall-back the word's records are reached in one search.
    const bool nearest = mode == kNearestLower || mode >= kNearestHigher;
    if (nearest && !LocalGetPtr(file, level.data(), index.get())) return kFindNothing;

    uint8_t key[kKeyRoom];
    uint8_t entry[kEntryValueRoom];
    uint16_t length = 0;
    // The whole-value records of the word at the index handle's hint.
    const auto take = [&](bool bound) {
        if (!bound && LocalSetPtr(index.get(), word.get()) != kRecordDone) return false;
        bool found = false;
        uint8_t r[kKeyRoom];
        while (LocalNext(word.get(), r, entry, &length)) {
            if (!IsWholeValue(length, entry)) continue;
            if (mode == 0 && record && CompareWords(r + 1, record + 1) == 0) continue;
            LocalPut(result, r, nullptr, nullptr);
            found = true;
        }
        return found;
    };
    const auto isWord = [&] { return length == 0 && entry[0] == kStateLevel; };

    KeyPath at;
    at.Word(phrase);
    bool found = false;
    if (!nearest) {
        // The word's sub-level itself (LocalGetPtr finds only a sub-level);
        // failing that, nothing more when the field has no index level.
        KeyPath whole = level;
        whole.Word(phrase);
        found = LocalGetPtr(file, whole.data(), word.get()) && take(true);
        if (!found && !LocalGetPtr(file, level.data(), index.get())) return kFindNothing;
    } else {
        found = LocalGet(index.get(), at.data(), entry, &length) && isWord() && take(false);
    }
    if (!found && mode == kNearestLower) {
        while (!found && LocalPrev(index.get(), key, entry, &length))
            found = isWord() && take(false);
    } else if (!found && mode >= kNearestHigher) {
        while (!found && LocalNext(index.get(), key, entry, &length))
            found = isWord() && take(false);
    }

    if (mode != 0 && record) {
        LevelWalk first(result);
        if (!first.Next(key, entry, &length)) return kFindNothing;
        std::memcpy(record, key, key[0] + 1u);
    }
    return found ? kFindFound : kFindNothing;
}
