// The sharing-settings key of a file: the web views' record as stored and
// read back (a damaged one reads as the default), the plug-ins' list, and
// the predefined sort fields made the file's sort order for a plug-in.
#include "app/files/sharing_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "loopback_support.h"

namespace {

using namespace loopbacktest;

// Checks the sharing settings at three levels: the record's bytes alone, the calls that store and
// find them in host and guest documents, and the closed file as an outside script decodes it. At
// places a key under the sharing-settings level, and Stored returns the raw value there with its
// length byte. The fixture hosts a fresh file for each test, and guests open that same file over
// the loopback module. Expected values are mostly spelled out as bytes, so a change of layout
// shows up here even when writing and reading still agree.
KeyPath At(const KeyPath& inside) {
    return KeyPath(kSharingSettingsLevel).Add(inside.view());
}

// A missing key gives an empty vector, but a stored empty value gives one zero byte, so empty() on
// the result tells whether the key exists.
Bytes Stored(slots::Slot slot, const KeyPath& key) {
    uint8_t value[256] = {};
    if (!SlotGet(slot, key.data(), value)) return {};
    return Bytes(value, value + 1 + value[0]);
}

class SharingSettingsTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("Web.QZ3");
        // A fatal failure here keeps the test body from running with a null host.
        ASSERT_NE(host_, nullptr);
    }
    DocumentRecord* host_ = nullptr;
};

TEST(SharingSettingsRecordTest, TheStoredBytesAndWhatReadsAsMissing) {
    SharingSettings s = DefaultSharingSettings();
    s.sortMode = kWebPredefinedSort;
    s.layouts[1] = {2, 1, 'B'};
    const auto bytes = SharingSettingsBytes(s);
    const Bytes all = {2, 1, 255, 0, 0, 0};
    // The length 21 counts what follows it: three bytes, the second being the sort mode, and three
    // layout keys of six bytes each. Shorter keys are padded with zeros.
    Bytes expected = {21, 0, 2, 0};
    for (const Bytes& key : {all, Bytes{2, 1, 'B', 0, 0, 0}, all})
        expected.insert(expected.end(), key.begin(), key.end());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);

    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        bool read;
    } cases[] = {
        {"as written", 0, 21, true},
        {"longer", 0, 24, true},
        {"shorter than 21 bytes", 0, 20, false},
        {"a key of 6 bytes", 10, 6, false},
        {"a key of 5 bytes", 16, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<uint8_t, 256> value{};
        std::copy(bytes.begin(), bytes.end(), value.begin());
        value[c.at] = c.value;
        SharingSettings out;
        // 9 is no mode used here, so finding it afterwards proves that a refused record left the
        // output untouched.
        out.sortMode = 9;
        EXPECT_EQ(ReadSharingSettings(value.data(), &out), c.read);
        EXPECT_EQ(out.sortMode, c.read ? kWebPredefinedSort : 9);
    }
}

// A guest reads the host's record (its own writable copy has none) and
// writes its own; a damaged record is the default.
TEST_F(SharingSettingsTest, ReadFromTheWritableFileElseTheWorkingFile) {
    SharingSettings s;
    GetSharingSettings(host_, &s);
    EXPECT_EQ(SharingSettingsBytes(s), SharingSettingsBytes(DefaultSharingSettings()));
    s.sortMode = kWebUserSort;
    PutSharingSettings(host_, s);
    // Index 2 is the sort mode, after the length byte and one other byte.
    EXPECT_EQ(Stored(host_->writableFile, At(kSharingRecordKey))[2], kWebUserSort);

    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Web.QZ3", &guest), 0);
    SharingSettings g;
    GetSharingSettings(guest, &g);
    EXPECT_EQ(g.sortMode, kWebUserSort) << "the host's record";
    g.sortMode = kWebPredefinedSort;
    PutSharingSettings(guest, g);
    GetSharingSettings(guest, &g);
    EXPECT_EQ(g.sortMode, kWebPredefinedSort) << "its own copy first";
    // The guest's write stayed in its own copy, so the host still reads its earlier mode.
    GetSharingSettings(host_, &s);
    EXPECT_EQ(s.sortMode, kWebUserSort);

    // The length is one short of 21 while the mode byte still says 2, so reading no sort shows
    // that the whole record was dropped, not just its missing end.
    std::array<uint8_t, 21> damaged{20, 0, 2, 0};
    SlotPut(host_->writableFile, At(kSharingRecordKey).data(), damaged.data());
    GetSharingSettings(host_, &s);
    EXPECT_EQ(s.sortMode, kWebNoSort);
}

