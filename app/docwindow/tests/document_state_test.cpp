// The document state stored with a file: statistics, window state, record
// count and file options, against byte fixtures written from their tables.
#include "app/docwindow/document_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/slots/slots.h"
#include "app_fixture.h"
#include "engine/key_path.h"
#include "toolbox/datetime.h"

namespace {

// Exercises the stored document state against a real file held open in one slot. SetUp creates the
// file and points the four file members of d_ at that slot, so the functions under test and the
// raw reads in Stored look at the same data. Fixtures are compared with those raw bytes, which
// keeps a matching mistake in a writer and its reader from passing. A round trip through the
// reader then shows that the two agree. TearDown closes the slot, so a test that closes the file
// has to open it again before it ends.
class DocumentStateTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("S.QZ3");
        NewSlot(&slot_);
        ASSERT_TRUE(CreateFileSlot(slot_, &spec_, &file_));
        d_.workingFile = d_.databaseFile = d_.perUserFile = d_.writableFile = slot_;
        // The usage statistics keep separate single-user and multi-user counters; this picks the
        // single-user ones until a test clears it.
        d_.singleUser = 1;
    }
    void TearDown() override {
        // The file is closed while its slot id still exists, and the base fixture goes last, in
        // the reverse of SetUp.
        CloseFileSlot(slot_);
        SlotFreeId(slot_);
        AppTest::TearDown();
    }
    // The file closed and opened again read-only.
    void ReopenReadOnly() {
        // The same slot id is opened again, so the file members of d_ stay valid; only the
        // readOnly mark has to be set by hand.
        CloseFileSlot(slot_);
        ASSERT_TRUE(OpenFileSlot(slot_, &spec_, &file_, 0, 1));
        d_.readOnly = 1;
    }
    // Reads the file from the host's disk, past the slot layer. A file that cannot be opened gives
    // an empty vector, so a caller comparing two results must first check that one is not empty.
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(host("S.QZ3"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<uint8_t> Stored(uint8_t id) const {
        uint8_t bytes[256];
        uint16_t length = 0;
        // A missing record comes back as an empty vector, which a golden comparison then reports
        // as a difference.
        if (!SlotGetSized(slot_, KeyPath{2, id}.data(), bytes, &length)) return {};
        // The length is held to the buffer's 256 bytes, so a larger reported length cannot read
        // past the array.
        return {bytes, bytes + std::min<uint16_t>(length, 256)};
    }
    FileSpec spec_{};
    FileRecord file_{};
    slots::Slot slot_ = slots::kNoSlot;
    DocumentRecord d_;
};

TEST_F(DocumentStateTest, StatisticsAreFiftyNineBigEndianNumbersWithTheirDefaults) {
    DocumentState state;
    // With no record stored the read answers false but still fills in the defaults, which the next
    // checks rely on.
    EXPECT_FALSE(ReadDocumentState(slot_, &state));
    uint32_t now = 0;
    GetDateTime(&now);
    EXPECT_EQ(state.numbers[kStateLimitA], 0x7FFFFFFF);
    EXPECT_EQ(state.numbers[kStateLowestSystem], 0x7FFFFFFF);
    EXPECT_EQ(uint32_t(state.numbers[kStateCreated]), now);
    EXPECT_EQ(state.numbers[kStateRecoveries], 0);

    // Four different byte values make any wrong byte order visible; number 9 starts at byte 9 * 4
    // = 36.
    state.numbers[kStateRecoveries] = 0x01020304;
    state.numbers[58] = -2;
    WriteDocumentState(slot_, state);
    const std::vector<uint8_t> bytes = Stored(252);
    // 59 numbers of 4 bytes each are 236 bytes.
    ASSERT_EQ(bytes.size(), 236u);
    const std::vector<uint8_t> at36(bytes.begin() + 36, bytes.begin() + 40);
    EXPECT_EQ(at36, (std::vector<uint8_t>{1, 2, 3, 4}));
    const std::vector<uint8_t> at52(bytes.begin() + 52, bytes.begin() + 56);
    EXPECT_EQ(at52, (std::vector<uint8_t>{0x7F, 0xFF, 0xFF, 0xFF})) << "number 13";
    // Number 58 is the last one, at bytes 232 to 235; -2 in two's complement is FF FF FF FE.
    const std::vector<uint8_t> last(bytes.end() - 4, bytes.end());
    EXPECT_EQ(last, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
    DocumentState again;
    EXPECT_TRUE(ReadDocumentState(slot_, &again));
    EXPECT_EQ(again.numbers, state.numbers);
}

// The 34 bytes of a window state, written from the record's table.
TEST_F(DocumentStateTest, TheWindowStateHasItsThirtyFourBytes) {
    WindowStateRecord w;
    w.sortState = 1;
    w.stateByte = 7;
    // Four different coordinates show up any swapped pair, and 300, which is 0x012C, needs both of
    // its bytes.
    w.rect = Rect{10, 20, 300, 200};  // left, top, right, bottom
    w.rectCopy = w.rect;
    w.flags = 0x02010283;
    w.rulerUnit = 1;
    w.secondUnit = 2;
    w.gridSpacing = 6;
    w.tSquareH = 40;
    w.tSquareV = 50;
    w.layoutSettings = 0x0102;
    // The pieces add up to 4 + 8 + 8 + 4 + 4 + 4 + 2 = 34 bytes, and the leading 33 counts the
    // bytes after itself.
    const std::vector<uint8_t> golden = {
        33,   1,    7,    0,                         // length, sort state, state byte, 0
        0,    20,   0,    10,   0, 200, 0x01, 0x2C,  // top, left, bottom, right
        0,    20,   0,    10,   0, 200, 0x01, 0x2C,  // the copy
        0x02, 0x01, 0x02, 0x83,                      // flags
        1,    2,    0,    6,                         // units, grid spacing
        0,    50,   0,    40,                        // T-square: vertical, horizontal
        0x02, 0x01,                                  // settings word, not swapped
    };
    const auto bytes = WindowStateBytes(w);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), golden);
    StoreWindowState(slot_, w);
    EXPECT_EQ(Stored(6), std::vector<uint8_t>(golden.begin() + 1, golden.end()))
        << "a plain value: the length byte is the value's own";
    WindowStateRecord read;
    ASSERT_TRUE(ReadWindowState(slot_, &read));
    EXPECT_EQ(WindowStateBytes(read), bytes);
}

