// Reading and writing files from and into several pieces of memory in one
// call (plat/file_pieces.h).
#include "plat/file_pieces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/files.h"

namespace {

class FilePieces : public qxtest::Sandbox {
  protected:
    std::string Disk(const std::string& relativeToC) const {
        std::ifstream in(host(relativeToC), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

HANDLE OpenRw(const char* path, DWORD disposition) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD Position(HANDLE h) {
    return SetFilePointer(h, 0, nullptr, FILE_CURRENT);
}

// Pieces land end to end at the offset, the position follows them, and a
// read that meets the end of the file gives what there was; arguments no
// call takes are refused before anything moves.
TEST_F(FilePieces, PiecesMoveEndToEndAtTheOffset) {
    HANDLE h = OpenRw("C:\\TEMP\\P.DAT", CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string a = "abc", empty, b = "defgh";
    const plat::FilePiece out[] = {{a.data(), 3}, {empty.data(), 0}, {b.data(), 5}};
    DWORD n = 0;
    ASSERT_TRUE(plat::WriteFilePieces(h, 4, out, 3, &n));
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(Position(h), 12u);
    EXPECT_EQ(Disk("TEMP\\P.DAT"), std::string(4, '\0') + "abcdefgh");

    char x[2] = {}, y[4] = {}, z[8] = {};
    const plat::FilePiece in[] = {{x, 2}, {y, 4}, {z, 8}};
    ASSERT_TRUE(plat::ReadFilePieces(h, 5, in, 3, &n));  // runs into the end
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(std::string(x, 2) + std::string(y, 4) + std::string(z, 1), "bcdefgh");
    EXPECT_EQ(Position(h), 12u);

    struct Bad {
        const char* what;
        int64_t offset;
        plat::FilePiece piece;
        int count;
        DWORD error;
    };
    const Bad bads[] = {
        {"negative offset", -1, {x, 2}, 1, ERROR_NEGATIVE_SEEK},
        {"no bytes behind a size", 0, {nullptr, 2}, 1, ERROR_INVALID_PARAMETER},
        {"too many pieces", 0, {x, 2}, 1025, ERROR_INVALID_PARAMETER},
        {"negative count", 0, {x, 2}, -1, ERROR_INVALID_PARAMETER},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        n = 7;
        EXPECT_FALSE(plat::WriteFilePieces(h, bad.offset, &bad.piece, bad.count, &n));
        EXPECT_EQ(GetLastError(), bad.error);
        EXPECT_EQ(n, 0u);
        EXPECT_FALSE(plat::ReadFilePieces(h, bad.offset, &bad.piece, bad.count, nullptr));
        EXPECT_EQ(GetLastError(), bad.error);
    }
    EXPECT_EQ(Disk("TEMP\\P.DAT"), std::string(4, '\0') + "abcdefgh");
    CloseHandle(h);

    HANDLE readOnly = CreateFileA("C:\\TEMP\\P.DAT", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_FALSE(plat::WriteFilePieces(readOnly, 0, out, 1, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(readOnly);
}

// The fault controls count a call of pieces as one read or one write, and a
// power cut that tears the last write keeps the head of its joined pieces,
// however short each is.
TEST_F(FilePieces, FaultsAndPowerCutsSeeOneCall) {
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

}  // namespace
