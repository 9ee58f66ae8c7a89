// Serial numbers: counting across the length boundaries, the level counter
// under key 00, and cutting paths back to their serial.
#include "engine/serial_numbers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "record_test_support.h"

namespace {

using ByteList = std::vector<uint8_t>;

// A serial path from its number bytes (empty: no serial yet).
ByteList Serial(const ByteList& number) {
    if (number.empty()) return ByteList(10, 0);
    ByteList s = {static_cast<uint8_t>(number.size() + 1), static_cast<uint8_t>(number.size())};
    s.insert(s.end(), number.begin(), number.end());
    s.resize(10, 0);
    return s;
}
ByteList Number(const ByteList& s) {
    return s[0] == 0 ? ByteList{} : ByteList(s.begin() + 2, s.begin() + 1 + s[0]);
}

TEST(SerialNumbers, IncrementGrowsAtEachLengthBoundary) {
    struct Case {
        ByteList before;
        uint16_t amount;
        ByteList after;  // empty: refused, unchanged
    } cases[] = {
        {{}, 1, {0x01}},
        {{0x00}, 1, {0x01}},
        {{0x7E}, 1, {0x7F}},
        {{0x7F}, 1, {0x80, 0x00}},
        {{0x7E}, 5, {0x80, 0x03}},
        {{0x7F}, 0x200, {0x81, 0xFF}},
        {{0xBF, 0xFE}, 1, {0xBF, 0xFF}},
        {{0xBF, 0xFF}, 1, {0xC0, 0x00, 0x00}},
        {{0xDF, 0xFF, 0xFF}, 1, {0xE0, 0x00, 0x00, 0x00}},
        {{0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, {0xFE, 0, 0, 0, 0, 0, 0, 0}},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
         1,
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, {}},  // the last serial
        {{0x85}, 1, {}},                                            // 85 begins a 2-byte number
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}, 1, {}},  // 9 bytes
    };
    for (const Case& c : cases) {
        ByteList s = Serial(c.before);
        const ByteList original = s;
        const bool done = LocalIncSerNum(s.data(), c.amount);
        if (c.after.empty()) {
            EXPECT_FALSE(done);
            EXPECT_EQ(s, original);
        } else {
            EXPECT_TRUE(done);
            EXPECT_EQ(Number(s), c.after) << "amount " << c.amount;
        }
    }
}

TEST(SerialNumbers, CountingSortsByteByByteAndAmountsAreSteps) {
    ByteList s = Serial({});
    ByteList previous;
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(LocalIncSerNum(s.data(), 1));
        const ByteList number = Number(s);
        // The first byte tells the length.
        int ones = 0;
        while (ones < 8 && (number[0] & (0x80 >> ones))) ++ones;
        ASSERT_EQ(number.size(), size_t(ones + 1));
        ASSERT_LT(previous, number);  // lexicographic byte order
        previous = number;
    }
    for (uint16_t amount : std::initializer_list<uint16_t>{2, 127, 128, 300, 16383, 16384, 65535}) {
        ByteList a = Serial({0x7D}), b = a;
        ASSERT_TRUE(LocalIncSerNum(a.data(), amount));
        for (int i = 0; i < amount; ++i) ASSERT_TRUE(LocalIncSerNum(b.data(), 1));
        EXPECT_EQ(a, b) << amount;
    }
}

TEST(SerialNumbers, TruncationCutsToTheLeadingSerial) {
    struct Case {
        ByteList path, after;
        bool cut;
    } cases[] = {
        {{5, 4, 0x85, 1, 2, 3}, {3, 2, 0x85, 1}, true},
        {{5, 1, 0x05, 2, 1, 7}, {2, 1, 0x05}, true},
        {{3, 2, 0x85, 1}, {3, 2, 0x85, 1}, false},  // already a serial
        {{3, 2, 0xC1, 1}, {3, 2, 0xC1, 1}, false},  // C1 needs three bytes
        {{2, 1, 0xFF}, {2, 1, 0xFF}, false},        // FF begins no serial
        {{0}, {0}, false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(LocalTruncSer(c.path.data()) != 0, c.cut);
        EXPECT_EQ(ByteList(c.path.begin(), c.path.begin() + 1 + c.path[0]), c.after);
    }
}

class LevelCounter : public enginetest::RecordTest {};

TEST_F(LevelCounter, StartsAtOneAndIsStoredUnderKey00) {
    uint8_t serial[10];
    ASSERT_EQ(LocalGetSerNum(h_, serial), 0);
    EXPECT_EQ(ByteList(serial, serial + 3), (ByteList{2, 1, 1}));
    ASSERT_EQ(LocalGetSerNum(h_, serial), 0);
    EXPECT_EQ(ByteList(serial, serial + 3), (ByteList{2, 1, 2}));
    std::vector<uint8_t> stored;
    ASSERT_TRUE(Get({std::string(1, '\0')}, &stored));
    EXPECT_EQ(stored, (ByteList{1, 2}));

    // A bare number is read as one; a sub-level under 00 is no counter.
    ASSERT_EQ(Put({std::string(1, '\0')}, {0x7F}), 0);
    ASSERT_EQ(LocalGetSerNum(h_, serial), 0);
    EXPECT_EQ(ByteList(serial, serial + 4), (ByteList{3, 2, 0x80, 0x00}));
    ASSERT_EQ(Put({std::string(1, '\0'), "x"}, {1}), 0);
    EXPECT_EQ(LocalGetSerNum(h_, serial), kRecordBadArgument);
    EXPECT_TRUE(Get({std::string(1, '\0'), "x"}, nullptr));
}

}  // namespace
