// A rollback journal goes by its file's name: a rename never leaves a file's
// journal behind nor lets a journal of an earlier file meet it under the new
// name, and a rebuild reads its damaged file as the last flush left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/rebuild.h"
#include "fault_test_support.h"
#include "plat/control.h"
#include "progress_recorder.h"
#include "win/files.h"

namespace {

using faulttest::Path;
using faulttest::Records;

constexpr int kFlushed = 1000;  // records put before the flush
constexpr int kAfter = 3000;    // records put after it (the first kFlushed replaced)

Path Key(char prefix, int i) {
    return {prefix + std::to_string(10000 + i)};
}

Records Range(char prefix, int from, int to, char fill) {
    Records out;
    for (int i = from; i < to; ++i) out[Key(prefix, i)] = std::string(200, fill);
    return out;
}

std::vector<Path> Keys(char prefix, int from, int to) {
    std::vector<Path> out;
    for (int i = from; i < to; ++i) out.push_back(Key(prefix, i));
    return out;
}

const Records kLastFlush = Range('r', 0, kFlushed, 'a');
const std::vector<Path> kUnflushed = Keys('r', kFlushed, kAfter);

class JournalNames : public faulttest::FaultTest {
  protected:
    void SetUp() override {
        FaultTest::SetUp();
        enginetest::Progress() = enginetest::ProgressLog{};
        InitAssistsCallbacks(&enginetest::kRecordingAssists);
    }
    void TearDown() override {
        InitAssistsCallbacks(nullptr);
        FaultTest::TearDown();
    }

    // A session of F.DB: kLastFlush put and flushed, then enough records put
    // after the flush (the flushed ones replaced) that overwritten blocks
    // are evicted. The session stays open.
    void Session() {
        Create();
        for (const auto& [key, value] : kLastFlush) ASSERT_EQ(faulttest::Put(h_, key, value), 0);
        LocalFlushFile(h_);
        for (const auto& [key, value] : Range('r', 0, kAfter, 'b'))
            ASSERT_EQ(faulttest::Put(h_, key, value), 0);
        ASSERT_TRUE(std::filesystem::exists(host("DB/F.DB-journal")));
    }
    // F.DB as a session that stopped between flushes leaves it: changed
    // blocks on the disk, the hot journal beside it.
    void LeaveHotJournal() {
        const auto stopsAfterSession = [&] {
            Session();
            if (HasFatalFailure()) _exit(2);
        };
        ASSERT_EQ(faulttest::RunStoppedAt(0, 1, stopsAfterSession), 0);
        ASSERT_TRUE(std::filesystem::exists(host("DB/F.DB-journal")));
    }
    bool Exists(const std::string& relativeToC) const {
        return std::filesystem::exists(host(relativeToC));
    }
};

// A file's journal is named by adding "-journal" to the file's path, and a
// path holds at most 259 characters. A file whose journal could not be named
// (its first block write would fail for ever, and nothing put after its
// creation would last) is not created (1) and not opened for writing (-45,
// as a write-protected file): it reads.
TEST_F(JournalNames, AFileWhoseJournalCannotBeNamedIsOnlyRead) {
    const std::string folder = "C:\\" + std::string(120, 'D') + "\\" + std::string(100, 'E') + "\\";
    std::filesystem::create_directories(host(folder.substr(3)));
    const Records records = Range('r', 0, 10, 'a');
    // A write that would be tried for ever ends the test.
    enginetest::Log().reaction = [](int16_t error) {
        if (error != faulttest::kBlockWriteFailed) return;
        std::fprintf(stderr, "a block write failed\n");
        _exit(1);
    };
    for (const size_t length : {251u, 252u, 259u}) {
        SCOPED_TRACE("a path of " + std::to_string(length));
        const std::string name = std::string(length - folder.size() - 3, 'F') + ".DB";
        const std::string path = folder.substr(3) + name;
        const bool fits = length + 8 <= 259;
        spec_ = enginetest::Spec(folder, name);
        if (!fits) {
            ASSERT_EQ(LocalCreate(h_ = NewHandle(), &spec_, &file_), 1);
            EXPECT_FALSE(Exists(path));
            // The file made where its journal fits, then moved there.
            spec_ = enginetest::Spec(kFolder, kName);
        }
        ASSERT_NO_FATAL_FAILURE(Create());
        for (const auto& [key, value] : records) ASSERT_EQ(faulttest::Put(h_, key, value), 0);
        LocalClose(h_);
        if (!fits) {
            std::filesystem::rename(host("DB/F.DB"), host(path));
            spec_ = enginetest::Spec(folder, name);
        }
        EXPECT_EQ(LocalOpen(h_, &spec_, &file_, 0), fits ? 0 : -45);
        if (!fits) {
            ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 'r'), 0);
        }
        ExpectRecords(records);
        LocalClose(h_);
        LocalFreeId(h_);
        h_ = 0;
    }
}

