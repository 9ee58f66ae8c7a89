// Semaphores: creation and opening by name on the machine, the counts, the
// name's life across handles and processes, and machines kept apart.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "machine_peer.h"
#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/handles.h"
#include "win/synch.h"

namespace qxtest {
namespace {

class Semaphores : public Sandbox {};

TEST_F(Semaphores, NamesCountsAndErrors) {
    HANDLE first = CreateSemaphoreA(nullptr, 0, 2, "QX single copy");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u) << "a new name";
    HANDLE second = CreateSemaphoreA(nullptr, 1, 5, "QX single copy");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(second, first) << "a handle of its own";

    // Both handles reach one count, kept from the first creation (0 of 2).
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(first, 2, &previous));
    EXPECT_EQ(previous, 0);
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(second, 1, nullptr)) << "past the maximum";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(first, 10), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(first, 10), static_cast<DWORD>(WAIT_TIMEOUT));

    HANDLE opened = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "QX single copy");
    EXPECT_NE(opened, nullptr);
    SetLastError(0);
    EXPECT_EQ(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "qx single copy"), nullptr)
        << "names are case-sensitive";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The name lives until its last handle is closed.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_FALSE(CloseHandle(opened)) << "handles are never reused";
    EXPECT_EQ(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "QX single copy"), nullptr);
    HANDLE again = CreateSemaphoreA(nullptr, 1, 1, "QX single copy");
    EXPECT_EQ(GetLastError(), 0u) << "the name is free again";
    CloseHandle(again);
}

TEST_F(Semaphores, RefusedArguments) {
    struct Case {
        const char* name;
        LONG initial, maximum;
        std::string semaphoreName;
        DWORD error;
    };
    const Case cases[] = {
        {"a maximum of 0", 0, 0, "a", ERROR_INVALID_PARAMETER},
        {"a negative count", -1, 1, "a", ERROR_INVALID_PARAMETER},
        {"a count above the maximum", 3, 2, "a", ERROR_INVALID_PARAMETER},
        {"a name past MAX_PATH", 0, 1, std::string(MAX_PATH + 1, 'n'), ERROR_FILENAME_EXCED_RANGE},
        {"a backslash", 0, 1, "Session\\a", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, c.semaphoreName.c_str()),
                  nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    HANDLE longest = CreateSemaphoreA(nullptr, 0, 1, std::string(MAX_PATH, 'n').c_str());
    EXPECT_NE(longest, nullptr) << "MAX_PATH characters are allowed";
    CloseHandle(longest);
    HANDLE h = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    ASSERT_NE(h, nullptr);
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(h, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(h);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED) << "a closed handle";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Semaphores, UnnamedOnesArePrivate) {
    HANDLE a = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    HANDLE b = CreateSemaphoreA(nullptr, 0, 1, "");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "two semaphores";
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(Semaphores, AWaitEndsWhenAnotherThreadReleases) {
    HANDLE h = CreateSemaphoreA(nullptr, 0, 1, "QX wake");
    std::thread releaser([&] {
        HANDLE other = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "QX wake");
        ReleaseSemaphore(other, 1, nullptr);
        CloseHandle(other);
    });
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    releaser.join();
    CloseHandle(h);
}

TEST_F(Semaphores, TheNameLivesWhileAnyProcessHoldsIt) {
    {
        MachinePeer holder(root(), {"semaphore", "QX held"});
        ASSERT_EQ(holder.Line().rfind("first ", 0), 0u);
        HANDLE h = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "QX held");
        EXPECT_NE(h, nullptr) << "held by the other process";
        EXPECT_EQ(holder.Stop(), 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "its count";
        CloseHandle(h);
        EXPECT_EQ(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "QX held"), nullptr)
            << "every handle closed, in both processes";
    }
    {
        MachinePeer crashing(root(), {"semaphore", "QX held"});
        ASSERT_EQ(crashing.Line().rfind("first ", 0), 0u);
        crashing.Kill();
        HANDLE h = CreateSemaphoreA(nullptr, 1, 1, "QX held");
        EXPECT_EQ(GetLastError(), 0u) << "the holder was killed: the next creation is the first";
        CloseHandle(h);
    }
}

TEST_F(Semaphores, TwoCRootsAreTwoMachines) {
    HANDLE here = CreateSemaphoreA(nullptr, 1, 1, "QX machine");
    ASSERT_NE(here, nullptr);
    const std::string other = root() + "/other machine";
    {
        MachinePeer elsewhere(other, {"semaphore", "QX machine"});
        EXPECT_EQ(elsewhere.Line().rfind("first ", 0), 0u);
        EXPECT_EQ(elsewhere.Stop(), 0);
    }
    plat::SetCRoot(other);
    EXPECT_EQ(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "QX machine"), nullptr);
    plat::SetCRoot(root());
    HANDLE again = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "QX machine");
    EXPECT_NE(again, nullptr);
    CloseHandle(again);
    CloseHandle(here);
}

}  // namespace
}  // namespace qxtest
