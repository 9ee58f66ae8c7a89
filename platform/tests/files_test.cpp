/*
 * Runs the Win32 file calls of the platform layer against a sandbox whose C: drive is a Linux
 * folder, and compares results, last errors and file contents with fixed expectations. Files are
 * made and read back by Windows name through the qxtest helpers, while host() gives the Linux path
 * where a test must see permission bits, time stamps or exact spelling without the layer in
 * between. Many tests walk a table of cases in one loop, others a fixed sequence in which later
 * checks build on earlier calls. The last error, the clock, the drive map and the current
 * directory are shared state, so GetLastError has to be read right after the call it belongs to.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "plat/control.h"
#include "plat/file_pieces.h"
#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/start_up.h"
#include "win/windows.h"  // the umbrella, so that it is compiled too

namespace {

namespace fs = std::filesystem;
using Files = qxtest::Sandbox;

// It differs from the codes the tables expect, so an expected ERROR_SUCCESS shows that the call
// itself stored zero and did not merely leave the old value standing.
constexpr DWORD kUntouched = 0xDEAD;  // last error before a call that should set it

// Shares reading only, so a second open of the same file for writing is refused while this handle
// lives. Tests that need two writers call CreateFileA themselves with both share flags.
HANDLE Open(const char* path, DWORD access, DWORD disposition,
            DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
}

TEST_F(Files, CreateDispositions) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* contentAfter;  // nullptr: no file
    };
    // The last error carries meaning on success too: CREATE_ALWAYS and OPEN_ALWAYS open an
    // existing file and still report ERROR_ALREADY_EXISTS, whereas a refused CREATE_NEW reports
    // ERROR_FILE_EXISTS.
    const Case cases[] = {
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives the ten rows the names CASE0.DAT to CASE9.DAT, so what one row leaves
        // behind cannot decide whether the file exists for the next.
        const std::string path = "C:\\TEMP\\CASE" + std::to_string(n++) + ".DAT";
        if (c.exists) {
            ASSERT_TRUE(qxtest::WriteWinFile(path, "old"));
        }
        SetLastError(kUntouched);
        HANDLE h = Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, c.disposition);
        // Saved before the checks and CloseHandle, because a later call may replace the last
        // error.
        const DWORD err = GetLastError();
        SCOPED_TRACE(path);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(err, c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        if (c.contentAfter) {
            EXPECT_EQ(qxtest::ReadWinFile(path), c.contentAfter);
        } else {
            EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

TEST_F(Files, BadArgumentsAndFoldersAreRefused) {
    struct Case {
        const char* path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // Dispositions run from 1 to 5, so 0 and 6 lie just outside. TRUNCATE_EXISTING needs write
    // access, and since this test creates no A.DAT, ERROR_INVALID_PARAMETER also shows that the
    // arguments are checked before the file is looked up.
    const Case cases[] = {
        {"C:\\TEMP\\A.DAT", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
        {"C:\\TEMP\\A.DAT", GENERIC_READ, 6, ERROR_INVALID_PARAMETER},
        {"C:\\TEMP\\A.DAT", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {"C:\\TEMP", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\TEMP", GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {"C:\\TEMP\\", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {nullptr, GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE);
        // A null char pointer must not be streamed, so the message spells it out for the last row.
        EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : "null") << " " << c.disposition;
    }
}

TEST_F(Files, ReadWriteAndReadPastTheEnd) {
    HANDLE h = Open("C:\\TEMP\\IO.DAT", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);

    char buf[32] = {};
    // The write left the position at 11, so reading from the start needs this move first.
    ASSERT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    ASSERT_TRUE(ReadFile(h, buf, 5, &n, nullptr));
    // Only the first n bytes are compared, since the buffer is not cleared between the reads.
    EXPECT_EQ(std::string(buf, n), "hello");

    ASSERT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // runs into the end
    EXPECT_EQ(std::string(buf, n), "world");
    // A read at or beyond the end succeeds with zero bytes; callers recognise the end by the
    // count, not by a failure.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end
    EXPECT_EQ(n, 0u);
    // Moving past the end does not lengthen the file. It is still 11 bytes long when the write at
    // 13 comes, which then adds two zeros and one character: 11 + 2 + 1 = 14.
    ASSERT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);  // beyond it
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // Writing beyond the end fills the gap with zeros.
    ASSERT_EQ(SetFilePointer(h, 13, nullptr, FILE_BEGIN), 13u);
    ASSERT_TRUE(WriteFile(h, "!", 1, &n, nullptr));
    EXPECT_EQ(GetFileSize(h, nullptr), 14u);
    ASSERT_TRUE(CloseHandle(h));
    // The length is given because the text holds zero bytes; without it the string would end after
    // "hello world".
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\IO.DAT"), std::string("hello world\0\0!", 14));
}

// Pieces land end to end at the offset, the position follows them, and a
// read that meets the end of the file gives what there was; arguments no
// call takes are refused before anything moves.
TEST_F(Files, PiecesMoveEndToEndAtTheOffset) {
    HANDLE h = Open("C:\\TEMP\\P.DAT", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string a = "abc", empty, b = "defgh";
    // The empty piece in the middle must be accepted and must not stop the pieces behind it.
    const plat::FilePiece out[] = {{a.data(), 3}, {empty.data(), 0}, {b.data(), 5}};
    DWORD n = 0;
    // The file is new and empty, so the write at 4 leaves four zero bytes in front. The count is 3
    // + 0 + 5 = 8 and the position ends at 4 + 8 = 12.
    ASSERT_TRUE(plat::WriteFilePieces(h, 4, out, 3, &n));
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 12u);

    char x[2] = {}, y[4] = {}, z[8] = {};
    const plat::FilePiece in[] = {{x, 2}, {y, 4}, {z, 8}};
    // From offset 5 of a 12-byte file only 7 of the 14 requested bytes exist: x takes "bc", y
    // takes "defg" and z gets just "h".
    ASSERT_TRUE(plat::ReadFilePieces(h, 5, in, 3, &n));  // runs into the end
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(std::string(x, 2) + std::string(y, 4) + std::string(z, 1), "bcdefgh");
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 12u);

    struct Bad {
        const char* what;
        int64_t offset;
        plat::FilePiece piece;
        int count;
        DWORD error;
    };
    // One piece stands behind the pointer in each row, so the counts 1025 and -1 have to be
    // refused before the array is walked.
    const Bad bads[] = {
        {"negative offset", -1, {x, 2}, 1, ERROR_NEGATIVE_SEEK},
        {"no bytes behind a size", 0, {nullptr, 2}, 1, ERROR_INVALID_PARAMETER},
        {"too many pieces", 0, {x, 2}, 1025, ERROR_INVALID_PARAMETER},
        {"negative count", 0, {x, 2}, -1, ERROR_INVALID_PARAMETER},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        // A nonzero start value makes the zero below proof that the failed call cleared the count.
        // The read passes no count pointer at all and must still give the same error.
        n = 7;
        EXPECT_FALSE(plat::WriteFilePieces(h, bad.offset, &bad.piece, bad.count, &n));
        EXPECT_EQ(GetLastError(), bad.error);
        EXPECT_EQ(n, 0u);
        EXPECT_FALSE(plat::ReadFilePieces(h, bad.offset, &bad.piece, bad.count, nullptr));
        EXPECT_EQ(GetLastError(), bad.error);
    }
    CloseHandle(h);
    // Compared after all the refused calls, so it also shows that none of them changed a byte.
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\P.DAT"), std::string(4, '\0') + "abcdefgh");

    HANDLE readOnly = CreateFileA("C:\\TEMP\\P.DAT", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_FALSE(plat::WriteFilePieces(readOnly, 0, out, 1, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(readOnly);
}

TEST_F(Files, SetFilePointerMoves) {
    HANDLE h = Open("C:\\TEMP\\SEEK.DAT", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    struct Case {
        LONG distance;
        // Chooses between a null high pointer, where distance is a signed 32-bit number, and a
        // 64-bit distance made of high and distance together.
        bool withHigh;
        LONG high;
        DWORD method;
        DWORD result;  // INVALID_SET_FILE_POINTER with `error` on failure
        DWORD error;
        // The high argument goes both ways: it supplies the upper half of the distance and
        // receives the upper half of the new position.
        LONG highAfter;
        DWORD positionAfter;
    };
    const DWORD kFail = INVALID_SET_FILE_POINTER;
    // Every row starts at position 4 of a 10-byte file. Moving 3 from the current position gives 7
    // and -2 from the end gives 8, while -5 from the current position would give -1, so it is
    // refused and the position stays 4. With high 0, distance -1 means 0xFFFFFFFF, a valid
    // position whose return value equals INVALID_SET_FILE_POINTER; only NO_ERROR tells it from a
    // failure.
    const Case cases[] = {
        {3, false, 0, FILE_BEGIN, 3, NO_ERROR, 0, 3},
        {3, false, 0, FILE_CURRENT, 7, NO_ERROR, 0, 7},
        {-2, false, 0, FILE_END, 8, NO_ERROR, 0, 8},
        {-5, false, 0, FILE_CURRENT, kFail, ERROR_NEGATIVE_SEEK, 0, 4},
        {-11, false, 0, FILE_END, kFail, ERROR_NEGATIVE_SEEK, 0, 4},
        {1, false, 0, 7, kFail, ERROR_INVALID_PARAMETER, 0, 4},
        {-1, true, -1, FILE_CURRENT, 3, NO_ERROR, 0, 3},            // 64-bit -1
        {0, true, 1, FILE_BEGIN, 0, NO_ERROR, 1, 0},                // 4 GB: low part 0
        {-1, true, 0, FILE_BEGIN, kFail, NO_ERROR, 0, 0xFFFFFFFF},  // low part all ones, no error
    };
    for (const auto& c : cases) {
        // Puts the position back to 4, since successful rows move it and the expected values count
        // from there.
        ASSERT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
        SetLastError(kUntouched);
        LONG high = c.high;
        DWORD r = SetFilePointer(h, c.distance, c.withHigh ? &high : nullptr, c.method);
        SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.method));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(GetLastError(), c.error);
        if (c.withHigh) {
            EXPECT_EQ(high, c.highAfter);
        }
        // The position is read back with a high part because the last row leaves it at 0xFFFFFFFF,
        // which a call without one refuses to report.
        LONG zero = 0;
        EXPECT_EQ(SetFilePointer(h, 0, &zero, FILE_CURRENT), c.positionAfter);
    }
    // Without a high part to receive it, a position from 4 GB - 1 on is refused.
    LONG high = 0;
    // As a LONG this value is negative, but with a high part given it is simply the low half of a
    // 64-bit position. Adding 0x0F would reach 0xFFFFFFFF and is refused without moving; adding
    // 0x0E from the same place reaches 0xFFFFFFFE, the highest position that can be returned
    // alone.
    ASSERT_EQ(SetFilePointer(h, static_cast<LONG>(0xFFFFFFF0), &high, FILE_BEGIN), 0xFFFFFFF0u);
    EXPECT_EQ(SetFilePointer(h, 0x0F, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetFilePointer(h, 0x0E, nullptr, FILE_CURRENT), 0xFFFFFFFEu);
    ASSERT_TRUE(CloseHandle(h));
}

TEST_F(Files, SizesBeyondFourGigabytesUseTheHighPart) {
    HANDLE h = Open("C:\\TEMP\\BIG.DAT", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // High part 1 and low part 0x10 together mean 4 GB + 16 bytes. SetEndOfFile takes the new
    // length from the current position, so the move has to come first.
    LONG high = 1;
    ASSERT_EQ(SetFilePointer(h, 0x10, &high, FILE_BEGIN), 0x10u);
    ASSERT_TRUE(SetEndOfFile(h));  // sparse on disk
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 0x10u);
    EXPECT_EQ(sizeHigh, 1u);

    ASSERT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 3u);
    // The variable still held 1 from the query before, so zero shows that the high part is written
    // for small files too.
    EXPECT_EQ(sizeHigh, 0u);
    ASSERT_TRUE(FlushFileBuffers(h));
    ASSERT_TRUE(CloseHandle(h));
}

TEST_F(Files, AccessIsCheckedPerHandle) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\ACC.DAT", "abc"));
    // Both share reading and writing, so that the second open is allowed.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE r = CreateFileA("C:\\TEMP\\ACC.DAT", GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE w = CreateFileA("C:\\TEMP\\ACC.DAT", GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    char buf[4];
    // Starts nonzero so that the check after the refused write proves the count was set to zero.
    DWORD n = 7;
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(SetEndOfFile(r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Flushing counts as a writing call here, so a handle opened for reading alone is refused.
    EXPECT_FALSE(FlushFileBuffers(r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadFile(w, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    OVERLAPPED ov{};
    // This handle may read, so the refusal comes from the OVERLAPPED argument and not from its
    // access.
    EXPECT_FALSE(ReadFile(r, buf, 1, &n, &ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CloseHandle(r));
    EXPECT_TRUE(CloseHandle(w));
}

TEST_F(Files, ClosedAndForeignHandlesAreInvalid) {
    HANDLE h = Open("C:\\TEMP\\H.DAT", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(h));
    char buf[4];
    DWORD n;
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // INVALID_FILE_SIZE could also be the low half of a real size, which is why the last error is
    // checked with it.
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(nullptr));

    // Find handles close only with FindClose, files only with CloseHandle.
    WIN32_FIND_DATAA fd;
    // A find handle and a file handle are open side by side, and each is given to the other kind's
    // calls. The two successful closes at the end show that the refused ones released nothing.
    HANDLE f = FindFirstFileA("C:\\TEMP\\*", &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    h = Open("C:\\TEMP\\H.DAT", GENERIC_READ, OPEN_EXISTING);
    EXPECT_FALSE(FindClose(h));
    EXPECT_FALSE(FindNextFileA(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FindClose(f));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Files, ReadOnlyAttributeIsTheWriteBits) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\RO.DAT", "keep"));
    ASSERT_TRUE(SetFileAttributesA("c:\\temp\\ro.dat", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("C:\\TEMP\\RO.DAT"), FILE_ATTRIBUTE_READONLY);
    // Mode 0444: setting the attribute clears the write bits of owner, group and others while
    // reading stays allowed to all three.
    EXPECT_EQ(fs::status(host("TEMP/RO.DAT")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Refused whoever runs the tests (the super-user included).
    const DWORD writes[] = {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING, OPEN_ALWAYS};
    // Two of these dispositions would empty the file, so the refusal must come before truncation;
    // the content check after the loop relies on that.
    for (DWORD d : writes) {
        EXPECT_EQ(Open("C:\\TEMP\\RO.DAT", GENERIC_WRITE, d), INVALID_HANDLE_VALUE) << d;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << d;
    }
    EXPECT_FALSE(DeleteFileA("C:\\TEMP\\RO.DAT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\RO.DAT"), "keep");

    // The attribute has to be lifted before the deletion that was just refused can succeed.
    ASSERT_TRUE(SetFileAttributesA("C:\\TEMP\\RO.DAT", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\TEMP\\RO.DAT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileA("C:\\TEMP\\RO.DAT"));

    // Created read-only: the creating handle still writes.
    HANDLE h = Open("C:\\TEMP\\NEWRO.DAT", GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    // Access is settled when the handle is opened, so the attribute restrains later opens and not
    // the handle that created the file.
    EXPECT_TRUE(WriteFile(h, "ab", 2, &n, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(GetFileAttributesA("C:\\TEMP\\NEWRO.DAT"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\NEWRO.DAT"), "ab");
}

TEST_F(Files, DeleteOnCloseRemovesOnlyItsOwnFile) {
    HANDLE h = Open("C:\\TEMP\\GONE.TMP", GENERIC_WRITE, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(GetFileAttributesA("C:\\TEMP\\GONE.TMP"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(GetFileAttributesA("C:\\TEMP\\GONE.TMP"), INVALID_FILE_ATTRIBUTES);

    // Moved away while open, and another file made under the old name: both stay.
    h = Open("C:\\TEMP\\GONE.TMP", GENERIC_WRITE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(MoveFileA("C:\\TEMP\\GONE.TMP", "C:\\TEMP\\MOVED.TMP"));
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\GONE.TMP", "other"));
    // The close has to find out whether the name still belongs to the file it opened. Deleting by
    // the remembered name alone would remove "other", and following the moved file would remove
    // MOVED.TMP.
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\GONE.TMP"), "other");
    EXPECT_NE(GetFileAttributesA("C:\\TEMP\\MOVED.TMP"), INVALID_FILE_ATTRIBUTES);
}

// The last-write time a directory listing shows for a path (FILETIME units).
uint64_t LastWriteListed(const char* path) {
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(path, &fd);
    EXPECT_NE(f, INVALID_HANDLE_VALUE);
    FindClose(f);
    // The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32
    // is undefined.
    return (uint64_t{fd.ftLastWriteTime.dwHighDateTime} << 32) | fd.ftLastWriteTime.dwLowDateTime;
}

TEST_F(Files, WritesAreStampedWithTheLayersClock) {
    // FILETIME of the sandbox clock: 100 ns units since 1601.
    const uint64_t start = (kTestEpochMillis + 11644473600000ULL) * 10000;
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\T.DAT", "1"));
    EXPECT_EQ(LastWriteListed("C:\\TEMP\\T.DAT"), start);
    // The clock advances in milliseconds: 60000 of them are 60 seconds, or 600,000,000 units of
    // 100 ns, which is the difference expected below.
    plat::AdvanceClock(60000);
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\T.DAT", "2"));
    EXPECT_EQ(LastWriteListed("C:\\TEMP\\T.DAT"), start + 60ULL * 10000000);
    // A folder is stamped from the same clock as a file, not with the real time.
    ASSERT_TRUE(CreateDirectoryA("C:\\TEMP\\DIR", nullptr));
    EXPECT_EQ(LastWriteListed("C:\\TEMP\\DIR"), start + 60ULL * 10000000);
}

// A write only notes the clock time; the stamp reaches the file at the latest
// when a handle closes, and FindFirstFileA sees it before then.
TEST_F(Files, LastWriteTimeIsTheLastWriteThroughAnyHandle) {
    // Times below are counted in minutes after start, one per AdvanceClock call. The first part
    // ends at minute 4 with the last write at minute 2; the second part runs on to minute 6 with
    // the same file.
    const char* path = "C:\\TEMP\\TWO.DAT";
    const uint64_t start = (kTestEpochMillis + 11644473600000ULL) * 10000;
    const uint64_t minute = 60ULL * 10000000;
    auto found = [&] { return LastWriteListed(path); };
    auto onDisk = [&] {  // what Linux holds, without the layer's pending times
        struct stat st {};
        EXPECT_EQ(stat(host("TEMP/TWO.DAT").c_str(), &st), 0);
        // Linux counts from 1970, so the seconds between 1601 and 1970 are added before scaling to
        // 100 ns units, and the nanoseconds are divided by 100 to match.
        return (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ULL) * 10000000 +
               static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
    };
    // Shares reading and writing, unlike Open above, because two handles write to the file at the
    // same time.
    auto open = [&](DWORD disposition) {
        return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    auto write = [](HANDLE h, const char* text) {
        DWORD n = 0;
        const DWORD size = static_cast<DWORD>(std::strlen(text));
        return WriteFile(h, text, size, &n, nullptr) && n == size;
    };
    HANDLE a = open(CREATE_NEW);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = open(OPEN_EXISTING);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    plat::AdvanceClock(60000);
    ASSERT_TRUE(write(a, "aaaa"));
    EXPECT_EQ(found(), start + minute);
    plat::AdvanceClock(60000);
    // Each handle has its own position, so b writes at 0 over the start of "aaaa" and the file
    // becomes "bbaa".
    ASSERT_TRUE(write(b, "bb"));
    EXPECT_EQ(found(), start + 2 * minute);
    plat::AdvanceClock(60000);
    ASSERT_TRUE(
        CloseHandle(b));  // the other handle wrote first: the time is still the last write's
    EXPECT_EQ(onDisk(), start + 2 * minute);
    plat::AdvanceClock(60000);
    // This handle last wrote at minute 1. Closing it at minute 4 must neither put that older time
    // over minute 2 nor stamp the time of the close.
    ASSERT_TRUE(CloseHandle(a));
    EXPECT_EQ(onDisk(), start + 2 * minute);
    EXPECT_EQ(found(), start + 2 * minute);
    EXPECT_EQ(qxtest::ReadWinFile(path), "bbaa");

    // Flushing puts the pending time on the file; a truncating open is newer
    // than writes still pending through another handle.
    a = open(OPEN_EXISTING);
    ASSERT_TRUE(write(a, "c"));
    // The handle stays open, so the time found on the disk next can only have come from the flush.
    ASSERT_TRUE(FlushFileBuffers(a));
    EXPECT_EQ(onDisk(), start + 4 * minute);
    plat::AdvanceClock(60000);
    ASSERT_TRUE(write(a, "d"));
    plat::AdvanceClock(60000);
    b = open(CREATE_ALWAYS);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    // The write of "d" at minute 5 is older than the truncation at minute 6, so closing this
    // handle must not set the file's time back.
    ASSERT_TRUE(CloseHandle(a));
    ASSERT_TRUE(CloseHandle(b));
    EXPECT_EQ(onDisk(), start + 6 * minute);
    EXPECT_EQ(found(), start + 6 * minute);
}

TEST_F(Files, MoveNeverReplaces) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\A.DAT", "a"));
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\B.DAT", "b"));
    // The target is spelled in another case than the existing B.DAT, so the check for an existing
    // target must ignore case as well.
    EXPECT_FALSE(MoveFileA("C:\\TEMP\\A.DAT", "C:\\TEMP\\b.dat"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\A.DAT"), "a");
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\B.DAT"), "b");

    ASSERT_TRUE(MoveFileA("C:\\TEMP\\A.DAT", "C:\\WINDOWS\\C.DAT"));
    EXPECT_EQ(GetFileAttributesA("C:\\TEMP\\A.DAT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(qxtest::ReadWinFile("C:\\WINDOWS\\C.DAT"), "a");

    // A name changed only in case takes the new spelling.
    ASSERT_TRUE(MoveFileA("C:\\TEMP\\B.DAT", "C:\\TEMP\\b.Dat"));
    EXPECT_TRUE(fs::exists(host("TEMP/b.Dat")));
    EXPECT_FALSE(fs::exists(host("TEMP/B.DAT")));

    // Folders move too.
    ASSERT_TRUE(CreateDirectoryA("C:\\TEMP\\OLD", nullptr));
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\OLD\\IN.DAT", "in"));
    ASSERT_TRUE(MoveFileA("C:\\TEMP\\OLD", "C:\\TEMP\\NEW"));
    EXPECT_EQ(qxtest::ReadWinFile("C:\\TEMP\\NEW\\IN.DAT"), "in");
    // A drive's root is refused as a target with ERROR_ACCESS_DENIED, not reported as a name that
    // already exists.
    EXPECT_FALSE(MoveFileA("C:\\TEMP\\NEW", "C:\\"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, MoveAcrossLinuxFileSystemsCopies) {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and tmpl
    // afterwards names the folder it made.
    std::string tmpl = "/dev/shm/qxmove-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !mkdtemp(tmpl.data())) GTEST_SKIP() << "no /dev/shm";
    struct stat a, b;
    // Equal device numbers mean both folders share one file system, where a plain rename works and
    // the copying would go untested, so the test is skipped after removing its folder.
    if (stat(tmpl.c_str(), &a) != 0 || stat(root().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        fs::remove_all(tmpl);
        GTEST_SKIP() << "/dev/shm is on the test root's file system";
    }
    plat::MapDrive('D', tmpl);
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\FAR.DAT", "far"));
    ASSERT_TRUE(qxtest::WriteWinFile("D:\\THERE.DAT", "there"));
    EXPECT_FALSE(MoveFileA("C:\\TEMP\\FAR.DAT", "D:\\there.dat"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(MoveFileA("C:\\TEMP\\FAR.DAT", "D:\\FAR.DAT"));
    EXPECT_EQ(qxtest::ReadWinFile("D:\\FAR.DAT"), "far");
    EXPECT_EQ(GetFileAttributesA("C:\\TEMP\\FAR.DAT"), INVALID_FILE_ATTRIBUTES);
    // This folder lies outside the sandbox root, so the test removes it itself.
    fs::remove_all(tmpl);
}

TEST_F(Files, Folders) {
    ASSERT_TRUE(CreateDirectoryA("C:\\TEMP\\Sub", nullptr));
    EXPECT_EQ(GetFileAttributesA("c:\\temp\\SUB"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CreateDirectoryA("C:\\TEMP\\SUB", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Even an empty file makes the folder count as not empty.
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\Sub\\F.DAT", ""));
    EXPECT_FALSE(RemoveDirectoryA("C:\\TEMP\\SUB"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // The call is chosen by kind: RemoveDirectoryA on a file gives ERROR_DIRECTORY, while
    // DeleteFileA on a folder gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectoryA("C:\\TEMP\\SUB\\F.DAT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileA("C:\\TEMP\\SUB"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectoryA("C:\\"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(DeleteFileA("C:\\TEMP\\SUB\\F.DAT"));
    ASSERT_TRUE(RemoveDirectoryA("C:\\TEMP\\SUB"));
    EXPECT_FALSE(fs::exists(host("TEMP/Sub")));
}

// Missing file: ERROR_FILE_NOT_FOUND; missing folder on the way: ERROR_PATH_NOT_FOUND.
TEST_F(Files, MissingFileAndMissingFolderDiffer) {
    // The argument is evaluated before the body runs, so the last error is fetched after the
    // tested call has finished.
    auto failure = [](bool ok) { return ok ? ERROR_SUCCESS : GetLastError(); };
    struct Call {
        const char* name;
        std::function<DWORD(const char*)> run;
    };
    // All these calls need their path to exist already, so the same two missing paths serve each
    // of them. MoveFileA gets a target in an existing folder, which leaves the source as the only
    // reason to fail.
    const Call calls[] = {
        {"CreateFileA",
         [&](const char* p) {
             HANDLE h = Open(p, GENERIC_READ, OPEN_EXISTING);
             if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
             return failure(h != INVALID_HANDLE_VALUE);
         }},
        {"GetFileAttributesA",
         [&](const char* p) { return failure(GetFileAttributesA(p) != INVALID_FILE_ATTRIBUTES); }},
        {"DeleteFileA", [&](const char* p) { return failure(DeleteFileA(p)); }},
        {"MoveFileA", [&](const char* p) { return failure(MoveFileA(p, "C:\\TEMP\\TO.DAT")); }},
        {"RemoveDirectoryA", [&](const char* p) { return failure(RemoveDirectoryA(p)); }},
        {"SetCurrentDirectoryA", [&](const char* p) { return failure(SetCurrentDirectoryA(p)); }},
        {"FindFirstFileA",
         [&](const char* p) {
             WIN32_FIND_DATAA fd;
             HANDLE h = FindFirstFileA(p, &fd);
             if (h != INVALID_HANDLE_VALUE) FindClose(h);
             return failure(h != INVALID_HANDLE_VALUE);
         }},
    };
    for (const auto& c : calls) {
        EXPECT_EQ(c.run("C:\\TEMP\\NONE.DAT"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << c.name;
        EXPECT_EQ(c.run("C:\\NONE\\X.DAT"), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << c.name;
    }
    // Creating calls stand outside the table because C:\TEMP\NONE.DAT would simply be made; only
    // the missing folder can make them fail.
    EXPECT_FALSE(CreateDirectoryA("C:\\NONE\\X", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(Open("C:\\NONE\\X.DAT", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace

namespace {

TEST_F(Files, OpenFileFindsAFileAlongTheSearchOrder) {
    // BOTH.DLL is put in the system, Windows and current folders, so the path that comes back
    // tells which is searched first. The other two names exist in one folder each.
    std::ofstream(host("WINDOWS\\SYSTEM\\ONLYSYS.DLL")) << "x";
    std::ofstream(host("WINDOWS\\ONLYWIN.DLL")) << "x";
    std::ofstream(host("WINDOWS\\SYSTEM\\BOTH.DLL")) << "x";
    std::ofstream(host("WINDOWS\\BOTH.DLL")) << "x";
    fs::create_directories(host("WORK"));
    std::ofstream(host("WORK\\BOTH.DLL")) << "x";
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WORK"));
    struct Case {
        const char* name;
        const char* found;  // nullptr: not found
    };
    // SYSTEM\ONLYSYS.DLL would exist if joined to C:\WINDOWS, but a name with a folder is taken
    // from the current folder C:\WORK, where there is none. For onlywin.dll the expected path
    // repeats the spelling asked for.
    const Case cases[] = {
        {"ONLYSYS.DLL", "C:\\WINDOWS\\SYSTEM\\ONLYSYS.DLL"},
        {"onlywin.dll", "C:\\WINDOWS\\onlywin.dll"},
        {"BOTH.DLL", "C:\\WORK\\BOTH.DLL"},  // the current folder comes first
        {"SYSTEM\\ONLYSYS.DLL", nullptr},    // a folder: taken as it stands, not searched
        {"C:\\WINDOWS\\SYSTEM\\ONLYSYS.DLL", "C:\\WINDOWS\\SYSTEM\\ONLYSYS.DLL"},
        {"NOWHERE.DLL", nullptr},
        {"SYSTEM", nullptr},  // a folder is no file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OFSTRUCT of;
        // OF_EXIST closes the file again after testing that it opens, so the returned value needs
        // no close.
        HFILE h = OpenFile(c.name, &of, OF_EXIST);
        if (!c.found) {
            EXPECT_EQ(h, HFILE_ERROR);
            // The reason for the failure is taken from the structure, not from GetLastError.
            EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
            continue;
        }
        EXPECT_NE(h, HFILE_ERROR);
        EXPECT_STRCASEEQ(of.szPathName, c.found);
    }
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("BOTH.DLL", &of, 0), HFILE_ERROR);  // only the existence test is served
}

}  // namespace

// A descriptor whose access list grants no one makes the file its owner's
// alone, also when it replaces one; any other descriptor changes nothing.
TEST_F(Files, OwnerOnlyDescriptor) {
    // ownerOnly receives an access list without entries, which grants nobody access; open gets no
    // list at all, which restricts nothing. The descriptor keeps a pointer to none, so that list
    // must live until the last CreateFileA below.
    SECURITY_DESCRIPTOR ownerOnly{}, open{};
    ACL none{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&ownerOnly, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(InitializeAcl(&none, sizeof none, ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&ownerOnly, TRUE, &none, FALSE));
    // Four bytes cannot hold even the header of an access list.
    EXPECT_FALSE(InitializeAcl(&none, 4, ACL_REVISION));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_FALSE(InitializeSecurityDescriptor(&open, 7));

    std::ofstream(host("OLD.KEY")) << "x";
    // Sets a known, wider mode whatever the umask is, so the CREATE_ALWAYS row proves that an
    // existing file is narrowed to 0600 too.
    chmod(host("OLD.KEY").c_str(), 0644);
    const struct {
        const char* name;
        SECURITY_DESCRIPTOR* descriptor;
        DWORD disposition;
        // The mode asked for before the process's umask is taken off.
        unsigned mode;
    } cases[] = {
        {"C:\\NEW.KEY", &ownerOnly, CREATE_NEW, 0600},
        {"C:\\OLD.KEY", &ownerOnly, CREATE_ALWAYS, 0600},
        {"C:\\OPEN.KEY", &open, CREATE_NEW, 0666},
        {"C:\\NONE.KEY", nullptr, CREATE_NEW, 0666},
    };
    for (const auto& c : cases) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, c.descriptor, FALSE};
        HANDLE h = CreateFileA(c.name, GENERIC_WRITE, 0, &attributes, c.disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.name;
        CloseHandle(h);
        struct stat st {};
        // Skips the three characters of "C:\", since host() takes a path relative to the drive.
        ASSERT_EQ(stat(host(std::string(c.name + 3)).c_str(), &st), 0) << c.name;
        // The umask can only be read by setting it, so the second call puts the old value back at
        // once.
        const mode_t mask = umask(0);
        umask(mask);
        // With a umask of 022, for example, 0666 becomes 0644 while 0600 stays 0600.
        EXPECT_EQ(st.st_mode & 0777, c.mode & ~mask) << c.name;
    }
}