// Each case renames F.DB to G.DB in a process that then loses power (the
// writes not synced are dropped) and stops; the file, under the name it has
// then, opens holding its last flush.
//   hot journal:  a stopped session's journal beside F.DB is played back
//                 before the rename, so G.DB is the last flush with no
//                 journal left anywhere.
//   stale journal: a journal of an earlier G.DB beside the new name is
//                 deleted before F.DB takes the name.
//   held open:    F.DB is open for writing, with blocks written since its
//                 flush: the rename is refused, and the journal stays by it.
//   play-back fails: a stopped session's journal that cannot be played back
//                 (the file's write fails) refuses the rename; it stays.
TEST_F(JournalNames, RenameNeverSeparatesAFileFromItsJournal) {
    const Records other = Range('s', 0, 500, 'c');
    struct Case {
        const char* name;
        bool staleAtTarget;
        bool held;
        bool playBackFails;
        int16_t result;
    };
    for (const Case c :
         {Case{"hot journal", false, false, false, 0}, Case{"stale journal", true, false, false, 0},
          Case{"held open", false, true, false, 14},
          Case{"play-back fails", false, false, true, 14}}) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"DB/F.DB", "DB/F.DB-journal", "DB/G.DB", "DB/G.DB-journal"})
            std::filesystem::remove(host(f));
        if (!c.held) {
            ASSERT_NO_FATAL_FAILURE(LeaveHotJournal());
        }
        if (c.staleAtTarget) {
            // The stopped session's journal is left beside G.DB instead; F.DB
            // is made anew, other records flushed and closed.
            std::filesystem::rename(host("DB/F.DB-journal"), host("DB/G.DB-journal"));
            const auto makeAnew = [&] {
                Create();
                for (const auto& [key, value] : other)
                    if (faulttest::Put(h_, key, value) != 0) _exit(2);
                LocalClose(h_);
            };
            ASSERT_EQ(faulttest::RunStoppedAt(0, 1, makeAnew), 0);
        }
        const int status = faulttest::RunStoppedAt(0, 1, [&] {
            if (c.held) {
                Session();
                if (HasFatalFailure()) _exit(2);
            }
            plat::BeginPowerWatch();
            if (c.playBackFails) plat::AddFileFault({plat::FileOp::Write, kPath, 1});
            const uint8_t g[] = {4, 'G', '.', 'D', 'B'};
            const int16_t result = OSRename(&spec_, g);
            plat::CutPower();
            _exit(result == c.result ? 0 : 3);
        });
        ASSERT_EQ(status, 0) << "the rename did not give " << c.result;
        EXPECT_NE(Exists("DB/F.DB"), c.result == 0);
        EXPECT_FALSE(Exists("DB/G.DB-journal"));
        EXPECT_EQ(Exists("DB/F.DB-journal"), c.result != 0);
        const char* holder = c.result == 0 ? "G.DB" : "F.DB";
        const int outcome = c.staleAtTarget
                                ? faulttest::CheckFile(kFolder, holder, other)
                                : faulttest::CheckFile(kFolder, holder, kLastFlush, kUnflushed);
        EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
    }
}

// Deleting a file deletes a journal left beside it: a sound file copied back
// under the name later opens as it is, instead of being overwritten by the
// images of the deleted one.
TEST_F(JournalNames, DeletingAFileDeletesItsJournal) {
    const Records other = Range('o', 0, 300, 'c');
    ASSERT_NO_FATAL_FAILURE(Create());
    for (const auto& [key, value] : other) ASSERT_EQ(faulttest::Put(h_, key, value), 0);
    LocalClose(h_);
    LocalFreeId(h_);
    h_ = 0;
    std::filesystem::rename(host("DB/F.DB"), host("DB/SOUND.DB"));
    ASSERT_NO_FATAL_FAILURE(LeaveHotJournal());

    EXPECT_EQ(OSDelete(&spec_), 0);
    EXPECT_FALSE(Exists("DB/F.DB"));
    EXPECT_FALSE(Exists("DB/F.DB-journal"));
    std::filesystem::copy_file(host("DB/SOUND.DB"), host("DB/F.DB"));
    const int outcome = faulttest::CheckFile(kFolder, kName, other);
    EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
    EXPECT_TRUE(Bytes("DB/F.DB") == Bytes("DB/SOUND.DB")) << "the file was changed";
}

