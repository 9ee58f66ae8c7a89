/*
 * Drives the engine's OS file calls against host folders that stand in for Windows drives, and
 * checks both the result codes and what the host disk then holds. A test puts files on the disk
 * with the standard library, calls the OS functions with a FileSpec or a handle, then looks at the
 * disk again by a path those functions play no part in. OSOpen rewrites the FileSpec it is given,
 * so the tests build a fresh one for each case where the name matters. Drive letters and drive
 * kinds are set through plat before the open that depends on them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_fixture.h"
#include "files/host_callbacks.h"
#include "plat/control.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/volumes.h"

namespace {

namespace fs = std::filesystem;
using enginetest::Name;
using enginetest::Spec;

// Paths given to the helpers are relative to drive C and use forward slashes, since they go to the
// host file system, while a FileSpec takes the full Windows folder with its closing backslash.
class FileLayer : public enginetest::EngineTest {
  protected:
    // Makes the parent folders first, because an output stream cannot create them, and replaces a
    // file that is already there.
    void Put(const std::string& relativeToC, const std::string& text) {
        fs::create_directories(fs::path(host(relativeToC)).parent_path());
        std::ofstream(host(relativeToC), std::ios::binary) << text;
    }
    std::string Get(const std::string& relativeToC) {
        const auto b = Bytes(relativeToC);
        return std::string(b.begin(), b.end());
    }
    // Opens and closes again; the result code, the FileSpec as rewritten.
    int16_t OpenOnce(FileSpec& spec, uint8_t mode) {
        // Starts as null, which differs from INVALID_HANDLE_VALUE, so the check after a failed
        // open shows that OSOpen set the handle itself.
        HANDLE ref = nullptr;
        const int16_t r = OSOpen(&spec, &ref, mode);
        if (r == 0) {
            EXPECT_EQ(OSClose(ref), 0);
        } else {
            EXPECT_EQ(ref, INVALID_HANDLE_VALUE);
        }
        return r;
    }
};

TEST_F(FileLayer, OpenWritesTheStoredSpellingBack) {
    Put("TEMP/Caf\xC3\xA9 Data.QZ3", "x");  // "Café Data.QZ3" on disk
    // The name in the Macintosh set, in other case: "CAFé DATA.qz3" (é is 0x8E).
    FileSpec spec = Spec("C:\\TEMP\\", "CAF\x8E DATA.qz3");
    ASSERT_EQ(OpenOnce(spec, 1), 0);
    EXPECT_EQ(Name(spec), "Caf\x8E Data.QZ3");
    EXPECT_EQ(FileSpecFolder(&spec), "C:\\TEMP\\");

    // An empty folder is the current directory.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\TEMP"));
    FileSpec here = Spec("", "caf\x8E data.QZ3");
    ASSERT_EQ(OpenOnce(here, 1), 0);
    EXPECT_EQ(FileSpecFolder(&here), "C:\\TEMP\\");
    EXPECT_EQ(Name(here), "Caf\x8E Data.QZ3");
}

// Each replacement puts the shortcut's target into the FileSpec, so the name left after the call
// tells how far the chain was followed. From L0.lnk, 20 replacements end at L20.lnk; the host then
// resolves L20 and L21 itself and the open still succeeds.
TEST_F(FileLayer, ShortcutsAreFollowedAtMostTwentyTimes) {
    Put("DB/Real.QZ3", "data");
    // L0.lnk -> L1.lnk -> ... -> L21.lnk -> Real.QZ3
    for (int i = 0; i < 22; ++i) {
        const std::string target = i == 21 ? "Real.QZ3" : "L" + std::to_string(i + 1) + ".lnk";
        fs::create_symlink(target, host("DB/L" + std::to_string(i) + ".lnk"));
    }
    fs::create_symlink("L19.lnk", host("DB/Short.lnk"));  // three steps to the file
    fs::create_symlink("Real.QZ3", host("DB/Sales.lnk"));
    // A ring has no real file at its end. Twenty replacements are an even number, so a walk that
    // starts at A.lnk stops at A.lnk again, which is the name the table expects beside -43.
    fs::create_symlink("B.lnk", host("DB/A.lnk"));
    fs::create_symlink("A.lnk", host("DB/B.lnk"));
    fs::create_directories(host("DB/Folder"));
    fs::create_symlink("Folder", host("DB/ToFolder.lnk"));
    struct Case {
        const char* name;
        int16_t result;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"L0.lnk", 0, "L20.lnk"},  // 20 replacements; the system opens the rest
        {"Short.lnk", 0, "Real.QZ3"},
        {"Sales", 0, "Real.QZ3"},       // "Sales" + ".lnk"
        {"Sales.QZ3", 0, "Real.QZ3"},   // the extension replaced by ".lnk"
        {"A.lnk", -43, "A.lnk"},        // a ring of shortcuts ends, with no file
        {"ToFolder", -43, "ToFolder"},  // a shortcut to a folder is not followed
        {"Nothing.QZ3", -43, "Nothing.QZ3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileSpec spec = Spec("C:\\DB\\", c.name);
        EXPECT_EQ(OpenOnce(spec, 1), c.result);
        EXPECT_EQ(Name(spec), c.nameAfter);
    }
}

// On a CD-ROM drive only mode 0 gives -45; the other three modes in the table open the same file.
TEST_F(FileLayer, CdRomRefusesOnlyReadingAndWriting) {
    fs::create_directories(root() + "/cd");
    std::ofstream(root() + "/cd/Sales.QZ3") << "data";
    plat::MapDrive('E', root() + "/cd");
    plat::SetDriveKind('E', DRIVE_CDROM);
    struct Case {
        uint8_t mode;
        int16_t result;
    };
    for (const Case c : {Case{0, -45}, Case{'U', 0}, Case{1, 0}, Case{'w', 0}}) {
        SCOPED_TRACE(c.mode);
        FileSpec spec = Spec("E:\\", "Sales.QZ3");
        EXPECT_EQ(OpenOnce(spec, c.mode), c.result);
    }
}

TEST_F(FileLayer, RemovableDriveProbeNeverTouchesOtherFiles) {
    fs::create_directories(root() + "/floppy");
    std::ofstream(root() + "/floppy/Sales.QZ3") << "data";
    plat::MapDrive('A', root() + "/floppy");
    plat::SetDriveKind('A', DRIVE_REMOVABLE);
    // Sorted, because a directory iterator gives its entries in no fixed order.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root() + "/floppy"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    FileSpec spec = Spec("A:\\", "Sales.QZ3");
    EXPECT_EQ(OpenOnce(spec, 0), 0);
    EXPECT_EQ(listing(), std::vector<std::string>{"Sales.QZ3"});  // the probe is gone

    // Someone's own file under the probe's name stays as it was.
    std::ofstream(root() + "/floppy/FOO543C.TMP") << "mine";
    EXPECT_EQ(OpenOnce(spec, 0), 0);
    EXPECT_EQ((std::vector<std::string>{"FOO543C.TMP", "Sales.QZ3"}), listing());
    std::ifstream in(root() + "/floppy/FOO543C.TMP");
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "mine");

    // A folder where no probe can be made counts as a locked drive: here
    // its name is too long for the probe's.
    const std::string deep(248, 'd');
    fs::create_directories(root() + "/floppy/" + deep);
    std::ofstream(root() + "/floppy/" + deep + "/a") << "data";
    FileSpec far = Spec("A:\\" + deep + "\\", "a");
    EXPECT_EQ(OpenOnce(far, 0), -45);
    // The same file opens in mode 1, so the refusal above comes from the write probe and not from
    // the long path of the file itself.
    EXPECT_EQ(OpenOnce(far, 1), 0);
}

TEST_F(FileLayer, OpenElsewhereForWriting) {
    Put("TEMP/Shared.QZ3", "data");
    FileSpec first = Spec("C:\\TEMP\\", "Shared.QZ3");
    HANDLE ref = nullptr;
    // This handle stays open through the whole loop; the conflicts below depend on it.
    ASSERT_EQ(OSOpen(&first, &ref, 0), 0);
    struct Case {
        uint8_t mode;
        int16_t result;
    };
    for (const Case c : {Case{0, -54}, Case{1, -54}, Case{'U', 0}}) {
        SCOPED_TRACE(c.mode);
        FileSpec spec = Spec("C:\\TEMP\\", "SHARED.qz3");
        EXPECT_EQ(OpenOnce(spec, c.mode), c.result);
        EXPECT_EQ(Name(spec), "Shared.QZ3");  // rewritten also for -54
    }
    EXPECT_EQ(OSClose(ref), 0);
}

TEST_F(FileLayer, ReadsWritesAndPositions) {
    FileSpec spec = Spec("C:\\TEMP\\", "Io.dat");
    ASSERT_EQ(OSCreate(&spec, 1), 0);
    HANDLE ref = nullptr;
    ASSERT_EQ(OSOpen(&spec, &ref, 0), 0);
    ASSERT_EQ(OSWrite(ref, "0123456789", 10, 0), 0);
    ASSERT_EQ(OSWrite(ref, "ab", 2, -1), 0);  // at the current position

    char buf[32] = {};
    // Asks for 16 bytes from offset 4 of a 12-byte file: the 8 that exist are delivered, count is
    // cut to 8, and -39 reports the short read.
    int32_t count = 16;
    EXPECT_EQ(OSRead(ref, buf, &count, 4), -39);  // past the end
    EXPECT_EQ(count, 8);
    EXPECT_EQ(std::string(buf, 8), "456789ab");

    uint32_t eof = 0;
    EXPECT_EQ(OSGetEOF(ref, &eof), 0);
    EXPECT_EQ(eof, 12u);
    // Fixes the end at 100 for the table below, whose method 2 counts from there.
    ASSERT_EQ(OSSetEOF(ref, 100), 0);

    struct Case {
        int16_t method;
        int32_t distance;
        int16_t result;
        int32_t position;  // after the call
    };
    // The rows run in order on one handle, each from the position the last one left. 10 + 5 gives
    // 15; 15 - 20 would be negative, so it is refused and 15 stays; 100 - 10 gives 90; 100 + 10
    // gives 110, since a position past the end is allowed. An unknown method also leaves the
    // position alone.
    const Case cases[] = {
        {0, 10, 0, 10},  {1, 5, 0, 15},     {1, -20, -39, 15}, {2, -10, 0, 90},
        {2, 10, 0, 110}, {0, -1, -39, 110}, {7, 0, -39, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method * 1000 + c.distance);
        EXPECT_EQ(OSSetFPos(ref, c.method, c.distance), c.result);
        int32_t at = -2;
        EXPECT_EQ(OSGetFPos(ref, &at), 0);
        EXPECT_EQ(at, c.position);
    }
    EXPECT_EQ(OSClose(ref), 0);
    // The handle is closed by now: the call must fail with 14 and still overwrite the -2 with -1.
    int32_t bad = -2;
    EXPECT_EQ(OSGetFPos(ref, &bad), 14);
    EXPECT_EQ(bad, -1);
    EXPECT_EQ(OSGetEOF(ref, &eof), 14);
}

TEST_F(FileLayer, FilesByName) {
    Put("TEMP/Old.QZ3", "old data");
    FileSpec old = Spec("C:\\TEMP\\", "Old.QZ3");
    uint32_t size = 0;
    EXPECT_EQ(OSGetFileSize(&old, &size), 0);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(OSExists(&old), 1);

    // Names for OSRename are length-prefixed: the first byte counts the characters that follow,
    // here 7.
    const uint8_t caseOnly[] = {7, 'O', 'L', 'D', '.', 'q', 'z', '3'};
    EXPECT_EQ(OSRename(&old, caseOnly), 0);
    EXPECT_TRUE(fs::exists(host("TEMP/OLD.qz3")));
    EXPECT_FALSE(fs::exists(host("TEMP/Old.QZ3")));

    Put("TEMP/Taken.QZ3", "someone's");
    FileSpec upper = Spec("C:\\TEMP\\", "OLD.qz3");
    const uint8_t taken[] = {9, 'T', 'a', 'k', 'e', 'n', '.', 'Q', 'Z', '3'};
    EXPECT_EQ(OSRename(&upper, taken), 14);
    EXPECT_EQ(Get("TEMP/OLD.qz3"), "old data");  // back under its name
    EXPECT_EQ(Get("TEMP/Taken.QZ3"), "someone's");

    const uint8_t fresh[] = {7, 'N', 'e', 'w', '.', 'Q', 'Z', '3'};
    EXPECT_EQ(OSRename(&upper, fresh), 0);
    EXPECT_EQ(Get("TEMP/New.QZ3"), "old data");
    // Lists the whole folder to show that none of the renames, the refused one included, left an
    // entry under some other name.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(host("TEMP"))) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"New.QZ3", "Taken.QZ3"}));

    FileSpec made = Spec("C:\\TEMP\\", "Taken.QZ3");
    EXPECT_EQ(OSCreate(&made, 2), 0);  // empties it
    EXPECT_EQ(Get("TEMP/Taken.QZ3"), "");
    FileSpec nowhere = Spec("C:\\NO\\SUCH\\", "X");
    // A missing folder gives 1 from OSCreate but 14 from OSGetFileSize.
    EXPECT_EQ(OSCreate(&nowhere, 1), 1);
    EXPECT_EQ(OSGetFileSize(&nowhere, &size), 14);
    EXPECT_EQ(OSExists(&nowhere), 0);

    EXPECT_EQ(OSDelete(&made), 0);
    EXPECT_EQ(OSDelete(&made), 0);  // already gone
    ASSERT_TRUE(SetFileAttributesA("C:\\TEMP\\New.QZ3", FILE_ATTRIBUTE_READONLY));
    FileSpec locked = Spec("C:\\TEMP\\", "New.QZ3");
    EXPECT_EQ(OSDelete(&locked), -54);
}

TEST_F(FileLayer, ReportsFromInsideTheCallBackAreDropped) {
    auto& log = enginetest::Log();
    log.reaction = [](int16_t error) {
        // Reports again while the first report is still being delivered; 10208 must not reach the
        // log. The later 10199 does, so the block ends when the call back returns.
        if (error == 10207) engine::ReportToHost(10208, nullptr);
    };
    FileSpec spec = Spec("C:\\", "Named");
    engine::ReportToHost(10207, &spec);
    engine::ReportToHost(10199, nullptr);
    EXPECT_EQ(log.errors, (std::vector<int16_t>{10207, 10199}));
    EXPECT_EQ(log.names, (std::vector<std::string>{"Named", ""}));

    OSInitSupport(nullptr, nullptr);  // none installed: reports are dropped
    engine::ReportToHost(10198, nullptr);
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST_F(FileLayer, StringsToNumbersAndCopies) {
    struct Case {
        const char* text;
        int32_t number;
    };
    const Case cases[] = {
        {"", 0}, {"42", 42}, {"  -17x", -17}, {"+8", 8}, {"abc", 0}, {"2147483647", 2147483647},
    };
    for (const auto& c : cases) {
        uint8_t p[256];
        // Only the length byte bounds the text; no terminator is written, so the conversion must
        // stop by count.
        p[0] = static_cast<uint8_t>(std::strlen(c.text));
        std::memcpy(p + 1, c.text, p[0]);
        // No case expects -99, so a result of 0 shows that the number was really written.
        int32_t n = -99;
        OSStringToNum(p, &n);
        EXPECT_EQ(n, c.number) << c.text;
    }
    const uint8_t empty[2] = {0, 'z'};
    uint8_t out[4] = {9, 9, 9, 9};
    OSCopyStr(empty, out);  // two bytes, also for an empty string
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 'z');
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(OSNextFile(nullptr, nullptr, nullptr), 0);
}

}  // namespace
