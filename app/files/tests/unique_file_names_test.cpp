// Names for copies of files: the suffix fitted to the volume, numbers for
// taken names, and the end of the search.
#include "app/files/unique_file_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "reference_script.h"
#include "win/files.h"

namespace {

using UniqueFileNameTest = apptest::AppTest;

constexpr int16_t kCopyList = 17, kCopy = 6, kRecovered = 8;

void Touch(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    CloseHandle(h);
}

// Makes the folder with the taken names and asks for a name for name.
bool Propose(const std::string& folder, const std::string& name,
             const std::vector<std::string>& taken, int16_t index, std::string* out) {
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& t : taken) Touch(folder + t);
    FileSpec s{};
    MakeFileSpec((folder + name).c_str(), &s);
    uint8_t proposed[256];
    const bool made = MakeUniqueFileName(&s, proposed, kCopyList, index);
    *out = std::string(reinterpret_cast<char*>(proposed + 1), proposed[0]);
    return made;
}

std::vector<std::string> Numbered(const std::string& base, const std::string& extension, int from,
                                  int to) {
    std::vector<std::string> names;
    for (int n = from; n <= to; ++n) {
        const std::string digits = std::to_string(n);
        names.push_back(base.substr(0, 8 - digits.size()) + digits + extension);
    }
    return names;
}

TEST_F(UniqueFileNameTest, TheSuffixIsFittedToTheVolumeAndNumbersFollowTakenNames) {
    std::vector<std::string> eightThree = {"ABCDEFCo.QZ3"};
    for (const std::string& n : Numbered("ABCDEFC", ".QZ3", 2, 9)) eightThree.push_back(n);
    struct Case {
        const char* name;
        unsigned longest;
        std::vector<std::string> taken;
        int16_t index;
        const char* want;
    };
    const Case cases[] = {
        {"Sales.QZ3", 255, {}, kCopy, "Sales Copy.QZ3"},
        {"Sales.QZ3", 255, {"Sales Copy.QZ3"}, kCopy, "Sales Copy 2.QZ3"},
        {"Sales.QZ3", 255, {"Sales Copy.QZ3", "Sales Copy 2.QZ3"}, kCopy, "Sales Copy 3.QZ3"},
        {"a.b.longext", 255, {}, kCopy, "a.b.longext Copy"},  // no extension at the end
        {"NOEXT", 255, {}, kRecovered, "NOEXT Recovered"},
        {"SALES.QZ3", 12, {}, kCopy, "SALESCop.QZ3"},
        {"NOTES", 12, {}, kCopy, "NOTESCop"},
        {"SALES.QZ3", 12, {}, kRecovered, "SALESRec.QZ3"},
        {"ABCDEFGH.QZ3", 12, {}, kCopy, "ABCDEFCo.QZ3"},
        {"ABCDEFGH.QZ3", 12, {"ABCDEFCo.QZ3"}, kCopy, "ABCDEFC2.QZ3"},
        {"ABCDEFGH.QZ3", 12, eightThree, kCopy, "ABCDEF10.QZ3"},
        {"Sales.QZ3", 14, {}, kCopy, "Sales Copy.QZ3"},  // fits a short volume whole
        {"Sales.QZ3", 13, {}, kCopy, "SalesCopy.QZ3"},   // the blank goes first
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        plat::SetDriveMaxNameLength('C', c.longest);
        std::string got;
        EXPECT_TRUE(Propose("C:\\V" + std::to_string(n++) + "\\", c.name, c.taken, c.index, &got));
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(UniqueFileNameTest, AFolderFullOfShortNamesEndsTheSearch) {
    // Past 99 the numbers no longer fit beside the base and the names
    // repeat: the search stops at the last number instead of running on.
    plat::SetDriveMaxNameLength('C', 12);
    std::vector<std::string> taken = {"ABCDEFCo.QZ3"};
    for (const std::string& n : Numbered("ABCDEFC", ".QZ3", 2, 99)) taken.push_back(n);
    std::string got;
    EXPECT_FALSE(Propose("C:\\FULL\\", "ABCDEFGH.QZ3", taken, kCopy, &got));
    EXPECT_EQ(got, "ABCDEFCo.QZ3");
}

// Names made under the 8.3 rules for 40 files, each copy made before the
// next name is asked for, copied into a FAT image: mtools keeps every one
// as its short name unchanged (no "~" made for it), so each is a valid 8.3
// name. FAT short names are upper case, so they are compared without case.
TEST_F(UniqueFileNameTest, ShortNamesAreAcceptedByFat) {
    plat::SetDriveMaxNameLength('C', 12);
    std::mt19937 random(86);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> originals = {"SALES.QZ3", "NOTES", "ABCDEFGH.QZ3", "A.B"};
    while (originals.size() < 40) {
        std::string base(1 + random() % 8, ' '), extension(random() % 4, ' ');
        for (char& c : base) c = letters[random() % letters.size()];
        for (char& c : extension) c = letters[random() % letters.size()];
        originals.push_back(extension.empty() ? base : base + "." + extension);
    }
    const std::string folder = "C:\\FAT\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::vector<std::string> made;
    for (size_t i = 0; i < originals.size(); ++i) {
        std::string name;
        // Every fifth file gets a second copy: a numbered name.
        for (int copies = i % 5 == 0 ? 2 : 1; copies > 0; --copies) {
            ASSERT_TRUE(Propose(folder, originals[i], {}, kCopy, &name)) << originals[i];
            Touch(folder + name);
            made.push_back(name);
        }
    }
    const std::string image = host("fat.img");
    std::string copy = "mcopy -i " + image;
    for (const std::string& name : made) copy += " '" + host("FAT\\" + name) + "'";
    std::string output;
    ASSERT_TRUE(RunCommand("mformat -C -f 1440 -i " + image + " ::", &output))
        << "mtools is needed: " << output;
    ASSERT_TRUE(RunCommand("mmd -i " + image + " ::S", &output)) << output;
    ASSERT_TRUE(RunCommand(copy + " ::S", &output)) << output;
    output.clear();
    ASSERT_TRUE(RunCommand("mdir -i " + image + " ::S", &output)) << output;
    // Entries: "BASE     EXT   size date time [long name]".
    std::set<std::string> listed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 12 || line[8] != ' ' || line.compare(0, 1, ".") == 0) continue;
        std::string base = line.substr(0, 8), extension = line.substr(9, 3);
        base.erase(base.find_last_not_of(' ') + 1);
        extension.erase(extension.find_last_not_of(' ') + 1);
        if (base.empty() || base == "Volume" || base == "Directory") continue;
        EXPECT_EQ(line.find('~'), std::string::npos) << "a mangled short name: " << line;
        listed.insert(extension.empty() ? base : base + "." + extension);
    }
    std::set<std::string> upper;
    for (std::string name : made) {
        for (char& c : name) c = char(std::toupper(uint8_t(c)));
        upper.insert(name);
    }
    EXPECT_EQ(upper.size(), made.size());  // every name new
    for (std::string name : listed) {
        for (char& c : name) c = char(std::toupper(uint8_t(c)));
        EXPECT_EQ(upper.count(name), 1u) << name;
    }
    EXPECT_EQ(listed.size(), made.size()) << output;
}

}  // namespace