// A rebuild reads the damaged file as an open does, its hot journal played
// back first: the new file holds the last flush. When the journal cannot be
// played back (the file's write fails), nothing is read and the journal
// stays for a later open.
TEST_F(JournalNames, RebuildPlaysTheJournalBackFirst) {
    for (const bool playBackFails : {false, true}) {
        SCOPED_TRACE(playBackFails ? "play-back fails" : "played back");
        for (const char* f : {"DB/F.DB", "DB/F.DB-journal", "DB/NEW.DB"})
            std::filesystem::remove(host(f));
        ASSERT_NO_FATAL_FAILURE(LeaveHotJournal());
        plat::ResetFileFaults();
        if (playBackFails) plat::AddFileFault({plat::FileOp::Write, kPath, 1});
        FileSpec fresh = enginetest::Spec(kFolder, "NEW.DB");
        RebuildCounts counts{};
        ProgressRef progress = nullptr;
        const int16_t result = HBRebuildFile(&progress, &spec_, &fresh, &counts);
        plat::ResetFileFaults();
        EXPECT_EQ(Exists("DB/F.DB-journal"), playBackFails);
        if (playBackFails) {
            EXPECT_EQ(result, -1);
            EXPECT_FALSE(Exists("DB/NEW.DB"));
            continue;
        }
        ASSERT_EQ(result, 0);
        const int outcome = faulttest::CheckFile(kFolder, "NEW.DB", kLastFlush, kUnflushed);
        EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
    }
}

// A write-protected file whose session stopped between flushes cannot be put
// back: an open that would write answers as for any write-protected file
// (-45), and one that reads sees the file as its last flush left it, read
// through the journal, with neither file changed. A rebuild reads it the
// same way. Once writable, the next open plays the journal back.
TEST_F(JournalNames, AWriteProtectedFileIsReadThroughItsJournal) {
    ASSERT_NO_FATAL_FAILURE(LeaveHotJournal());
    ASSERT_TRUE(SetFileAttributesA(kPath, FILE_ATTRIBUTE_READONLY));
    const auto file = Bytes("DB/F.DB");
    const auto journal = Bytes("DB/F.DB-journal");
    h_ = NewHandle();
    EXPECT_EQ(LocalOpen(h_, &spec_, &file_, 0), -45);
    for (const uint8_t mode : {uint8_t{'r'}, uint8_t{'w'}}) {
        SCOPED_TRACE(mode == 'r' ? "read" : "read while others write");
        ASSERT_EQ(LocalOpen(h_, &spec_, &file_, mode), 0);
        EXPECT_EQ(LocalVerify(h_), kVerifySound);
        ExpectRecords(kLastFlush);
        std::string value;
        for (const Path& key : kUnflushed)
            ASSERT_FALSE(faulttest::Get(h_, key, &value)) << faulttest::Show(key);
        LocalClose(h_);
    }
    FileSpec fresh = enginetest::Spec(kFolder, "NEW.DB");
    RebuildCounts counts{};
    ProgressRef progress = nullptr;
    ASSERT_EQ(HBRebuildFile(&progress, &spec_, &fresh, &counts), 0);
    int outcome = faulttest::CheckFile(kFolder, "NEW.DB", kLastFlush, kUnflushed);
    EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
    EXPECT_TRUE(Bytes("DB/F.DB") == file) << "the file was changed";
    EXPECT_TRUE(Bytes("DB/F.DB-journal") == journal) << "the journal was changed";

    ASSERT_TRUE(SetFileAttributesA(kPath, FILE_ATTRIBUTE_NORMAL));
    outcome = faulttest::CheckFile(kFolder, kName, kLastFlush, kUnflushed);
    EXPECT_EQ(outcome, faulttest::kHolds) << faulttest::OutcomeName(outcome);
    EXPECT_FALSE(Exists("DB/F.DB-journal"));
}

}  // namespace