// A window state read from a file is untrusted: a record of another length
// is none (the defaults follow, as for a missing one), and a rectangle that
// cannot be shown is replaced by the client area.
TEST_F(DocumentStateTest, AWindowStateOfAnotherLengthIsNoneAndBadRectanglesGiveTheArea) {
    // A stored window state is 33 bytes long, so these are one byte too few and one too many.
    for (const size_t length : {32u, 34u}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> bytes(length, 0);
        ASSERT_TRUE(SlotPutSized(slot_, KeyPath{2, 6}.data(), bytes));
        WindowStateRecord w;
        EXPECT_FALSE(ReadWindowState(slot_, &w));
    }
    const Rect area{0, 0, 800, 600};
    struct Case {
        const char* name;
        Rect stored;
        Rect placed;
    };
    // A rectangle is kept as soon as part of it overlaps the area: 700 to 900 across still shows
    // 700 to 800. "No size" has left and right both at 10, and "below the area" starts at 700
    // where the area ends at 600.
    const Case cases[] = {
        {"inside", {10, 20, 300, 200}, {10, 20, 300, 200}},
        {"partly off", {700, 500, 900, 700}, {700, 500, 900, 700}},
        {"off every side", {-500, -400, -10, -10}, area},
        {"below the area", {10, 700, 300, 900}, area},
        {"negative size", {300, 200, 10, 20}, area},
        {"no size", {10, 20, 10, 200}, area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = PlacedWindowRect(c.stored, area);
        EXPECT_EQ(
            std::vector<int16_t>({r.left, r.top, r.right, r.bottom}),
            std::vector<int16_t>({c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}));
    }
    // Unknown flag bits and the stored-only and lock bits stay out of a window.
    WindowStateRecord w;
    InitWindowState(&w);
    w.flags = 0xFFFFFFFF;
    ApplyWindowState(w, &d_);
    // With every bit set going in, the zeros are the bits that are masked out: 31, 30, 29, 27, 26,
    // 21 and 20.
    EXPECT_EQ(d_.windowFlags, 0x13CFFFFFu);
}

TEST_F(DocumentStateTest, TheFormatsCheckFollowsAChangeOfTheSystemFormatsChoice) {
    using namespace window_state;
    // The unchanged case runs first, so a pending check left by the changed case cannot make it
    // fail.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        WindowStateRecord w;
        InitWindowState(&w);
        w.flags = kUseSystemFormats;
        StoreWindowState(slot_, w);
        // kFormatsDiffer is set in both cases, so only the difference in kUseSystemFormats from
        // the record stored just before can raise the pending check.
        w.flags = kFormatsDiffer | (changed ? 0 : kUseSystemFormats);
        StoreWindowState(slot_, w);
        WindowStateRecord read;
        ASSERT_TRUE(ReadWindowState(slot_, &read));
        EXPECT_EQ((read.flags & kFormatsCheckPending) != 0, changed);
        EXPECT_EQ(read.gridSpacing, 6);
    }
}

