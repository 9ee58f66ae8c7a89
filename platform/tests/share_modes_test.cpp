#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qxtest/sandbox.h"
#include "tests/win_files.h"
#include "win/files.h"
#include "win/handles.h"

namespace {

using ShareModes = qxtest::Sandbox;

constexpr DWORD R = GENERIC_READ;
constexpr DWORD W = GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ;
constexpr DWORD SW = FILE_SHARE_WRITE;
constexpr const char* kPath = "C:\\TEMP\\SHARED.DAT";

HANDLE OpenShared(DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
    return CreateFileA(kPath, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(ShareModes, SecondOpenIsCheckedAgainstTheFirst) {
    struct Case {
        DWORD access1, share1, access2, share2;
        bool opens;
    };
    const Case cases[] = {
        {R | W, SR, R | W, SR, false},  // a second writer where others may only read
        {R | W, SR, R, SR, false},      // a reader that does not let the writer go on
        {R | W, SR, R, SR | SW, true},  // a reader that lets others write
        {R, SR, R, SR, true},
        {R, SR, R | W, SR | SW, false},  // the first reader does not share writing
        {R, SR | SW, R | W, SR | SW, true},
        {R, 0, R, SR | SW, false},       // exclusive reader
        {W, SR | SW, R, SR | SW, true},  // a write-only first open is recorded too
        {W, SR, W, SR | SW, false},
        {0, 0, R | W, 0, true},  // an open that neither reads nor writes is not checked
        {R | W, 0, 0, 0, true},
    };
    ASSERT_TRUE(qxtest::WriteWinFile(kPath, "data"));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        HANDLE first = OpenShared(c.access1, c.share1);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = OpenShared(c.access2, c.share2);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        } else {
            EXPECT_TRUE(CloseHandle(second));
        }
        EXPECT_TRUE(CloseHandle(first));
        // Closing the first open ends its claims.
        HANDLE again = OpenShared(c.access2, c.share2);
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        if (again != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(again));
        }
    }
}

TEST_F(ShareModes, RefusedOpenChangesNothing) {
    ASSERT_TRUE(qxtest::WriteWinFile(kPath, "keep"));
    HANDLE first = OpenShared(R, 0);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenShared(R | W, SR | SW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenShared(R | W, SR | SW, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(qxtest::ReadWinFile(kPath), "keep");
}

// A child process holds the file open for reading and writing, letting
// others only read; the parent's writer is refused until the child is gone,
// also when it is killed without closing anything.
TEST_F(ShareModes, AnotherProcessIsCheckedAndItsDeathEndsItsClaims) {
    ASSERT_TRUE(qxtest::WriteWinFile(kPath, "data"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        HANDLE h = OpenShared(R | W, SR);
        char ok = h != INVALID_HANDLE_VALUE ? '1' : '0';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    EXPECT_EQ(ok, '1');

    EXPECT_EQ(OpenShared(R | W, SR), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(OpenShared(R, SR), INVALID_HANDLE_VALUE);
    HANDLE reader = OpenShared(R, SR | SW);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(CloseHandle(reader));
    }

    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    HANDLE writer = OpenShared(R | W, SR);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(CloseHandle(writer));
    }
}

}  // namespace
