// Qualified field references: repetition suffixes, the related form, and
// taking references apart again.
#include "app/records/field_refs.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const uint8_t* key) {
    return Bytes(key, key + 1 + key[0]);
}

TEST(FieldRefTest, ComposeAndSplitRoundTrip) {
    const uint8_t field[] = {2, 1, 5};
    const uint8_t twoByteField[] = {3, 2, 0x80, 0x07};
    const uint8_t relation[] = {2, 1, 3};
    const uint8_t none[] = {0};
    struct Case {
        const uint8_t* relation;
        const uint8_t* field;
        uint16_t repetition;
        Bytes ref;
    };
    const Case cases[] = {
        {none, field, 1, {2, 1, 5}},
        {none, field, 2, {3, 2, 5, 2}},
        {none, field, 127, {3, 2, 5, 127}},
        {none, field, 128, {4, 3, 5, 128, 0}},
        {none, field, 130, {4, 3, 5, 128, 2}},
        {none, field, 600, {4, 3, 5, 129, 216}},
        {none, twoByteField, 130, {5, 4, 0x80, 0x07, 128, 2}},
        {relation, field, 1, {6, 5, 0, 1, 3, 1, 5}},
        {relation, twoByteField, 3, {8, 7, 0, 1, 3, 2, 0x80, 0x07, 3}},
    };
    for (const Case& c : cases) {
        uint8_t ref[kFieldRefRoom];
        ComposeFieldRef(c.relation, c.field, c.repetition, ref);
        EXPECT_EQ(Of(ref), c.ref) << c.repetition;
        uint8_t rel[kFieldRefRoom];
        uint16_t repetition = 0;
        SplitFieldRef(ref, rel, &repetition);
        EXPECT_EQ(repetition, c.repetition);
        EXPECT_EQ(Of(ref), Of(c.field));
        EXPECT_EQ(Of(rel), Of(c.relation));
    }
}

TEST(FieldRefTest, EdgeKeys) {
    uint8_t catalogZero[kFieldRefRoom] = {2, 1, 0};
    uint8_t rel[kFieldRefRoom];
    uint16_t repetition = 0;
    SplitFieldRef(catalogZero, rel, &repetition);
    EXPECT_EQ(rel[0], 0) << "catalogue key 0 is no related form";
    EXPECT_EQ(Of(catalogZero), (Bytes{2, 1, 0}));
    EXPECT_EQ(repetition, 1);

    // A relation longer than the reference holds is not read past its end.
    uint8_t overrun[kFieldRefRoom] = {5, 4, 0, 253, 1, 2};
    SplitFieldRef(overrun, rel, &repetition);
    EXPECT_EQ(rel[0], 0);
    // A relation and field too long for one key compose to no reference.
    uint8_t longKey[kFieldRefRoom] = {200};
    uint8_t composed[kFieldRefRoom];
    ComposeFieldRef(longKey, longKey, 1, composed);
    EXPECT_EQ(composed[0], 0);

    uint8_t empty[kFieldRefRoom] = {0};
    AppendRepetitionSuffix(empty, 3);
    EXPECT_EQ(Of(empty), (Bytes{1, 3}));
    uint8_t one[kFieldRefRoom] = {2, 1, 9};
    AppendRepetitionSuffix(one, 1);
    EXPECT_EQ(Of(one), (Bytes{2, 1, 9}));

    // A suffix grows the key up to what a path holds and never past the
    // caller's room: one key more is the empty key.
    struct Long {
        uint8_t length;
        uint16_t repetition;
        uint8_t grown;
    };
    for (const Long c :
         {Long{253, 200, 255}, Long{254, 2, 255}, Long{254, 200, 0}, Long{255, 2, 0}}) {
        std::array<uint8_t, kFieldRefRoom + 2> room;
        room.fill(0xEE);
        room[0] = c.length;
        room[1] = uint8_t(c.length - 1);
        AppendRepetitionSuffix(room.data(), c.repetition);
        EXPECT_EQ(room[0], c.grown) << int(c.length) << "+" << c.repetition;
        if (c.grown) {
            EXPECT_EQ(room[1], c.grown - 1);
        }
        EXPECT_EQ(room[kFieldRefRoom], 0xEE) << int(c.length) << "+" << c.repetition;
        EXPECT_EQ(room[kFieldRefRoom + 1], 0xEE) << int(c.length) << "+" << c.repetition;
    }
}

}  // namespace
