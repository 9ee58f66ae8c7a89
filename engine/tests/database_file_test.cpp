#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_fixture.h"
#include "plat/control.h"
#include "win/volumes.h"

namespace {

namespace fs = std::filesystem;
using enginetest::Spec;
using enginetest::Text;

// A new file as its bytes must be, by hand from the file format's tables.
// Runs not listed are zero, except the filler and the copyright line, which
// are checked by their own rules.
struct HexRun {
    size_t offset;
    const char* hex;
};
const HexRun kNewFile[] = {
    // Header region: the old root stub ...
    {0, "00 01 00 00 00 02 00 01 00 05 00 02 00 02 C0"},
    // ... the old leaf stub: header, version record "VEZE2016AUG95", 02/08 "Pro 3.0"
    {512, "00 00 00 00 00 00 00 01 00 1D"},
    {522, "00 0E 00 56 45 5A 45 32 30 31 36 41 55 47 39 35"},
    {538, "C1 02 48 07 50 72 6F 20 33 2E 30 C0 C0"},
    {1024, "00 00"},
    // Block 1: level 1, previous 0, next 2, first 1, used 7; root entry; close.
    {2048, "00 01 00 00 00 00 00 00 00 02 00 01 00 07"},
    {2062, "00 04 00 00 00 02 C0"},
    // Block 2: level 0, links 0, first 1, used 17; "VEZE3016AUG95"; close.
    {3072, "00 00 00 00 00 00 00 00 00 00 00 01 00 11"},
    {3086, "00 0E 00 56 45 5A 45 33 30 31 36 41 55 47 39 35 C0"},
};

struct Masked {
    size_t from, to;  // inclusive
};
const Masked kFiller[] = {{15, 511}, {551, 985}, {1026, 2047}};
const Masked kCopyright = {986, 1023};

std::vector<uint8_t> Expected(std::vector<bool>& listed) {
    std::vector<uint8_t> out(4096, 0);
    listed.assign(4096, false);
    for (const auto& run : kNewFile) {
        std::istringstream in(run.hex);
        unsigned byte;
        size_t at = run.offset;
        while (in >> std::hex >> byte) {
            out[at] = static_cast<uint8_t>(byte);
            listed[at++] = true;
        }
    }
    return out;
}

class DatabaseFile : public enginetest::EngineTest {
  protected:
    // Creates C:\DB\<name>, closes it; false when that fails.
    bool MakeDatabase(const std::string& name) {
        fs::create_directories(host("DB"));
        spec_ = Spec("C:\\DB\\", name);
        const uint16_t h = NewHandle();
        const int16_t r = LocalCreate(h, &spec_, &file_);
        LocalFreeId(h);
        return r == 0;
    }
    int16_t Open(const std::string& name, uint8_t mode) {
        spec_ = Spec("C:\\DB\\", name);
        handle_ = NewHandle();
        file_ = FileRecord{};
        return LocalOpen(handle_, &spec_, &file_, mode);
    }
    FileSpec spec_{};
    FileRecord file_{};
    uint16_t handle_ = 0;
};

TEST_F(DatabaseFile, NewFileMatchesTheFormat) {
    ASSERT_TRUE(MakeDatabase("New.QZ3"));
    const auto bytes = Bytes("DB/New.QZ3");
    ASSERT_EQ(bytes.size(), 4096u);
    std::vector<bool> listed;
    const auto expected = Expected(listed);
    auto masked = [](size_t p) {
        for (const auto& m : kFiller)
            if (p >= m.from && p <= m.to) return true;
        return p >= kCopyright.from && p <= kCopyright.to;
    };
    for (size_t p = 0; p < bytes.size(); ++p) {
        if (masked(p)) continue;
        ASSERT_EQ(bytes[p], expected[p]) << "byte " << p;
    }
    // The filler: ASCII; bytes 15-23 are the sentence's own bytes 15-23, and
    // its copies from 24 on repeat every 44 bytes across the whole region.
    auto inFiller = [](size_t p) {
        for (const auto& m : kFiller)
            if (p >= m.from && p <= m.to) return true;
        return false;
    };
    for (size_t p = 15; p < 2048; ++p) {
        if (!inFiller(p)) continue;
        ASSERT_TRUE(bytes[p] >= 0x20 && bytes[p] < 0x7F) << p;
        if (p < 24) {
            ASSERT_EQ(bytes[p], bytes[p + 24]) << p;
        }
        if (p >= 24 && inFiller(p + 44)) {
            ASSERT_EQ(bytes[p], bytes[p + 44]) << p;
        }
    }
    EXPECT_EQ(bytes[2047], ' ');  // the sentence ends in a space, the last copy at 2004
    for (size_t p = kCopyright.from; p <= kCopyright.to; ++p)
        ASSERT_TRUE(bytes[p] >= 0x20 && bytes[p] < 0x7F) << p;
    // Import detection looks for "VEZE" at byte 525.
    EXPECT_EQ(bytes[525], 'V');
    EXPECT_EQ(std::string(bytes.begin() + 525, bytes.begin() + 529), "VEZE");
}

TEST_F(DatabaseFile, Validation) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        uint8_t mode;
        int16_t result;
    };
    using ByteVec = std::vector<uint8_t>;
    const Case cases[] = {
        {"intact, read-write", [](ByteVec&) {}, 0, 0},
        {"intact, read-only", [](ByteVec&) {}, 1, 0},
        {"4095 bytes", [](ByteVec& b) { b.resize(4095); }, 0, -1},
        // The header region alone (a file cut after it) is no empty old file.
        {"2048 bytes, read-only", [](ByteVec& b) { b.resize(2048); }, 1, -1},
        {"digit 4", [](ByteVec& b) { b[3093] = '4'; }, 0, -2},
        {"digit 2", [](ByteVec& b) { b[3093] = '2'; }, 0, 0},
        {"no VEZE", [](ByteVec& b) { b[3089] = 'X'; }, 0, -1},
        {"root level 0", [](ByteVec& b) { b[2049] = 0; }, 0, -1},
        // Damaged, never taken for an old file (its header region reads as one).
        {"root level 0, read-only", [](ByteVec& b) { b[2049] = 0; }, 1, -1},
        {"only the stubs (as converted), root level 0, read-only",
         [](ByteVec& b) {
             std::fill(b.begin() + 15, b.begin() + 512, 0);
             std::fill(b.begin() + 551, b.begin() + 2048, 0);
             b[2049] = 0;
         },
         1, -1},
        {"root used 1011", [](ByteVec& b) { b[2060] = 0x03, b[2061] = 0xF3; }, 0, -1},
        {"leaf first 2", [](ByteVec& b) { b[3083] = 2; }, 0, -1},
        {"leaf entry not 00", [](ByteVec& b) { b[3086] = 0x40; }, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(MakeDatabase("T.QZ3"));
        auto bytes = Bytes("DB/T.QZ3");
        c.damage(bytes);
        WriteBytes("DB/T.QZ3", bytes);
        EXPECT_EQ(Open("T.QZ3", c.mode), c.result);
        EXPECT_EQ(LocalGetFilePtr(handle_), c.result == 0 ? &file_ : nullptr);
        if (c.result == 0) {
            EXPECT_EQ(file_.flags & kFileReadOnly, c.mode == 0 ? 0 : kFileReadOnly);
            EXPECT_EQ(file_.flags & kFileSmallBlocks, 0);
        }
        LocalFreeId(handle_);
        EXPECT_EQ(file_.fileRef, nullptr);  // closed either way
    }
    // Not a database at all, and a file that is not there.
    std::ofstream(host("DB/Text.txt")) << std::string(5000, 't');
    EXPECT_EQ(Open("Text.txt", 0), -1);
    LocalFreeId(handle_);
    EXPECT_EQ(Open("Missing.QZ3", 0), -43);
    LocalFreeId(handle_);
    EXPECT_TRUE(enginetest::Log().errors.empty());
}

