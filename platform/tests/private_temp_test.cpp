// Private temporary folders and files: new names each time, the folder
// closed to other users, a file created (never one that exists), the
// arguments checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "kernel/paths.h"
#include "plat/private_temp.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/files.h"

namespace {

using PrivateTemp = qxtest::Sandbox;

TEST_F(PrivateTemp, FoldersAndFilesAreNewEachTimeAndTheFolderIsTheOwnersAlone) {
    char folder[MAX_PATH] = "", again[MAX_PATH] = "";
    ASSERT_TRUE(plat::MakePrivateFolder("C:\\TEMP", "QXEPS", folder));
    // The trailing backslash must make no difference to the result; only the unique part of the
    // name may differ.
    ASSERT_TRUE(plat::MakePrivateFolder("C:\\TEMP\\", "QXEPS", again));
    EXPECT_STRNE(folder, again);
    EXPECT_EQ(std::string(folder).rfind("C:\\TEMP\\QXEPS", 0), 0u) << folder;
    // Comparing for equality also rules out further attributes.
    EXPECT_EQ(GetFileAttributesA(folder), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    std::string host;
    ASSERT_EQ(plat::ToHostPath(folder, host), DWORD(ERROR_SUCCESS));
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    // The mask drops the file type bits; 0700 leaves read, write and search to the owner and
    // nothing to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        char file[MAX_PATH] = "";
        ASSERT_TRUE(plat::MakeUniqueFile(folder, "PRV", ".TIF", file));
        const std::string name(file);
        EXPECT_EQ(name.substr(name.size() - 4), ".TIF");
        EXPECT_EQ(name.rfind(std::string(folder) + "\\PRV", 0), 0u) << name;
        // The file is already on disk when the call returns, so its name is taken and the next
        // round must find another.
        EXPECT_NE(GetFileAttributesA(file), INVALID_FILE_ATTRIBUTES);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(PrivateTemp, BadArgumentsAndMissingFoldersFail) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers, and calls with
        // different arguments fit in one table.
        BOOL (*call)(char* out);
        DWORD error;
    } cases[] = {
        {"no parent", [](char* o) { return plat::MakePrivateFolder(nullptr, "X", o); },
         ERROR_INVALID_PARAMETER},
        {"long prefix", [](char* o) { return plat::MakePrivateFolder("C:\\TEMP", "PREFIX123", o); },
         ERROR_INVALID_PARAMETER},
        {"missing parent",
         [](char* o) { return plat::MakePrivateFolder("C:\\NONE\\DEEPER", "X", o); },
         ERROR_PATH_NOT_FOUND},
        {"no suffix", [](char* o) { return plat::MakeUniqueFile("C:\\TEMP", "X", nullptr, o); },
         ERROR_INVALID_PARAMETER},
        {"long suffix",
         [](char* o) { return plat::MakeUniqueFile("C:\\TEMP", "X", ".TOOLONGX", o); },
         ERROR_INVALID_PARAMETER},
        {"missing folder",
         [](char* o) { return plat::MakeUniqueFile("C:\\NONE\\DEEPER", "X", ".TIF", o); },
         ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char out[MAX_PATH] = "";
        EXPECT_FALSE(c.call(out));
        // The error is read right after the call, before another call could replace it.
        EXPECT_EQ(GetLastError(), c.error);
    }
}

}  // namespace
