// Logical drives, short path names and drives connected to network shares.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/network.h"
#include "win/volumes.h"

namespace {

using NetworkDrives = qxtest::Sandbox;

void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

std::string ShortOf(const char* path) {
    char out[300] = {};
    const DWORD n = GetShortPathNameA(path, out, sizeof out);
    return n ? std::string(out, n) : "<" + std::to_string(GetLastError()) + ">";
}

TEST_F(NetworkDrives, LogicalDrivesFollowTheMap) {
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 25));
    plat::MapDrive('D', root());
    plat::MapDrive('A', root());
    EXPECT_EQ(GetLogicalDrives(), 1u | (1u << 2) | (1u << 3) | (1u << 25));
    plat::MapDrive('D', "");
    EXPECT_EQ(GetLogicalDrives(), 1u | (1u << 2) | (1u << 25));
}

TEST_F(NetworkDrives, ShortNamesAreStableAndNumberedPerFolder) {
    const std::string c = plat::CRoot();
    Touch(c + "/Long Folder Name/Quarterly Report.qz3");
    Touch(c + "/Long Folder Name/Quarterly Results.qz3");
    Touch(c + "/Long Folder Name/QUARTE~1.QZ3");  // a short name already taken
    Touch(c + "/Long Folder Name/short.txt");
    Touch(c + "/Other Long Folder/Quarterly Results.qz3");
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Long Folder Name\\short.txt", "C:\\LONGFO~1\\short.txt"},
        {"c:\\long folder name\\Quarterly Report.qz3", "C:\\LONGFO~1\\QUARTE~2.QZ3"},
        {"C:\\Long Folder Name\\Quarterly Results.qz3", "C:\\LONGFO~1\\QUARTE~3.QZ3"},
        {"C:\\Other Long Folder\\Quarterly Results.qz3", "C:\\OTHERL~1\\QUARTE~1.QZ3"},
        {"C:\\Long Folder Name\\", "C:\\LONGFO~1\\"},
        {"C:\\WINDOWS", "C:\\WINDOWS"},
        {"C:\\Long Folder Name\\missing.qz3", "<2>"},
        {"C:\\No Such Folder\\x", "<3>"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(ShortOf(k.path), k.expected);
        EXPECT_EQ(ShortOf(k.path), k.expected);  // the same again
    }
    // A short path opens the same file; a small buffer gets the size needed.
    EXPECT_NE(GetFileAttributesA("C:\\LONGFO~1\\QUARTE~2.QZ3"), INVALID_FILE_ATTRIBUTES);
    char tiny[4];
    EXPECT_EQ(GetShortPathNameA("C:\\Long Folder Name\\short.txt", tiny, sizeof tiny), 22u);
}

TEST_F(NetworkDrives, ConnectedSharesHaveUniversalNamesAndOpenByThem) {
    Touch(root() + "/server/Sales/Data/Orders.qz3");
    plat::MapDrive('S', root() + "/server/Sales");
    plat::ConnectNetworkShare('S', "\\\\ACCOUNTS\\Sales");

    alignas(8) char buffer[524];
    DWORD size = sizeof buffer;
    ASSERT_EQ(
        WNetGetUniversalNameA("S:\\Data\\Orders.qz3", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size),
        DWORD(NO_ERROR));
    EXPECT_STREQ(reinterpret_cast<UNIVERSAL_NAME_INFOA*>(buffer)->lpUniversalName,
                 "\\\\ACCOUNTS\\Sales\\Data\\Orders.qz3");
    size = 8;
    EXPECT_EQ(
        WNetGetUniversalNameA("S:\\Data\\Orders.qz3", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size),
        DWORD(ERROR_MORE_DATA));
    EXPECT_EQ(size, sizeof(UNIVERSAL_NAME_INFOA) + 33);
    size = sizeof buffer;
    EXPECT_EQ(WNetGetUniversalNameA("C:\\x", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size),
              DWORD(ERROR_NOT_CONNECTED));
    EXPECT_EQ(WNetGetUniversalNameA("x", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size),
              DWORD(ERROR_BAD_DEVICE));

    // The share's root names the drive's files, whatever its case.
    EXPECT_NE(GetFileAttributesA("\\\\accounts\\SALES\\Data\\Orders.qz3"), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA("\\\\ACCOUNTS\\Sales\\Data\\*.qz3", &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "Orders.qz3");
    FindClose(h);
    EXPECT_EQ(GetFileAttributesA("\\\\ACCOUNTS\\Other\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_NETPATH));

    plat::ConnectNetworkShare('S', "");
    EXPECT_EQ(GetFileAttributesA("\\\\ACCOUNTS\\Sales\\Data\\Orders.qz3"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(NetworkDrives, Windows95ListsConnectionsInstead) {
    plat::MapDrive('S', root());
    plat::MapDrive('T', root());
    plat::ConnectNetworkShare('T', "\\\\B\\Two");
    plat::ConnectNetworkShare('S', "\\\\A\\One");
    plat::SetWindowsKind(plat::WindowsKind::Win95);
    alignas(8) char buffer[524];
    DWORD size = sizeof buffer;
    EXPECT_EQ(WNetGetUniversalNameA("S:\\x", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size),
              DWORD(ERROR_BAD_DEVICE));

    HANDLE e = nullptr;
    ASSERT_EQ(WNetOpenEnumA(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &e),
              DWORD(NO_ERROR));
    // Too small for one: the size one needs.
    DWORD count = 0xFFFFFFFF;
    size = 10;
    EXPECT_EQ(WNetEnumResourceA(e, &count, buffer, &size), DWORD(ERROR_MORE_DATA));
    EXPECT_EQ(size, sizeof(NETRESOURCEA) + 3 + 8);
    // Room for one at a time: both in letter order, then the end.
    std::vector<std::string> seen;
    for (;;) {
        count = 0xFFFFFFFF;
        size = DWORD(sizeof(NETRESOURCEA) + 12);
        const DWORD r = WNetEnumResourceA(e, &count, buffer, &size);
        if (r == DWORD(ERROR_NO_MORE_ITEMS)) break;
        ASSERT_EQ(r, DWORD(NO_ERROR));
        ASSERT_EQ(count, 1u);
        const auto* n = reinterpret_cast<const NETRESOURCEA*>(buffer);
        seen.push_back(std::string(n->lpLocalName) + "=" + n->lpRemoteName);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"S:=\\\\A\\One", "T:=\\\\B\\Two"}));
    EXPECT_EQ(WNetCloseEnum(e), DWORD(NO_ERROR));
    EXPECT_EQ(WNetCloseEnum(e), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
