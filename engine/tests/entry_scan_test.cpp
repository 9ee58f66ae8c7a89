// The entry scanner of the whole-file rewrites: each form, and no read past
// the used bytes.
#include "rebuild/entry_scan.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const char* hex) {
    std::istringstream in(hex);
    Bytes out;
    unsigned b;
    while (in >> std::hex >> b) out.push_back(static_cast<uint8_t>(b));
    return out;
}

TEST(ScanEntry, Forms) {
    struct Case {
        const char* bytes;  // one entry, then filler that must not be taken
        uint8_t kind, keyLength, width, longForm;
        int16_t valueLength, next;
    };
    const Case cases[] = {
        {"03 61 62 63 02 78 79  EE", 0x00, 3, 1, 0, 2, 7},  // key "abc", 2-byte value
        {"00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35  EE", 0x00, 0, 1, 0, 14, 16},
        {"45 01 7A  EE", 0x40, 0, 1, 0, 1, 3},              // one-byte key 5
        {"82 61 62  EE", 0x80, 2, 0, 0, 0, 3},              // key "ab" without value
        {"C2 61 62  EE", 0xC0, 2, 0, 0, 0, 3},              // opens "ab"
        {"C0  EE", 0xC0, 0, 0, 0, 0, 1},                    // close
        {"FF 01 61 00 02 78 79  EE", 0x00, 1, 2, 1, 2, 7},  // 2-byte value length
        {"FF 43 00 01 78  EE", 0x40, 0, 2, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Bytes area = Hex("11 22");  // the entry starts at offset 2
        const Bytes entry = Hex(c.bytes);
        area.insert(area.end(), entry.begin(), entry.end());
        engine::EntryInfo info{};
        info.position = 2;
        ASSERT_EQ(engine::ScanEntry(&info, area.data(), static_cast<uint16_t>(area.size())).code(), 0);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.keyLength, c.keyLength);
        EXPECT_EQ(info.lengthWidth, c.width);
        EXPECT_EQ(info.longForm, c.longForm);
        EXPECT_EQ(info.valueLength, c.valueLength);
        EXPECT_EQ(info.position, 2 + c.next);
    }
}

// Every entry cut short at every length is refused as damaged without a
// byte past the used ones being read (the buffer ends where used does).
TEST(ScanEntry, CutShortEntriesAreDamaged) {
    const char* entries[] = {"03 61 62 63 02 78 79", "45 01 7A",       "82 61 62", "C2 61 62",
                             "FF 01 61 00 02 78 79", "FF 43 00 01 78", "FF"};
    for (const char* hex : entries) {
        const Bytes whole = Hex(hex);
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(std::string(hex) + " cut to " + std::to_string(n));
            const Bytes area(whole.begin(), whole.begin() + static_cast<long>(n));
            engine::EntryInfo info{};
            EXPECT_EQ(engine::ScanEntry(&info, area.data(), static_cast<uint16_t>(n)).code(),
                      engine::kDamagedBlock);
            EXPECT_EQ(info.position, 0);
        }
    }
    // A used count above the entry area counts as 1010.
    Bytes big(1010, 0x80);
    big[1008] = 0x05;  // a key of 5 bytes from offset 1009: past the area
    engine::EntryInfo info{};
    info.position = 1008;
    EXPECT_EQ(engine::ScanEntry(&info, big.data(), 0xFFFF).code(), engine::kDamagedBlock);
    info.position = 1009;
    EXPECT_EQ(engine::ScanEntry(&info, big.data(), 0xFFFF).code(), 0);
    EXPECT_EQ(info.position, 1010);
}

TEST(ScanEntry, FifthEmptyKeyStops) {
    const Bytes area = Hex("00 01 61  00 00  41 01 62  00 01 63  00 00  00 01 64");
    engine::EntryInfo info{};
    std::vector<int16_t> results;
    while (info.position < static_cast<int16_t>(area.size())) {
        const int16_t r = engine::ScanEntry(&info, area.data(), static_cast<uint16_t>(area.size())).code();
        results.push_back(r);
        if (r) break;
    }
    EXPECT_EQ(results, (std::vector<int16_t>{0, 0, 0, 0, 0, engine::kTooManyEmptyKeys}));
    EXPECT_EQ(info.position, 13);  // left at the fifth
    EXPECT_EQ(info.emptyKeys, 5);
}

}  // namespace
