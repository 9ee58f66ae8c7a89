// The fixed keys, the start-up settings and the serial-number routines.
#include "app/slots/catalog_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/support/support_state.h"
#include "app_fixture.h"
#include "plat/ui.h"

namespace {

using apptest::AppTest;
using Bytes = std::vector<uint8_t>;

Bytes Key(const uint8_t* k) {
    // The first byte counts the bytes after it, so the copy takes 1 + k[0]: a key starting with 3
    // gives four bytes.
    return Bytes(k, k + 1 + k[0]);
}

using CatalogKeysTest = AppTest;

TEST_F(CatalogKeysTest, FixedKeysAndStartUpSettings) {
    plat::ScreenSettings screen = plat::GetScreenSettings();
    // Must be set before InitCatalogKeys, whose settings are expected to follow the screen: 120
    // gives handles of 6, while the standard 96 gives 4 in the next test.
    screen.dpi = 120;
    ASSERT_TRUE(plat::SetScreenSettings(screen));
    InitCatalogKeys();
    EXPECT_EQ(Key(kHexKeyFF00.data()), (Bytes{3, 2, 0xFF, 0x00}));
    EXPECT_EQ(Key(kHexKeyFF01.data()), (Bytes{3, 2, 0xFF, 0x01}));
    EXPECT_EQ(Key(kCompositeKeys[0].data()), (Bytes{4, 1, 3, 1, 5}));
    EXPECT_EQ(Key(kCompositeKeys[3].data()), (Bytes{4, 1, 2, 1, 3}));
    EXPECT_EQ(Key(kKindEndKey.data()), (Bytes{1, 0}));
    // The total of 5 covers the segment's length byte, 4, and the id's four bytes, high byte
    // first.
    EXPECT_EQ(Key(IdKey(0x01020304).data()), (Bytes{5, 4, 1, 2, 3, 4}));
    EXPECT_EQ(Key(NumberedKey(0x0102).data()), (Bytes{3, 2, 1, 2}));
    EXPECT_EQ(kEmptyString[0], 0);
    EXPECT_EQ(SupportState().screenPixelsPerInch, 120);
    EXPECT_EQ(SupportState().handleSize, 6);
    EXPECT_EQ(SupportState().halfHandleSize, 3);
    EXPECT_GE(SupportState().randomSeed, 12 * 3600);  // the test clock stands at noon
}

TEST_F(CatalogKeysTest, StandardScreenGivesSmallHandles) {
    InitCatalogKeys();
    EXPECT_EQ(SupportState().screenPixelsPerInch, 96);
    EXPECT_EQ(SupportState().handleSize, 4);
}

TEST_F(CatalogKeysTest, SerialKeyShapes) {
    const struct {
        Bytes key;
        bool serial;
        Bytes trimmed;
    } cases[] = {
        {{2, 1, 0x7F}, true, {2, 1, 0x7F}},
        {{2, 1, 0x80}, false, {2, 1, 0x80}},  // a two-byte lead in one byte
        {{3, 2, 0x80, 0}, true, {3, 2, 0x80, 0}},
        {{3, 2, 0xFF, 0x00}, false, {3, 2, 0xFF, 0x00}},
        {{5, 1, 7, 1, 5}, false, {2, 1, 7}},
        {{6, 3, 0xC0, 1, 2, 9}, false, {4, 3, 0xC0, 1, 2}},
        {{9, 8, 0xFE, 1, 2, 3, 4, 5, 6, 7}, true, {9, 8, 0xFE, 1, 2, 3, 4, 5, 6, 7}},
        {{9, 8, 0xFF, 1, 2, 3, 4, 5, 6, 7}, true, {9, 8, 0xFF, 1, 2, 3, 4, 5, 6, 7}},
        {{10, 9, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8}, false, {9, 8, 0xFE, 1, 2, 3, 4, 5, 6, 7}},
        {{0}, false, {0}},
    };
    // In these cases the lead byte fixes a serial's length: one byte below 0x80, two for 0x80,
    // three for 0xC0, eight for 0xFE and 0xFF. A serial is a single segment of just that length.
    // Trimming keeps the first segment and cuts it to that length, so nine bytes led by 0xFE
    // become eight, but a segment that is too short stays as it is.
    for (const auto& c : cases) {
        Bytes k = c.key;
        // The routines get a pointer without a size, so the key is padded with zeros to 256 bytes,
        // the most a length byte and its 255 bytes can take.
        k.resize(256);
        EXPECT_EQ(IsSerialKey(k.data()), c.serial) << int(c.key[2]);
        TrimSerialKey(k.data());
        EXPECT_EQ(Key(k.data()), c.trimmed) << int(c.key[0]);
    }
    // A catalogue key is a serial exactly when its id is below 128.
    for (unsigned id = 0; id < 256; ++id)
        EXPECT_EQ(IsSerialKey(KeyPath{uint8_t(id)}.data()), id < 128) << id;
}

TEST_F(CatalogKeysTest, NextSerialNumberCountsFromOneAndMendsTheOldForm) {
    FileSpec spec = Spec("S.QZ3");
    FileRecord file{};
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    ASSERT_TRUE(CreateFileSlot(s, &spec, &file));
    const slots::Slot level = [] {
        slots::Slot l = slots::kNoSlot;
        NewSlot(&l);
        return l;
    }();
    SlotCreateLevel(s, Bytes{2, 1, 9}.data(), level);
    uint8_t value[256] = {};
    // The level holds no counter yet, so counting starts at 1; the second call must find the 1
    // stored by the first.
    NextSerialNumber(level, value);
    EXPECT_EQ(Key(value), (Bytes{2, 1, 1}));
    NextSerialNumber(level, value);
    EXPECT_EQ(Key(value), (Bytes{2, 1, 2}));

    // A counter stored as the bare number 5.
    const uint8_t counter[] = {2, 1, 0};
    const uint8_t old[] = {1, 5};
    // The old form has no inner segment length: {1, 5} rather than {2, 1, 5}. The next call must
    // read it as 5, return 6 and store the counter back in the segment form, as the SlotGet below
    // confirms.
    SlotPut(level, counter, old);
    NextSerialNumber(level, value);
    EXPECT_EQ(Key(value), (Bytes{2, 1, 6}));
    uint8_t stored[256] = {};
    ASSERT_TRUE(SlotGet(level, counter, stored));
    EXPECT_EQ(Key(stored), (Bytes{2, 1, 6}));
    CloseFileSlot(s);  // before the file record goes
}

}  // namespace
