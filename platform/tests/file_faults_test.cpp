// The host's file fault controls: failing calls, a drive's free space, and
// the power cut that puts files back as they were at their last sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "plat/control.h"
#include "plat/file_pieces.h"
#include "plat/folder_sync.h"
#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/files.h"
#include "win/volumes.h"

namespace {

class FileFaults : public qxtest::Sandbox {
  protected:
    // What the disk holds of a file under C: (read from Linux, whatever
    // handles are open on it).
    std::string Disk(const std::string& relativeToC) const {
        std::ifstream in(host(relativeToC), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

HANDLE OpenRw(const char* path, DWORD disposition = OPEN_ALWAYS,
              DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, disposition, flags, nullptr);
}

// Writes text at offset; the error of a failed write, ERROR_SUCCESS otherwise.
DWORD WriteAt(HANDLE h, LONG offset, const std::string& text) {
    SetFilePointer(h, offset, nullptr, FILE_BEGIN);
    DWORD n = 0;
    if (WriteFile(h, text.data(), DWORD(text.size()), &n, nullptr)) return ERROR_SUCCESS;
    return GetLastError();
}

DWORD ResizeTo(HANDLE h, LONG length) {
    SetFilePointer(h, length, nullptr, FILE_BEGIN);
    return SetEndOfFile(h) ? ERROR_SUCCESS : GetLastError();
}

DWORD Sync(HANDLE h) {
    return FlushFileBuffers(h) ? ERROR_SUCCESS : GetLastError();
}

DWORD ReadAt(HANDLE h, LONG offset) {
    SetFilePointer(h, offset, nullptr, FILE_BEGIN);
    char buf[16];
    DWORD n = 0;
    return ReadFile(h, buf, sizeof buf, &n, nullptr) ? ERROR_SUCCESS : GetLastError();
}

uint64_t FreeBytes(const char* dir) {
    ULARGE_INTEGER free{};
    EXPECT_TRUE(GetDiskFreeSpaceExA(dir, &free, nullptr, nullptr));
    return free.QuadPart;
}

// Each kind of call, three times on a file whose fault fails the second
// (and with `onward` the third): what each call gives, and that a failed
// write or extend left the file as it was.
TEST_F(FileFaults, TheNthCallOfItsKindFails) {
    struct Case {
        const char* name;
        plat::FileOp op;
        std::function<DWORD(HANDLE, int)> call;  // the i-th call (0-based)
        bool onward;
        DWORD error;
    };
    const Case cases[] = {
        {"read", plat::FileOp::Read, [](HANDLE h, int) { return ReadAt(h, 0); }, false,
         ERROR_IO_DEVICE},
        {"write in place", plat::FileOp::Write, [](HANDLE h, int i) { return WriteAt(h, i, "x"); },
         true, ERROR_DISK_FULL},
        {"write past the end", plat::FileOp::Extend,
         [](HANDLE h, int i) { return WriteAt(h, 100 + 10 * i, "x"); }, false, ERROR_DISK_FULL},
        {"set end further", plat::FileOp::Extend,
         [](HANDLE h, int i) { return ResizeTo(h, 200 + 10 * i); }, true, ERROR_HANDLE_DISK_FULL},
        {"sync", plat::FileOp::Sync, [](HANDLE h, int) { return Sync(h); }, false, ERROR_IO_DEVICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\F.DAT", "0123456789"));
        HANDLE h = OpenRw("c:\\temp\\f.dat");
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const int fault = plat::AddFileFault({c.op, "C:\\TEMP\\F.DAT", 2, c.onward, c.error});
        EXPECT_EQ(c.call(h, 0), DWORD(ERROR_SUCCESS));
        const std::string before = Disk("TEMP\\F.DAT");
        EXPECT_EQ(c.call(h, 1), c.error);
        EXPECT_EQ(Disk("TEMP\\F.DAT"), before);
        EXPECT_EQ(c.call(h, 2), c.onward ? c.error : DWORD(ERROR_SUCCESS));
        EXPECT_EQ(plat::FileFaultHits(fault), c.onward ? 2u : 1u);
        CloseHandle(h);
        plat::ClearFileFaults();
    }
}

TEST_F(FileFaults, PathsMatchWhateverTheirCaseOrForm) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Data", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\DATA"));
    const int one = plat::AddFileFault({plat::FileOp::Write, "c:\\data\\book.db", 1, true});
    const int any = plat::AddFileFault({plat::FileOp::Sync, "", 1, true, ERROR_DISK_FULL});
    HANDLE book = OpenRw("BOOK.DB");  // relative to the current directory
    HANDLE other = OpenRw("C:\\Data\\Book.db2");
    ASSERT_NE(book, INVALID_HANDLE_VALUE);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteAt(book, 0, "a"), DWORD(ERROR_IO_DEVICE));
    EXPECT_EQ(WriteAt(other, 0, "a"), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(Sync(book), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(Sync(other), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(plat::FileFaultHits(one), 1u);
    EXPECT_EQ(plat::FileFaultHits(any), 2u);
    CloseHandle(book);
    CloseHandle(other);

    // A fresh machine has none.
    plat::ResetForTest(root());
    EXPECT_TRUE(qxtest::WriteWinFile("C:\\DATA\\BOOK.DB", "a"));
    EXPECT_EQ(plat::FileFaultHits(one), 0u);
}

TEST_F(FileFaults, FilesGrowWithinTheSetFreeSpace) {
    std::filesystem::create_directories(root() + "/d");
    plat::MapDrive('D', root() + "/d");
    plat::SetDiskFreeSpace('c', 10000);
    DWORD perCluster = 0, perSector = 0, freeClusters = 0, clusters = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &perCluster, &perSector, &freeClusters, &clusters));
    EXPECT_EQ(perCluster * perSector, 4096u);
    EXPECT_EQ(freeClusters, 2u);
    EXPECT_GE(clusters, freeClusters);
    EXPECT_EQ(FreeBytes("C:\\TEMP"), 10000u);

    HANDLE h = OpenRw("C:\\TEMP\\G.DAT");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteAt(h, 0, std::string(6000, 'a')), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(FreeBytes("C:\\"), 4000u);
    // Past the free space: nothing is written; within the file: no growth.
    EXPECT_EQ(WriteAt(h, 5000, std::string(5001, 'b')), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(ResizeTo(h, 10001), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(GetFileSize(h, nullptr), 6000u);
    EXPECT_EQ(WriteAt(h, 0, std::string(6000, 'c')), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WriteAt(h, 6000, std::string(4000, 'c')), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(FreeBytes("C:\\"), 0u);
    EXPECT_EQ(Disk("TEMP\\G.DAT"), std::string(10000, 'c'));
    // Shortening and deleting give the bytes back.
    EXPECT_EQ(ResizeTo(h, 1000), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(FreeBytes("C:\\"), 9000u);
    CloseHandle(h);
    ASSERT_TRUE(DeleteFileA("C:\\TEMP\\G.DAT"));
    EXPECT_EQ(FreeBytes("C:\\"), 10000u);

    // Other drives are the real disk's; so is C: again after the reset.
    EXPECT_TRUE(qxtest::WriteWinFile("D:\\BIG.DAT", std::string(20000, 'd')));
    plat::ResetDiskFreeSpace();
    EXPECT_GT(FreeBytes("C:\\"), 10000u);

    EXPECT_FALSE(GetDiskFreeSpaceA("Q:\\", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    ULARGE_INTEGER free{};
    EXPECT_FALSE(GetDiskFreeSpaceExA("C:\\NO\\SUCH", &free, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

// A file written, synced, then changed in every way; what the disk holds
// after the cut.
TEST_F(FileFaults, PowerCutPutsFilesBackAtTheirLastSync) {
    const std::string synced = std::string(1000, 'a') + std::string(1048, 'b');
    struct Case {
        const char* name;
        plat::PowerCut how;
        std::string expected;
    };
    // The last write below is "c" x 1000 at 300: its head runs to offset 512.
    std::string torn = synced;
    torn.replace(300, 212, std::string(212, 'c'));
    const Case cases[] = {
        {"dropped", plat::PowerCut::DropUnsynced, synced},
        {"torn", plat::PowerCut::TearLastWrite, torn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::BeginPowerWatch();
        HANDLE h = OpenRw("C:\\TEMP\\P.DAT", CREATE_ALWAYS);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_EQ(WriteAt(h, 0, std::string(2048, 'b')), DWORD(ERROR_SUCCESS));
        ASSERT_EQ(WriteAt(h, 0, std::string(1000, 'a')), DWORD(ERROR_SUCCESS));
        ASSERT_EQ(Sync(h), DWORD(ERROR_SUCCESS));
        // Unsynced: shortened, lengthened, overwritten, through another handle
        // too, a failed sync, and the file renamed and closed.
        ASSERT_EQ(ResizeTo(h, 700), DWORD(ERROR_SUCCESS));
        ASSERT_EQ(ResizeTo(h, 5000), DWORD(ERROR_SUCCESS));
        HANDLE second = OpenRw("C:\\TEMP\\P.DAT");
        ASSERT_EQ(WriteAt(second, 4000, std::string(3000, 'z')), DWORD(ERROR_SUCCESS));
        CloseHandle(second);
        plat::AddFileFault({plat::FileOp::Sync, "", 1});
        ASSERT_EQ(Sync(h), DWORD(ERROR_IO_DEVICE));
        ASSERT_EQ(WriteAt(h, 300, std::string(1000, 'c')), DWORD(ERROR_SUCCESS));
        CloseHandle(h);
        ASSERT_TRUE(MoveFileA("C:\\TEMP\\P.DAT", "C:\\TEMP\\Q.DAT"));
        ASSERT_TRUE(plat::FlushFolderBuffers("C:\\TEMP"));

        plat::CutPower(c.how);
        EXPECT_EQ(Disk("TEMP\\Q.DAT"), c.expected);
        ASSERT_TRUE(DeleteFileA("C:\\TEMP\\Q.DAT"));
        plat::ResetFileFaults();
    }
}

// A folder's entries are undone back to its last sync, apart from its
// files' bytes: a file made since goes, a file deleted or renamed away comes
// back with the bytes of its own last sync. Each case starts from A.DAT
// ("synced" on the disk, "later" written since) in a synced folder.
TEST_F(FileFaults, PowerCutPutsFolderEntriesBackAtTheirLastSync) {
    const auto make = [](const char* path) {
        HANDLE h = OpenRw(path, CREATE_NEW);
        EXPECT_EQ(WriteAt(h, 0, "made"), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(Sync(h), DWORD(ERROR_SUCCESS));
        CloseHandle(h);
    };
    const auto syncFolder = [] { EXPECT_TRUE(plat::FlushFolderBuffers("C:\\TEMP\\")); };
    struct Case {
        const char* name;
        std::function<void()> steps;
        const char* a;  // A.DAT after the cut; null: none
        const char* b;  // B.DAT after the cut
    };
    const Case cases[] = {
        {"made, synced file", [&] { make("C:\\TEMP\\B.DAT"); }, "synced", nullptr},
        {"made, folder synced", [&] { make("C:\\TEMP\\B.DAT"), syncFolder(); }, "synced", "made"},
        {"deleted", [] { DeleteFileA("C:\\TEMP\\A.DAT"); }, "synced", nullptr},
        {"deleted, folder synced", [&] { DeleteFileA("C:\\TEMP\\A.DAT"), syncFolder(); }, nullptr,
         nullptr},
        {"deleted and made again", [&] { DeleteFileA("C:\\TEMP\\A.DAT"), make("C:\\TEMP\\A.DAT"); },
         "synced", nullptr},
        {"made and deleted", [&] { make("C:\\TEMP\\B.DAT"), DeleteFileA("C:\\TEMP\\B.DAT"); },
         "synced", nullptr},
        {"renamed", [] { MoveFileA("C:\\TEMP\\A.DAT", "C:\\TEMP\\B.DAT"); }, "synced", nullptr},
        {"renamed, folder synced",
         [&] { MoveFileA("C:\\TEMP\\A.DAT", "C:\\TEMP\\B.DAT"), syncFolder(); }, nullptr, "synced"},
        {"folder sync fails",
         [&] {
             plat::AddFileFault({plat::FileOp::Sync, "c:\\temp\\", 1});
             DeleteFileA("C:\\TEMP\\A.DAT");
             EXPECT_FALSE(plat::FlushFolderBuffers("C:\\TEMP\\"));
             EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_DEVICE));
         },
         "synced", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(host("TEMP/A.DAT"));
        std::filesystem::remove(host("TEMP/B.DAT"));
        plat::BeginPowerWatch();
        HANDLE a = OpenRw("C:\\TEMP\\A.DAT", CREATE_NEW);
        ASSERT_EQ(WriteAt(a, 0, "synced"), DWORD(ERROR_SUCCESS));
        ASSERT_EQ(Sync(a), DWORD(ERROR_SUCCESS));
        syncFolder();
        ASSERT_EQ(WriteAt(a, 0, "later!"), DWORD(ERROR_SUCCESS));
        CloseHandle(a);
        c.steps();
        plat::CutPower();
        const auto expect = [&](const char* file, const char* bytes) {
            EXPECT_EQ(std::filesystem::exists(host(file)), bytes != nullptr) << file;
            if (bytes) {
                EXPECT_EQ(Disk(file), bytes) << file;
            }
        };
        expect("TEMP\\A.DAT", c.a);
        expect("TEMP\\B.DAT", c.b);
        plat::ResetFileFaults();
    }
    EXPECT_FALSE(plat::FlushFolderBuffers("C:\\NO\\SUCH"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

// The fault controls count a call of pieces as one read or one write, and a
// power cut that tears the last write keeps the head of its joined pieces,
// however short each is.
TEST_F(FileFaults, PiecesAreOneCallForFaultsAndPowerCuts) {
    HANDLE h = OpenRw("C:\\TEMP\\F.DAT", CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string base(1024, 'b');
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, base.data(), 1024, &n, nullptr));
    const int writes = plat::AddFileFault({plat::FileOp::Write, "C:\\TEMP\\F.DAT", 2});
    const int reads = plat::AddFileFault({plat::FileOp::Read, "C:\\TEMP\\F.DAT", 1});
    std::string c(100, 'c'), d(1000, 'd');
    const plat::FilePiece two[] = {{c.data(), 100}, {d.data(), 1000}};
    ASSERT_TRUE(plat::WriteFilePieces(h, 0, two, 2, &n));
    EXPECT_FALSE(plat::WriteFilePieces(h, 0, two, 2, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_DEVICE));
    EXPECT_FALSE(plat::ReadFilePieces(h, 0, two, 2, &n));
    EXPECT_EQ(plat::FileFaultHits(writes), 1u);
    EXPECT_EQ(plat::FileFaultHits(reads), 1u);
    plat::ClearFileFaults();
    ASSERT_TRUE(FlushFileBuffers(h));

    plat::BeginPowerWatch();
    ASSERT_TRUE(FlushFileBuffers(h));
    std::string e(100, 'e'), f(1000, 'f');
    const plat::FilePiece torn[] = {{e.data(), 100}, {f.data(), 1000}};
    ASSERT_TRUE(plat::WriteFilePieces(h, 0, torn, 2, &n));
    CloseHandle(h);
    plat::CutPower(plat::PowerCut::TearLastWrite);
    // The first sector of the write: 100 bytes of e, 412 of f; the rest as synced.
    EXPECT_EQ(Disk("TEMP\\F.DAT"), e + std::string(412, 'f') + std::string(588, 'd'));
    plat::ResetFileFaults();
}

// A data sync keeps what was written before it through a power cut, as a
// full sync does, and a sync fault fails it.
TEST_F(FileFaults, ADataSyncIsASync) {
    plat::BeginPowerWatch();
    HANDLE h = OpenRw("C:\\TEMP\\D.DAT", CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(plat::FlushFolderBuffers("C:\\TEMP\\"));
    ASSERT_EQ(WriteAt(h, 0, "synced"), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(plat::FlushFileData(h));
    const int fault = plat::AddFileFault({plat::FileOp::Sync, "C:\\TEMP\\D.DAT", 1});
    ASSERT_EQ(WriteAt(h, 0, "lost!!"), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(plat::FlushFileData(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_DEVICE));
    EXPECT_EQ(plat::FileFaultHits(fault), 1u);
    CloseHandle(h);
    plat::CutPower();
    EXPECT_EQ(Disk("TEMP\\D.DAT"), "synced");
    plat::ResetFileFaults();
}

TEST_F(FileFaults, HandlesOpenAtTheCutNoLongerReachTheDisk) {
    plat::BeginPowerWatch();
    HANDLE old = OpenRw("C:\\TEMP\\S.DAT", CREATE_ALWAYS);
    HANDLE through = OpenRw("C:\\TEMP\\T.DAT", CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH);
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    ASSERT_NE(through, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(plat::FlushFolderBuffers("C:\\TEMP\\"));
    ASSERT_EQ(WriteAt(old, 0, "synced"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(Sync(old), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(WriteAt(old, 0, "lost"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(WriteAt(through, 0, "written through"), DWORD(ERROR_SUCCESS));
    plat::CutPower();
    EXPECT_EQ(Disk("TEMP\\S.DAT"), "synced");
    EXPECT_EQ(Disk("TEMP\\T.DAT"), "written through");

    // The stopped program's shutdown: every call answers, nothing lands.
    EXPECT_EQ(WriteAt(old, 0, "after the cut"), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(ResizeTo(old, 1), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(Sync(old), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(old));
    EXPECT_TRUE(CloseHandle(through));
    EXPECT_EQ(Disk("TEMP\\S.DAT"), "synced");

    // The restarted machine writes as usual, and a later cut counts from its syncs.
    HANDLE h = OpenRw("C:\\TEMP\\S.DAT");
    ASSERT_EQ(WriteAt(h, 6, " again"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(Sync(h), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(WriteAt(h, 0, "X"), DWORD(ERROR_SUCCESS));
    plat::CutPower();
    EXPECT_EQ(Disk("TEMP\\S.DAT"), "synced again");
    CloseHandle(h);
}

}  // namespace