TEST_F(SharingSettingsTest, ThePluginListGoesWithoutTheExportPrivilegeAlone) {
    const uint8_t web[] = {3, 'W', 'e', 'b'};
    EXPECT_FALSE(IsSharedThroughPlugin(host_, web));
    EXPECT_TRUE(SetSharedThroughPlugin(host_, web, true));
    // The result tells whether the list changed, not whether the plug-in is on it.
    EXPECT_FALSE(SetSharedThroughPlugin(host_, web, true)) << "already there";
    EXPECT_TRUE(IsSharedThroughPlugin(host_, web));
    // Stored so that the last check can show that clearing the list spares the record beside it.
    PutSharingSettings(host_, DefaultSharingSettings());
    ClearPluginSharingList(host_);
    EXPECT_TRUE(IsSharedThroughPlugin(host_, web)) << "kept with the privilege";
    host_->privileges = uint16_t(host_->privileges & ~kPrivilegeExport);
    // The list has not been cleared yet; without the privilege the answer is already no.
    EXPECT_FALSE(IsSharedThroughPlugin(host_, web));
    ClearPluginSharingList(host_);
    // With the privilege back, a no can only mean that the entry itself is gone.
    host_->privileges = uint16_t(host_->privileges | kPrivilegeExport);
    EXPECT_FALSE(IsSharedThroughPlugin(host_, web));
    EXPECT_FALSE(Stored(host_->writableFile, At(kSharingRecordKey)).empty()) << "the record stays";
}

// Call-back 187: the predefined fields become the sort order; none
// removes it.
TEST_F(SharingSettingsTest, ThePredefinedFieldsBecomeTheSortOrder) {
    const KeyPath order{catalog::top::kSortOrder};
    const KeyPath fields = At(kPredefinedSortKey);
    {
        // The block ends this work slot's life before the sort is applied.
        WorkSlot level;
        SlotCreateLevel(host_->writableFile, fields.data(), level.slot);
        const uint8_t entry[] = {4, 0, 1, 2, 1};
        SlotPut(level.slot, NumberedKey(1).data(), entry);
    }
    ApplyPredefinedSort(host_);
    {
        WorkSlot level;
        ASSERT_TRUE(SlotFindLevel(host_->writableFile, order.data(), level.slot));
        // The entry arrives under the same number with its bytes unchanged.
        EXPECT_EQ(Stored(level.slot, KeyPath(NumberedKey(1))), (Bytes{4, 0, 1, 2, 1}));
    }
    // With the source level gone, applying again must remove the sort order made above, not leave
    // it standing.
    SlotDelete(host_->writableFile, fields.data());
    ApplyPredefinedSort(host_);
    WorkSlot level;
    EXPECT_FALSE(SlotFindLevel(host_->writableFile, order.data(), level.slot));
}

// The record on disk, read by a decoder written from the file format's
// table.
TEST_F(SharingSettingsTest, AnIndependentDecoderReadsTheRecord) {
    SharingSettings s = DefaultSharingSettings();
    s.sortMode = kWebUserSort;
    s.layouts[2] = {2, 1, 'L'};
    PutSharingSettings(host_, s);
    // The file is closed first because the script reads it from disk, outside this process.
    ASSERT_TRUE(CloseDocumentFile(host_));
    // Errors from the script are joined to its output, so they appear in the failure message.
    const std::string command = "/usr/bin/python3 " QX_TEST_SCRIPTS "/sharing_settings_check.py '" +
                                host("Web.QZ3") + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string lines;
    char line[256];
    while (fgets(line, sizeof line, out)) lines += line;
    // pclose waits for the script and returns its exit status, so a script that fails is caught
    // even if its lines look right.
    EXPECT_EQ(pclose(out), 0) << lines;
    // Each key prints without its length byte: the default {2, 1, 255} reads 01ff, and {2, 1,
    // 'L'}, set as the third layout, reads 014c.
    EXPECT_EQ(lines, "sort 1\ntable 01ff\nform 01ff\nsearch 014c\n");
}

}  // namespace
