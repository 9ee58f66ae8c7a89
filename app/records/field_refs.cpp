// Building and taking apart qualified field references.
#include "app/records/field_refs.h"

#include <array>
#include <cstring>
#include <span>

#include "app/slots/catalog_keys.h"
#include "engine/key_path.h"

namespace {

constexpr uint16_t kTwoByteSuffix = 128;
constexpr uint8_t kRelatedMark = 0;

}  // namespace

void AppendRepetitionSuffix(uint8_t* key, uint16_t repetition) {
    if (repetition <= 1) return;
    uint8_t suffix[2];
    size_t s = 0;
    if (repetition < kTwoByteSuffix) {
        suffix[s++] = uint8_t(repetition);
    } else {
        const uint16_t above = uint16_t(repetition - kTwoByteSuffix);
        suffix[s++] = uint8_t(kTwoByteSuffix + above / 256);
        suffix[s++] = uint8_t(above % 256);
    }
    if (key[0] == 0) {
        key[0] = uint8_t(s);
        std::memcpy(key + 1, suffix, s);
        return;
    }
    // The key's one segment (its bytes after the count byte) grows by the
    // suffix; a segment no path holds leaves the empty key.
    std::array<uint8_t, kKeyPathMaxBytes + sizeof suffix> segment;
    const size_t had = key[0] - 1u;
    std::memcpy(segment.data(), key + 2, had);
    std::memcpy(segment.data() + had, suffix, s);
    const KeyPath grown{std::span<const uint8_t>(segment.data(), had + s)};
    std::memcpy(key, grown.data(), grown.bytes().size());
}

void ParseRepetitionSuffix(uint8_t* key, uint16_t* repetition) {
    const uint8_t n = key[0];
    TrimSerialKey(key);
    const uint8_t i = uint8_t(key[0] + 1);
    if (i > n)
        *repetition = 1;
    else if (i == n)
        *repetition = key[i];
    else
        *repetition = uint16_t((key[i] - kTwoByteSuffix) * 256 + key[i + 1] + kTwoByteSuffix);
}

void ComposeFieldRef(const uint8_t* relation, const uint8_t* field, uint16_t repetition,
                     uint8_t* ref) {
    if (relation[0] == 0) {
        std::memmove(ref, field, field[0] + 1u);
    } else {
        // Mark, count, relation and field must fit one key: a longer pair
        // gives the empty reference, which names no field.
        if (3u + relation[0] + field[0] > 255u) {
            ref[0] = 0;
            return;
        }
        uint8_t out[kFieldRefRoom];
        size_t at = 1;
        ++at;  // the count byte, set below
        out[at++] = kRelatedMark;
        std::memcpy(out + at, relation + 1, relation[0]);
        at += relation[0];
        std::memcpy(out + at, field + 1, field[0]);
        at += field[0];
        out[0] = uint8_t(at - 1);
        out[1] = uint8_t(out[0] - 1);
        std::memcpy(ref, out, at);
    }
    AppendRepetitionSuffix(ref, repetition);
}

void SplitFieldRef(uint8_t* ref, uint8_t* relation, uint16_t* repetition) {
    relation[0] = 0;
    // A related form whose relation runs past the reference is no related
    // form: the key stays whole and names no field.
    if (ref[0] > 2 && ref[2] == kRelatedMark && ref[3] + 3u <= ref[0]) {
        const uint8_t m = ref[3];
        relation[0] = uint8_t(m + 1);
        std::memcpy(relation + 1, ref + 3, m + 1u);
        const uint8_t removed = uint8_t(m + 3);  // count byte, mark, m and its bytes
        const uint8_t rest = uint8_t(ref[0] - removed);
        std::memmove(ref + 1, ref + 1 + removed, rest);
        ref[0] = rest;
    }
    ParseRepetitionSuffix(ref, repetition);
}
