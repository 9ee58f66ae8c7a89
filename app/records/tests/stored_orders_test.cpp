// Entries of the stored import and export orders.
#include "app/records/stored_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Puts the length in front of a body, which can therefore hold at most 255 bytes.
Bytes P(const Bytes& body) {
    Bytes out{uint8_t(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(StoredOrdersTest, ExportEntriesSplitAtTheirZeroBytes) {
    struct Case {
        Bytes entry, relation, field, rest;
    };
    // The first zero byte ends the relation, a length-prefixed field key follows, and a second
    // zero precedes the rest. In the fourth case the key claims nine bytes but only one is left,
    // so field and rest come out empty.
    const Case cases[] = {
        {P({'R', 0, 2, 1, 7, 0, 'x', 'y'}), P({'R'}), P({1, 7}), P({'x', 'y'})},
        {P({0, 2, 1, 7, 0}), P({}), P({1, 7}), P({})},  // no relationship, no rest
        {P({'R', 'S'}), P({'R', 'S'}), P({}), P({})},   // no zero byte at all
        {P({0, 9, 1}), P({}), P({}), P({})},            // a field key past the end
        {P({0, 2, 1, 7}), P({}), P({1, 7}), P({})},     // no second zero byte
    };
    for (const Case& c : cases) {
        uint8_t relation[256], field[256], rest[256];
        SplitExportOrderEntry(c.entry.data(), relation, field, rest);
        EXPECT_EQ(Bytes(relation, relation + 1 + relation[0]), c.relation);
        EXPECT_EQ(Bytes(field, field + 1 + field[0]), c.field);
        EXPECT_EQ(Bytes(rest, rest + 1 + rest[0]), c.rest);
    }
}

TEST(StoredOrdersTest, ImportEntriesGiveFlagAndField) {
    // The flag starts at 9, so reading 1 proves it was written.
    uint8_t flag = 9, field[6];
    const Bytes entry = P({1, 2, 0x80, 5});
    ASSERT_TRUE(ReadImportOrderEntry(entry.data(), &flag, field));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Bytes(field, field + 4), (Bytes{3, 2, 0x80, 5}));
    // These leave zero, two and six bytes after the flag. Six and their length byte would need
    // seven bytes, one more than field holds.
    for (const Bytes& bad : {P({1}), P({0, 3, 1}), P({0, 5, 1, 2, 3, 4, 5})})
        EXPECT_FALSE(ReadImportOrderEntry(bad.data(), &flag, field));
}

}  // namespace