TEST_F(DatabaseFile, CheckReadsTheOldFormatView) {
    ASSERT_TRUE(MakeDatabase("New.QZ3"));
    uint8_t version[256];
    EXPECT_EQ(LocalHBCheck(&spec_, version), 0);
    EXPECT_EQ(Text(version), "Pro 3.0");

    std::ofstream(host("DB/Text.txt")) << std::string(5000, 't');
    FileSpec text = Spec("C:\\DB\\", "Text.txt");
    EXPECT_EQ(LocalHBCheck(&text, version), -1);
    EXPECT_EQ(Text(version), "?.??");
    std::ofstream(host("DB/Tiny.txt")) << "tiny";
    FileSpec tiny = Spec("C:\\DB\\", "Tiny.txt");
    EXPECT_EQ(LocalHBCheck(&tiny, version), -1);
    FileSpec missing = Spec("C:\\DB\\", "Missing");
    EXPECT_EQ(LocalHBCheck(&missing, version), -43);
    EXPECT_EQ(Text(version), "?.??");

    // The version of an open file of the current format: it has no 02/08.
    ASSERT_EQ(Open("New.QZ3", 1), 0);
    LocalGetVersion(handle_, version);
    EXPECT_EQ(Text(version), "?.??");
    LocalFreeId(handle_);
}

TEST_F(DatabaseFile, CheckWithoutAFreeHandleReportsIt) {
    ASSERT_TRUE(MakeDatabase("New.QZ3"));
    std::vector<uint16_t> taken;
    for (uint16_t h = NewHandle(); h != 0; h = NewHandle()) taken.push_back(h);
    EXPECT_EQ(taken.size(), 320u);
    EXPECT_EQ(enginetest::Log().errors, std::vector<int16_t>{10023});
    uint8_t version[256];
    EXPECT_EQ(LocalHBCheck(&spec_, version), 10023);
    EXPECT_EQ(Text(version), "?.??");
    EXPECT_EQ(enginetest::Log().errors, (std::vector<int16_t>{10023, 10023}));
    LocalFreeId(taken.back());  // with a handle free again the check succeeds
    EXPECT_EQ(LocalHBCheck(&spec_, version), 0);
    EXPECT_EQ(Text(version), "Pro 3.0");
    taken.pop_back();
    for (uint16_t h : taken) LocalFreeId(h);
}

