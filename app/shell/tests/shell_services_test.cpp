// The shell's shared services: settings sections seeded from the template,
// the start-up screen state and the dialling mode.
#include "app/shell/shell_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/application.h"
#include "app/support/cursors.h"
#include "app/support/numerics_calls.h"
#include "app/support/settings_calls.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "toolbox/settings.h"
#include "win/windows.h"

namespace {

using ShellServicesTest = apptest::AppTest;

std::string Value(const char* section, const char* key) {
    char text[256] = "";
    GetPrefCString(section, key, "", text, sizeof text);
    return text;
}

std::vector<std::string> Keys(const char* section) {
    char list[kSeedBufferSize];
    GetPrefCString(section, nullptr, "", list, sizeof list);
    std::vector<std::string> keys;
    for (const char* k = list; *k; k += std::strlen(k) + 1) keys.emplace_back(k);
    return keys;
}

// The temporary files the seeding made and left behind.
int TemporaryFilesLeft() {
    char folder[MAX_PATH + 1] = "";
    GetTempPathA(MAX_PATH, folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "INI*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 1;
    while (FindNextFileA(search, &found)) ++n;
    FindClose(search);
    return n;
}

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
    SeedSettingsSection(2072);
    EXPECT_EQ(Value("4.0 FontSubstitutes", "Times"), "Times New Roman");
    EXPECT_EQ(Value("4.0 FontSubstitutes", "Helvetica"), "Arial");
    EXPECT_EQ(TemporaryFilesLeft(), 0);
}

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
    ResourceInstance = nullptr;
    EXPECT_FALSE(SeedSettingsFromTemplate("4.0 Fonts", buffer));
    ResourceInstance = library;
    EXPECT_TRUE(Keys("4.0 Fonts").empty());
    EXPECT_EQ(TemporaryFilesLeft(), 0);
}

TEST_F(ShellServicesTest, ScreenStateAtStartUp) {
    InitScreenState();
    const ScreenStateRecord& s = ScreenState();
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

TEST_F(ShellServicesTest, SystemDialingExceptUnderWin32sOldNtOrTheProgramsOwn) {
    struct Case {
        bool win32s, nt;
        uint16_t version;
        uint32_t preferences;
        bool system;
    };
    const Case cases[] = {
        {false, true, 0x0400, 0, true},
        {false, false, 0x0400, 0, true},  // Windows 95
        {false, true, 0x0351, 0, false},
        {true, false, 0x0351, 0, false},
        {false, true, 0x0400, kPrefsOwnDialing, false},
        {false, true, 0x0400, ~kPrefsOwnDialing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.win32s << c.nt << " " << c.version);
        ApplicationFlags().win32s = c.win32s;
        ApplicationFlags().windowsNT = c.nt;
        ApplicationFlags().windowsVersion = c.version;
        Shell().preferenceFlags = c.preferences;
        EXPECT_EQ(UseSystemDialing(), c.system);
    }
}

}  // namespace
