// Playing back a damaged journal, against journal_reader.py: a reader written
// from the journal's layout in docs/FILE_FORMAT.md alone predicts the bytes
// of the database file once each damaged journal is played back, and an
// open leaves exactly those bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fault_test_support.h"
#include "files/journal_file.h"

namespace {

using ByteRun = std::vector<uint8_t>;

constexpr size_t kHeader = 32, kRecord = 1036;

size_t RecordAt(size_t k) {
    return kHeader + k * kRecord;
}

// Gives a record a block number and the checksum that goes with it.
void Renumber(ByteRun& journal, size_t k, uint32_t block) {
    uint8_t* r = journal.data() + RecordAt(k);
    for (int i = 0; i < 4; ++i) r[i] = uint8_t(block >> (24 - 8 * i));
    engine::EncodeJournalRecord(r, block, uint32_t(r[4] << 24 | r[5] << 16 | r[6] << 8 | r[7]));
}

class JournalPlayback : public faulttest::FaultTest {
  protected:
    // The file and journal a session leaves when it stops between flushes:
    // records flushed, then all of them replaced, with overwritten blocks
    // written in place.
    void LeaveStoppedSession(ByteRun* file, ByteRun* journal) {
        ASSERT_NO_FATAL_FAILURE(Create());
        const auto putAll = [&](char fill) {
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ(
                    faulttest::Put(h_, {"r" + std::to_string(10000 + i)}, std::string(200, fill)),
                    0);
        };
        ASSERT_NO_FATAL_FAILURE(putAll('a'));
        LocalFlushFile(h_);
        ASSERT_NO_FATAL_FAILURE(putAll('b'));
        *file = Bytes("DB/F.DB");
        *journal = Bytes("DB/F.DB-journal");
        LocalClose(h_);
    }

    // What the reader predicts for the file and journal on disk now: the
    // file's bytes after play-back, and its report line.
    ByteRun Predicted(std::string* line) {
        const std::string command = std::string(QX_JOURNAL_READER) + " " + host("DB/F.DB") + " " +
                                    host("DB/F.DB-journal") + " " + host("DB/PREDICTED");
        FILE* p = popen(command.c_str(), "r");
        if (!p) return {};
        char text[4096] = {};
        if (!std::fgets(text, sizeof text, p)) text[0] = 0;
        *line = text;
        return pclose(p) == 0 ? Bytes("DB/PREDICTED") : ByteRun{};
    }
};

TEST_F(JournalPlayback, AnOpenPlaysBackWhatTheReaderPredicts) {
    ByteRun file, journal;
    ASSERT_NO_FATAL_FAILURE(LeaveStoppedSession(&file, &journal));
    const size_t n = (journal.size() - kHeader) / kRecord;
    ASSERT_GT(n, 12u) << "too few blocks were saved to damage some";
    const auto zero = [](ByteRun& j, size_t k) {
        std::fill(j.begin() + long(RecordAt(k)), j.begin() + long(RecordAt(k + 1)), 0);
    };
    struct Case {
        const char* name;
        std::function<void(ByteRun&)> damage;
    };
    const Case cases[] = {
        {"whole", [](ByteRun&) {}},
        {"a middle record zeroed", [&](ByteRun& j) { zero(j, n / 2); }},
        {"the first record zeroed", [&](ByteRun& j) { zero(j, 0); }},
        {"three records zeroed", [&](ByteRun& j) { zero(j, 1), zero(j, n / 3), zero(j, n - 2); }},
        {"a byte of a middle image flipped", [&](ByteRun& j) { j[RecordAt(n / 2) + 600] ^= 1; }},
        {"a middle record's salt changed", [&](ByteRun& j) { j[RecordAt(n / 3) + 5] ^= 0x40; }},
        {"a block past the saved length", [&](ByteRun& j) { Renumber(j, n / 4, 1 << 20); }},
        {"block 0", [&](ByteRun& j) { Renumber(j, n / 4, 0); }},
        {"the last record torn", [&](ByteRun& j) { j.resize(RecordAt(n - 1) + 500); }},
        {"cut inside a middle record", [&](ByteRun& j) { j.resize(RecordAt(n / 2) + 100); }},
        {"bytes after the last record",
         [&](ByteRun& j) {
             for (size_t i = 0; i < 2 * kRecord + 300; ++i) j.push_back(uint8_t(i * 7));
         }},
        {"only the header", [&](ByteRun& j) { j.resize(kHeader); }},
        {"the header's length changed", [&](ByteRun& j) { j[17] ^= 1; }},
        {"the header cut short", [&](ByteRun& j) { j.resize(20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteRun damaged = journal;
        c.damage(damaged);
        WriteBytes("DB/F.DB", file);
        WriteBytes("DB/F.DB-journal", damaged);
        std::string line;
        const ByteRun predicted = Predicted(&line);
        ASSERT_FALSE(predicted.empty()) << "the reader failed";
        SCOPED_TRACE("the reader: " + line);
        ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 'r'), 0);
        LocalClose(h_);
        EXPECT_FALSE(std::filesystem::exists(host("DB/F.DB-journal")));
        const ByteRun played = Bytes("DB/F.DB");
        ASSERT_EQ(played.size(), predicted.size());
        size_t differ = 0;
        while (differ < played.size() && played[differ] == predicted[differ]) ++differ;
        EXPECT_EQ(differ, played.size()) << "first differs in block " << differ / 1024 - 1;
    }
}

// A journal holds one record per block of a file below 2^31 bytes, so its
// records reach past 2^31 bytes: one there (after a run of records that are
// not whole, as a sparse file reads) is played back. Reading 2 GB takes long
// under the sanitizers: run only with QX_HEAVY_TESTS=1.
TEST_F(JournalPlayback, ARecordPastTwoGigabytesIsPlayedBack) {
    if (!std::getenv("QX_HEAVY_TESTS")) GTEST_SKIP() << "reads 2 GB; QX_HEAVY_TESTS=1 runs it";
    ByteRun file, journal;
    ASSERT_NO_FATAL_FAILURE(LeaveStoppedSession(&file, &journal));
    const size_t k = (size_t{1} << 31) / kRecord + 1;
    const uint32_t block = uint32_t(journal[RecordAt(0)] << 24 | journal[RecordAt(0) + 1] << 16 |
                                    journal[RecordAt(0) + 2] << 8 | journal[RecordAt(0) + 3]);
    WriteBytes("DB/F.DB", file);
    {
        std::ofstream out(host("DB/F.DB-journal"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(journal.data()), kHeader);
        out.seekp(std::streamoff(RecordAt(k)));
        out.write(reinterpret_cast<const char*>(journal.data() + RecordAt(0)), kRecord);
    }
    ASSERT_EQ(LocalOpen(h_, &spec_, &file_, 'r'), 0);
    LocalClose(h_);
    const ByteRun played = Bytes("DB/F.DB");
    const size_t at = (size_t{block} + 1) * 1024;
    ASSERT_GE(played.size(), at + 1024);
    EXPECT_TRUE(std::equal(played.begin() + long(at), played.begin() + long(at + 1024),
                           journal.begin() + long(RecordAt(0) + 12)));
    EXPECT_FALSE(std::equal(file.begin() + long(at), file.begin() + long(at + 1024),
                            journal.begin() + long(RecordAt(0) + 12)))
        << "the block was never overwritten";
}

}  // namespace
