// Setup records: the stored bytes at their fixed offsets, and records too
// short to be one.
#include "app/files/setup_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/slots/long_value_slots.h"
#include "app_fixture.h"
#include "engine/key_path.h"
#include "toolbox/memory.h"

namespace {

// Writes setup records through the real slot calls and checks the raw bytes they leave, then the
// way back. The fixture opens one file slot and uses it as both the writable and the database file
// of a bare document. Tests put a record under one shared key, look at it with Stored, or plant a
// blob of a chosen size with PutBytes. SetUp must have opened the slot before either helper runs.
class SetupRecordsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("S.QZ3");
        NewSlot(&doc_.writableFile);
        ASSERT_TRUE(CreateFileSlot(doc_.writableFile, &spec_, &file_));
        doc_.databaseFile = doc_.writableFile;
    }
    std::vector<uint8_t> Stored() {
        Handle h = nullptr;
        int32_t length = 0;
        EXPECT_TRUE(SlotBigGet(doc_.writableFile, key_.data(), &h, &length));
        std::vector<uint8_t> out;
        // A null handle gives an empty vector, so a size check fails before a byte is indexed.
        if (!h) return out;
        out.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + length);
        MemDisposeHandle(h);
        return out;
    }
    void PutBytes(size_t size) {
        Handle h = nullptr;
        ASSERT_EQ(MemNewHandle(&h, uint32_t(size), 1), 0);
        SlotBigPut(doc_.writableFile, key_.data(), h, int32_t(size));
        MemDisposeHandle(h);
    }

    FileSpec spec_{};
    FileRecord file_{};
    DocumentRecord doc_{};
    const KeyPath key_{"setup"};
};

// The name is stored behind a length byte with no terminator, while the folder ends in a null.
// "ONE.TXT" gives 7 and then seven characters.
void SetSpec(FileSpec* spec, const char* name, const char* path) {
    spec->bytes[0] = uint8_t(std::strlen(name));
    std::memcpy(spec->bytes + 1, name, std::strlen(name));
    std::strcpy(reinterpret_cast<char*>(spec->bytes + file_spec::kFolder), path);
}

TEST_F(SetupRecordsTest, RoundTripWritesFixedOffsetsBigEndian) {
    SetupRecord setup{};
    // Words in memory are low byte first with left before top: 02 01 is left 0x0102 and 04 03 is
    // top 0x0304, so the stored record starts 03 04 01 02.
    setup.head = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x34, 0x12, 0x78, 0x56, 'a', 'b'};
    SetSpec(&setup.first, "ONE.TXT", "C:\\IN\\");
    SetSpec(&setup.second, "TWO.TXT", "C:\\OUT\\");
    PutSetupRecord(&doc_, key_.data(), setup);

    const auto stored = Stored();
    ASSERT_EQ(stored.size(), kSetupRecordSize);
    // The rectangle as top, left, bottom, right; then two words; two bytes.
    const std::vector<uint8_t> head = {0x03, 0x04, 0x01, 0x02, 0x07, 0x08, 0x05,
                                       0x06, 0x12, 0x34, 0x56, 0x78, 'a',  'b'};
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 14), head);
    EXPECT_STREQ(reinterpret_cast<const char*>(&stored[538]), "C:\\IN\\");
    // The stored order is folder, then name. The first folder starts at 538 and takes 260 bytes,
    // which puts the name's length byte at 798; the second pair starts 516 bytes after the first,
    // at 1054.
    EXPECT_EQ(stored[798], 7);
    EXPECT_EQ(0, std::memcmp(&stored[799], "ONE.TXT", 7));
    EXPECT_STREQ(reinterpret_cast<const char*>(&stored[1054]), "C:\\OUT\\");
    EXPECT_EQ(0, std::memcmp(&stored[1315], "TWO.TXT", 7));

    SetupRecord back{};
    ASSERT_TRUE(GetSetupRecord(&doc_, key_.data(), &back));
    EXPECT_EQ(back.head, setup.head);
    // Eight bytes cover the length byte and the seven characters of "TWO.TXT".
    EXPECT_EQ(0, std::memcmp(back.second.bytes, setup.second.bytes, 8));
    EXPECT_EQ(FileSpecKind(&back.first), kFileSpecLocal);
}

TEST_F(SetupRecordsTest, MissingOrShortRecords) {
    SetupRecord setup{};
    // A nonzero mark shows that a failed read leaves the caller's record alone.
    setup.head[0] = 9;
    const SetupRecord before = setup;
    EXPECT_FALSE(GetSetupRecord(&doc_, key_.data(), &setup));
    EXPECT_EQ(setup.head, before.head);

    // One byte too few is already no record, and reading it also removes the key from the file.
    PutBytes(kSetupRecordSize - 1);
    EXPECT_EQ(ReadSetupRecord(&doc_, key_.data()), nullptr);
    EXPECT_FALSE(SlotKeyExists(doc_.writableFile, key_.data()));
}

}  // namespace