TEST_F(DocumentStateTest, TheRecordCountAndTheDefaultFileOptionsAreStoredInTheirForms) {
    int32_t count = 0;
    EXPECT_FALSE(StoredRecordCount(slot_, &count));
    StoreRecordCount(slot_, 258);
    // 258 is 1 * 256 + 2, so the big-endian number ends in 1, 2.
    EXPECT_EQ(Stored(4), (std::vector<uint8_t>{0, 0, 0, 1, 2})) << "length 5, a spare byte";
    ASSERT_TRUE(StoredRecordCount(slot_, &count));
    EXPECT_EQ(count, 258);

    // Without options the default is stored: 3, and 0x10 while the
    // preferences do not store compatible graphics.
    DocumentPreferences options;
    // Reading is what stores the default here, as no options record exists yet.
    ReadFileOptions(&d_, &options);
    std::vector<uint8_t> golden(54, 0);
    // Unlike the window state, this record keeps its length byte among the stored bytes: 53,
    // followed by 53 more.
    golden[0] = 53;
    golden[3] = 0x13;
    EXPECT_EQ(Stored(24), golden);
    EXPECT_EQ(d_.documentOptions, 0x13);
}

// Opens and closes counted, the leftover multi-user count moved at a
// single-user open, the creation time of a file without statistics.
TEST_F(DocumentStateTest, UsageStatisticsCountOpensAndClosesAndKeepTheCreationTime) {
    // The first open takes the creation time from this key, so it must be set before the call.
    d_.fileKey = 1000;
    d_.recordCount = 12;
    // The last argument tells an open from a close. An open with 0 before it counts an improper
    // close; the later open with 1 leaves that count alone.
    UpdateUsageStatistics(&d_, 0, true);
    DocumentState s;
    ASSERT_TRUE(ReadDocumentState(slot_, &s));
    EXPECT_EQ(s.numbers[kStateCreated], 1000) << "the time the open keyed the file by";
    EXPECT_EQ(d_.createdAt, 1000u);
    EXPECT_EQ(s.numbers[kStateImproperCloses], 1);
    EXPECT_EQ(s.numbers[kStateLargestCount], 12);
    EXPECT_EQ(s.numbers[kStateLowestSystem], RunningSystemVersion());
    EXPECT_EQ(s.numbers[kStateHighestSystem], RunningSystemVersion());

    // A copy that died while the file was open multi-user twice.
    s.numbers[kStateMultiUserOpenNow] = 2;
    // A leftover count that is already 1 shows that the 2 still open are added to it, giving 3,
    // and do not replace it.
    s.numbers[kStateLeftoverOpens] = 1;
    WriteDocumentState(slot_, s);
    UpdateUsageStatistics(&d_, 1, true);
    ASSERT_TRUE(ReadDocumentState(slot_, &s));
    EXPECT_EQ(s.numbers[kStateLeftoverOpens], 3);
    EXPECT_EQ(s.numbers[kStateMultiUserOpenNow], 0);
    EXPECT_EQ(s.numbers[kStateImproperCloses], 1) << "this opener restored its found set";

    // Moving the opening time back makes the session at least 30 seconds long without waiting; the
    // clock may add more, hence the lower bound below.
    d_.openedAt -= 30;
    UpdateUsageStatistics(&d_, 0, false);
    ASSERT_TRUE(ReadDocumentState(slot_, &s));
    EXPECT_EQ(s.numbers[kStateSingleUserCloses], 1);
    EXPECT_GE(s.numbers[kStateSingleUserSeconds], 30);
    // Only one opening has been closed so far, so the longest equals the total.
    EXPECT_EQ(s.numbers[kStateLongestOpening], s.numbers[kStateSingleUserSeconds]);

    // Two opens and one close follow: one copy is still open, while the highest number open
    // together stays 2.
    d_.singleUser = 0;
    UpdateUsageStatistics(&d_, 0, true);
    UpdateUsageStatistics(&d_, 0, true);
    UpdateUsageStatistics(&d_, 0, false);
    ASSERT_TRUE(ReadDocumentState(slot_, &s));
    EXPECT_EQ(s.numbers[kStateMultiUserOpens], 2);
    EXPECT_EQ(s.numbers[kStateMultiUserOpenNow], 1);
    EXPECT_EQ(s.numbers[kStateMostMultiUser], 2);
}

TEST_F(DocumentStateTest, AReadOnlyFileIsNeverWritten) {
    // The reopening comes before the snapshot, so whatever closing the writable file puts on disk
    // is already in it.
    ReopenReadOnly();
    const std::vector<uint8_t> before = FileBytes();
    ASSERT_FALSE(before.empty());
    UpdateUsageStatistics(&d_, 0, true);
    UpdateUsageStatistics(&d_, 0, false);
    WindowStateRecord w;
    InitWindowState(&w);
    StoreWindowState(slot_, w);
    StoreRecordCount(slot_, 5);
    WriteDocumentState(slot_, DocumentState{});
    DocumentPreferences options;
    ReadFileOptions(&d_, &options);
    EXPECT_EQ(d_.documentOptions, 0x13) << "the default is used, not stored";
    // The file is closed before the comparison, so a write held back until closing would be seen
    // as well.
    CloseFileSlot(slot_);
    EXPECT_EQ(FileBytes(), before);
    // TearDown closes the slot, so it has to hold an open file again.
    ASSERT_TRUE(OpenFileSlot(slot_, &spec_, &file_, 0, 1));
}

}  // namespace
