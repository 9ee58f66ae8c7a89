// New file names: the inserted text, the volume's longest name, numbers.
#include "app/files/volume_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "win/files.h"

namespace {

using VolumeNameTest = apptest::AppTest;

TEST_F(VolumeNameTest, TheTextGoesBeforeTheExtensionAndNumbersFollowTakenNames) {
    struct Case {
        const char* name;
        unsigned longest;
        std::vector<std::string> taken;
        const char* want;
    };
    // The extension is kept and the text before it is cut to fit. With a limit of 12, ".QZ3"
    // leaves 8 characters: "SALES Re". A number takes its room from those 8, so " 2" leaves "SALES
    // " and the result has two blanks. With 17, 13 are left: "SALES Recover".
    const Case cases[] = {
        {"SALES.QZ3", 255, {}, "SALES Recovered.QZ3"},
        {"SALES.QZ3", 255, {"SALES Recovered.QZ3"}, "SALES Recovered 2.QZ3"},
        {"SALES.QZ3",
         255,
         {"SALES Recovered.QZ3", "SALES Recovered 2.QZ3"},
         "SALES Recovered 3.QZ3"},
        {"NOEXT", 255, {}, "NOEXT Recovered"},
        {"SALES.QZ3", 12, {}, "SALES Re.QZ3"},
        {"SALES.QZ3", 12, {"SALES Re.QZ3"}, "SALES  2.QZ3"},
        {"SALES.QZ3", 17, {}, "SALES Recover.QZ3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Each case in a folder of its own.
        const std::string folder = "C:\\V" + std::to_string(n++) + "\\";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        // Set anew for each case, since the limit belongs to the drive and not to the folder.
        plat::SetDriveMaxNameLength('C', c.longest);
        for (const std::string& t : c.taken) {
            const std::string path = folder + t;
            // CREATE_NEW fails if the name exists, so a name listed twice would stop the test.
            HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            CloseHandle(h);
        }
        FileSpec s{};
        MakeFileSpec((folder + c.name).c_str(), &s);
        uint8_t out[256];
        // 17 and 8 select the inserted text, here "Recovered".
        GetVolumeName(&s, out, 17, 8);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), c.want);
    }
}

}  // namespace
