// The maker directory: a directory set in the registry, else the one the
// ini file names, else the first existing of the Windows directory's
// "Orlesk", the drive root's "Orlesk" and the program folder's "Orlesk"
// (remembered in the settings), else the program folder. Found once per
// start of the library.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../registry_probe.h"
#include "qxtest/sandbox.h"
#include "toolbox_library.h"

namespace qxtest {
namespace {

const std::string kOrleskSection = std::string(kMakerKey) + "\\Orlesk";

// The folder of this test program, as a Windows path.
std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    return p.substr(0, p.rfind('\\'));
}

// A folder of the Linux side, removed again on leaving (for the program
// folder, which is no part of the sandbox).
class ScopedFolder {
  public:
    explicit ScopedFolder(std::filesystem::path p) : path_(std::move(p)) {
        std::filesystem::create_directories(path_);
    }
    ~ScopedFolder() { std::filesystem::remove_all(path_); }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

  private:
    std::filesystem::path path_;
};

struct Case {
    const char* name;
    const char* registryDirectory;     // "Orlesk Directory" in the registry beforehand, or nullptr
    const char* iniText;               // ORLESK.INI beforehand, or nullptr
    std::vector<const char*> folders;  // made under C:
    bool inProgramFolder;              // an "Orlesk" folder beside the program
    std::string expected;              // "<program>" stands for the program folder
    const char* stored;                // "Orlesk Directory" in the registry afterwards, or nullptr
};

// Named by its case in test listings (and so in the test runner's names).
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Expand(const std::string& text) {
    const std::string mark = "<program>";
    return text.rfind(mark, 0) == 0 ? ProgramFolder() + text.substr(mark.size()) : text;
}

class MakerDirectory : public Sandbox, public ::testing::WithParamInterface<Case> {};

TEST_P(MakerDirectory, Discovery) {
    const Case& c = GetParam();
    if (c.registryDirectory) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kOrleskSection.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "Orlesk Directory", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(c.registryDirectory),
                       static_cast<DWORD>(std::strlen(c.registryDirectory) + 1));
        RegCloseKey(key);
    }
    if (c.iniText) std::ofstream(host("WINDOWS\\ORLESK.INI"), std::ios::binary) << c.iniText;
    for (const char* f : c.folders) std::filesystem::create_directories(host(f));
    std::unique_ptr<ScopedFolder> besideProgram;
    if (c.inProgramFolder)
        besideProgram = std::make_unique<ScopedFolder>(
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Orlesk");

    ToolboxLibrary toolbox;
    char dir[MAX_PATH];
    ASSERT_TRUE(toolbox.GetOrleskDir(dir));
    EXPECT_EQ(std::string(dir), Expand(c.expected));
    StoredValue stored = ReadRegistryValue(kOrleskSection, "Orlesk Directory");
    if (c.stored)
        EXPECT_EQ(stored.data, Sz(Expand(c.stored)));
    else
        EXPECT_FALSE(stored.found);
}

const char kNamesMaker[] = "[Orlesk]\r\nOrlesk Directory=C:\\MAKER\r\n";
const char kNamesOld[] = "[Orlesk]\r\nOrleskDirectory=C:\\OLD\r\n";
const char kNamesMissing[] = "[Orlesk]\r\nOrlesk Directory=C:\\GONE\r\n";

INSTANTIATE_TEST_SUITE_P(
    Order, MakerDirectory,
    ::testing::Values(
        Case{"registry",
             "D:\\ELSEWHERE",
             kNamesMaker,
             {"MAKER"},
             false,
             "D:\\ELSEWHERE",
             "D:\\ELSEWHERE"},
        Case{
            "ini", nullptr, kNamesMaker, {"MAKER", "WINDOWS\\Orlesk"}, false, "C:\\MAKER", nullptr},
        Case{"older_key", nullptr, kNamesOld, {"OLD"}, false, "C:\\OLD", "C:\\OLD"},
        Case{"windows_first",
             nullptr,
             kNamesMissing,
             {"WINDOWS\\Orlesk", "Orlesk"},
             true,
             "C:\\WINDOWS\\Orlesk",
             "C:\\WINDOWS\\Orlesk"},
        Case{"drive_root_next", nullptr, nullptr, {"Orlesk"}, true, "C:\\Orlesk", "C:\\Orlesk"},
        Case{"program_folder_last",
             nullptr,
             nullptr,
             {},
             true,
             "<program>\\Orlesk",
             "<program>\\Orlesk"},
        // Nothing stored but the older key's empty text.
        Case{"none", nullptr, nullptr, {}, false, "<program>", ""}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

using MakerDirectoryCache = Sandbox;

TEST_F(MakerDirectoryCache, FoundOncePerStart) {
    char dir[MAX_PATH];
    {
        ToolboxLibrary toolbox;
        ASSERT_TRUE(toolbox.GetOrleskDir(dir));
        EXPECT_EQ(std::string(dir), ProgramFolder());
        std::filesystem::create_directories(host("Orlesk"));
        ASSERT_TRUE(toolbox.GetOrleskDir(dir));
        EXPECT_EQ(std::string(dir), ProgramFolder());
    }
    ToolboxLibrary restarted;
    ASSERT_TRUE(restarted.GetOrleskDir(dir));
    EXPECT_STREQ(dir, "C:\\Orlesk");
}

}  // namespace
}  // namespace qxtest
