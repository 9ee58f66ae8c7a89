// The shell's shared services: settings sections seeded from the template,
// the start-up screen state and the dialling mode.
#include "app/shell/shell_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/application.h"
#include "app/support/app_preferences.h"
#include "app/support/cursors.h"
#include "app/support/numerics_calls.h"
#include "app/support/settings_calls.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "reference_script.h"
#include "toolbox/settings.h"
#include "win/windows.h"

namespace {

using ShellServicesTest = apptest::AppTest;

// A missing key and an empty value both come back as "", so use Keys where the difference matters.
std::string Value(const char* section, const char* key) {
    char text[256] = "";
    GetPrefCString(section, key, "", text, sizeof text);
    return text;
}

// A null key asks for the section's key names, packed one after another, each with its own zero
// and an empty name at the end. "Arial", zero, "Courier", zero, zero gives two keys; a missing
// section gives an empty list.
std::vector<std::string> Keys(const char* section) {
    char list[kSeedBufferSize];
    GetPrefCString(section, nullptr, "", list, sizeof list);
    std::vector<std::string> keys;
    for (const char* k = list; *k; k += std::strlen(k) + 1) keys.emplace_back(k);
    return keys;
}

// The temporary files the seeding made and left behind.
int TemporaryFilesLeft() {
    // GetTempPathA returns the folder with its closing backslash, so the pattern can be added
    // directly.
    char folder[MAX_PATH + 1] = "";
    GetTempPathA(MAX_PATH, folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "INI*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    // Starts at one because FindFirstFileA has already delivered the first match.
    int n = 1;
    while (FindNextFileA(search, &found)) ++n;
    FindClose(search);
    return n;
}

// Seeds by section name and, for the substitutes, by number. The count of seven together with the
// seven named keys shows that the fonts section holds those and no others.
TEST_F(ShellServicesTest, EmptySectionsAreSeededFromTheTemplate) {
    char buffer[kSeedBufferSize];
    ASSERT_TRUE(SeedSettingsFromTemplate("4.0 Fonts", buffer));
    EXPECT_EQ(Keys("4.0 Fonts").size(), 7u);
    for (const char* key : {"ShowFontMenuNative", "Arial", "Courier", "Courier New",
                            "MS Sans Serif", "MS Serif", "Times New Roman"})
        EXPECT_EQ(Value("4.0 Fonts", key), "1") << key;
    ASSERT_TRUE(SeedSettingsFromTemplate("4.0 Picture Filters", buffer));
    EXPECT_EQ(Value("4.0 Picture Filters", "Encapsulated PostScript (*.EPS)"),
              "*EPSF, EPS, SYSTEM\\QXTIFF32");
    // Number 2072 leads to the "4.0 FontSubstitutes" section, as the next two checks show.
    SeedSettingsSection(2072);
    EXPECT_EQ(Value("4.0 FontSubstitutes", "Times"), "Times New Roman");
    EXPECT_EQ(Value("4.0 FontSubstitutes", "Helvetica"), "Arial");
    EXPECT_EQ(TemporaryFilesLeft(), 0);
}

// The result tells whether the section can be used, not whether anything was written: a section
// that already has a key gives true and gains nothing, while one that cannot be seeded gives false
// and stays empty.
TEST_F(ShellServicesTest, SectionsWithKeysOrWithoutATemplateAreLeftAlone) {
    char buffer[kSeedBufferSize];
    ML_WriteOrleskProfileString("4.0 TrueType", "Verdana", "9");
    EXPECT_TRUE(SeedSettingsFromTemplate("4.0 TrueType", buffer));
    EXPECT_EQ(Keys("4.0 TrueType"), std::vector<std::string>{"Verdana"});
    // A section the template does not hold: nothing written.
    EXPECT_FALSE(SeedSettingsFromTemplate("4.0 Nowhere", buffer));
    EXPECT_TRUE(Keys("4.0 Nowhere").empty());
    // No template to read: nothing written, and the temporary file goes.
    HINSTANCE library = ResourceInstance;
    // With no library instance the template is not found. The instance is put back straight after
    // the call, so that the checks and the tear-down run with the real one.
    ResourceInstance = nullptr;
    EXPECT_FALSE(SeedSettingsFromTemplate("4.0 Fonts", buffer));
    ResourceInstance = library;
    EXPECT_TRUE(Keys("4.0 Fonts").empty());
    EXPECT_EQ(TemporaryFilesLeft(), 0);
}

TEST_F(ShellServicesTest, ScreenStateAtStartUp) {
    InitScreenState();
    // Held by reference, so the last check sees the region cleared by DisposeScreenState in the
    // same record.
    const ScreenStateRecord& s = ScreenState();
    // A NaN compares unequal even to itself, so it is recognised with isnan, and its code is then
    // read out of the number.
    EXPECT_TRUE(std::isnan(s.invalidNumber));
    EXPECT_EQ(NaNCode(s.invalidNumber), kNaNInvalidNumber);
    EXPECT_EQ(s.screenFontClass, 1);  // a 96-pixel screen
    EXPECT_NE(s.scratchRegion, nullptr);
    EXPECT_EQ(CursorKinds()[5].frames, 5);
    EXPECT_EQ(CurrentCursorKind(), kWatchKind);
    PopCursor();  // the watch is the stack's first entry
    EXPECT_EQ(CurrentCursorKind(), kWatchKind);
    DisposeScreenState();
    EXPECT_EQ(s.scratchRegion, nullptr);
}

// The version has the major number in its high byte, so 0x0351 is 3.51. The last row sets every
// preference bit except kPrefOwnDialing, which shows that no other bit turns system dialling off.
TEST_F(ShellServicesTest, SystemDialingExceptUnderWin32sOldNtOrTheProgramsOwn) {
    struct Case {
        bool win32s, nt;
        uint16_t version;
        uint16_t preferences;
        bool system;
    };
    const Case cases[] = {
        {false, true, 0x0400, 0, true},
        {false, false, 0x0400, 0, true},  // Windows 95
        {false, true, 0x0351, 0, false},
        {true, false, 0x0351, 0, false},
        {false, true, 0x0400, kPrefOwnDialing, false},
        {false, true, 0x0400, uint16_t(~kPrefOwnDialing), true},
    };
    // Each row sets all four inputs, so no result depends on the row before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.win32s << c.nt << " " << c.version);
        ApplicationFlags().win32s = c.win32s;
        ApplicationFlags().windowsNT = c.nt;
        ApplicationFlags().windowsVersion = c.version;
        AppPrefs().flags = c.preferences;
        EXPECT_EQ(UseSystemDialing(), c.system);
    }
}

// The six sections of the template seeded into an empty store, and what the
// store then holds, for settings_seed_check.py; under Win32s the store is
// the ini file, which crudini reads back.
void SeedAndCheck(const std::string& templatePath, const std::string& ini) {
    const char* const sections[] = {"4.0 Picture Filters", "4.0 TCP",      "4.0 Preferences",
                                    "4.0 Fonts",           "4.0 TrueType", "4.0 FontSubstitutes"};
    HRSRC found = FindResourceA(ResourceInstance, MAKEINTRESOURCE(1), "TEMPLATE");
    ASSERT_NE(found, nullptr);
    const auto* bytes =
        static_cast<const char*>(LockResource(LoadResource(ResourceInstance, found)));
    // The template is written only up to its first zero, and strnlen keeps that search inside the
    // resource. The stream is a temporary, so the file is complete and closed when this statement
    // ends, before the script reads it.
    std::ofstream(templatePath, std::ios::binary)
        .write(bytes, std::streamsize(strnlen(bytes, SizeofResource(ResourceInstance, found))));
    char buffer[kSeedBufferSize];
    std::ostringstream stored;
    std::string names;
    int settings = 0, seeded = 0;
    for (const char* section : sections) {
        if (!ini.empty()) {
            // The ini file was made from the template: empty the section first.
            char path[MAX_PATH] = "";
            GetWindowsDirectoryA(path, MAX_PATH);
            // A null key with a null value removes the whole section.
            WritePrivateProfileStringA(section, nullptr, nullptr,
                                       (std::string(path) + "\\ORLESK.INI").c_str());
        }
        // A section the start of the test wrote to is not seeded.
        const bool empty = Keys(section).empty();
        ASSERT_TRUE(SeedSettingsFromTemplate(section, buffer)) << section;
        if (!empty) continue;
        ++seeded;
        for (const std::string& key : Keys(section)) {
            // One line for each setting: section, key and value parted by tabs, as the script
            // receives them on its input.
            stored << section << '\t' << key << '\t' << Value(section, key.c_str()) << '\n';
            ++settings;
        }
        // The quotes keep a name with a space, such as '4.0 Fonts', one argument on the command
        // line.
        names += std::string(" '") + section + "'";
    }
    // Allows for at most one of the six sections having been written to before the seeding, so the
    // comparison cannot pass by skipping them all.
    EXPECT_GE(seeded, 5);
    const std::string command = QX_TEST_SCRIPTS "/settings_seed_check.py " +
                                (ini.empty() ? "" : "--crudini '" + ini + "' ") + "'" +
                                templatePath + "'" + names;
    const ReferenceCheck check = RunReferenceCheck(command, stored.str());
    EXPECT_EQ(check.status, 0) << check.output;
    // A zero status alone could come from a script that compared nothing, so its output must also
    // name the number of settings sent.
    EXPECT_NE(check.output.find("checked " + std::to_string(settings)), std::string::npos)
        << check.output;
    EXPECT_EQ(TemporaryFilesLeft(), 0);
}

// An empty ini path leaves out both the clearing of sections and the crudini option.
TEST_F(ShellServicesTest, SeededSectionsAgreeWithTheTemplateReadApart) {
    SeedAndCheck(host("TEMPLATE.INI"), "");
}

// Starts this same program again with the Win32s setting in its environment, so the mode applies
// from the new process's start and does not leak into the other tests here.
TEST_F(ShellServicesTest, UnderWin32sTheIniFileHoldsTheSeededSections) {
    RunTestProgram(ThisProgram(), "QX_SEED_CASE=1 QX_WINDOWS=win32s", "ShellServicesChild.*");
}

using ShellServicesChild = apptest::AppTest;

TEST_F(ShellServicesChild, Win32sStore) {
    // In an ordinary run the variable is unset and the test is skipped; only the parent above sets
    // it.
    if (!std::getenv("QX_SEED_CASE")) GTEST_SKIP() << "runs in the process its parent starts";
    SeedAndCheck(host("TEMPLATE.INI"), host("WINDOWS\\ORLESK.INI"));
}

}  // namespace