// An old file: the old root and leaf blocks at bytes 0 and 512, nothing else.
TEST_F(DatabaseFile, OldSmallBlockFileOpensReadOnly) {
    ASSERT_TRUE(MakeDatabase("New.QZ3"));
    auto bytes = Bytes("DB/New.QZ3");
    bytes.resize(1024);
    WriteBytes("DB/Old.QZ3", bytes);
    EXPECT_EQ(Open("Old.QZ3", 0), -1);
    LocalFreeId(handle_);
    ASSERT_EQ(Open("Old.QZ3", 1), 0);
    EXPECT_EQ(file_.flags & (kFileReadOnly | kFileSmallBlocks), kFileReadOnly | kFileSmallBlocks);
    uint8_t version[256];
    LocalGetVersion(handle_, version);
    EXPECT_EQ(Text(version), "Pro 3.0");
    LocalFreeId(handle_);
    EXPECT_EQ(Bytes("DB/Old.QZ3"), bytes);  // never written
}

// Null file specs, file records and pointers are refused as the record
// calls refuse bad arguments.
TEST_F(DatabaseFile, NullArgumentsAreRefused) {
    ASSERT_TRUE(MakeDatabase("New.QZ3"));
    FileRecord file{};
    uint8_t version[256];
    const uint16_t h = NewHandle();
    EXPECT_EQ(LocalCreate(h, nullptr, &file), kRecordBadArgument);
    EXPECT_EQ(LocalCreate(h, &spec_, nullptr), kRecordBadArgument);
    EXPECT_EQ(LocalOpen(h, nullptr, &file, 0), kRecordBadArgument);
    EXPECT_EQ(LocalOpen(h, &spec_, nullptr, 0), kRecordBadArgument);
    EXPECT_EQ(LocalHBCheck(nullptr, version), kRecordBadArgument);
    EXPECT_EQ(LocalHBCheck(&spec_, nullptr), kRecordBadArgument);
    EXPECT_EQ(LocalGetNewId(nullptr), kRecordBadArgument);
    EXPECT_EQ(LocalGetFilePtr(h), nullptr);
    EXPECT_EQ(Bytes("DB/New.QZ3").size(), 4096u);  // not emptied
    LocalFreeId(h);
}

TEST_F(DatabaseFile, CreateFailures) {
    // A handle on another open file: the failed create leaves it bound to
    // nothing and the record read-only.
    ASSERT_TRUE(MakeDatabase("A.QZ3"));
    ASSERT_EQ(Open("A.QZ3", 0), 0);
    const uint16_t h = NewHandle();
    LocalCopyPtr(handle_, h);
    ASSERT_EQ(LocalGetFilePtr(h), &file_);
    FileSpec nowhere = Spec("C:\\NO\\SUCH\\", "X.QZ3");
    FileRecord file{};
    EXPECT_EQ(LocalCreate(h, &nowhere, &file), 1);
    EXPECT_EQ(LocalGetFilePtr(h), nullptr);
    EXPECT_EQ(file_.firstHandle, handle_);
    EXPECT_EQ(file.flags & kFileReadOnly, kFileReadOnly);
    LocalFreeId(handle_);

    // On a CD-ROM the file is made but cannot be opened for writing; it is
    // deleted again.
    fs::create_directories(root() + "/cd");
    plat::MapDrive('E', root() + "/cd");
    plat::SetDriveKind('E', DRIVE_CDROM);
    FileSpec cd = Spec("E:\\", "X.QZ3");
    EXPECT_EQ(LocalCreate(h, &cd, &file), -45);
    EXPECT_FALSE(fs::exists(root() + "/cd/X.QZ3"));
    LocalFreeId(h);
}

TEST_F(DatabaseFile, OpenedFilesGetRisingNumbersAndRefuseSecondWriters) {
    ASSERT_TRUE(MakeDatabase("A.QZ3"));
    const uint32_t created = file_.fileNumber;
    ASSERT_EQ(Open("A.QZ3", 0), 0);
    EXPECT_GT(file_.fileNumber, created);
    EXPECT_EQ(file_.spec, &spec_);
    EXPECT_EQ(file_.firstHandle, handle_);

    FileSpec again = Spec("C:\\DB\\", "a.qz3");
    FileRecord second{};
    const uint16_t h = NewHandle();
    EXPECT_EQ(LocalOpen(h, &again, &second, 0), -54);
    EXPECT_EQ(LocalOpen(h, &again, &second, 'w'), 0);  // reads, lets the writer go on
    EXPECT_EQ(second.flags & kFileReadOnly, kFileReadOnly);
    LocalFreeId(h);
    LocalFreeId(handle_);
}

}  // namespace
