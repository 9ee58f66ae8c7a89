// The preferences record: what stored texts read as, what is written back,
// the disabled plug-ins, the modem and dialing settings, and the store read
// apart from the program (registry file, and the ini file under Win32s).
#include "app/support/app_preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "reference_script.h"
#include "toolbox/settings.h"

namespace {

using apptest::AppTest;
using PreferencesTest = AppTest;

// Section of the store that Store, Stored by default and the rows sent to the check script share.
// The modem and dialing keys are read back from it too; the disabled plug-ins have "4.0 PlugIns"
// instead.
constexpr const char* kSection = "4.0 Preferences";

// Writes straight to the store, past the record in memory, so a test sees the text only after the
// next load.
void Store(const char* key, const char* value) {
    ML_WriteOrleskProfileString(kSection, key, value);
}

// The stored text; "-" when the key is missing.
std::string Stored(const char* key, const char* section = kSection) {
    char text[256] = {};
    ML_GetOrleskProfileString(section, key, "-", text, sizeof text);
    return text;
}

// Takes a length-prefixed text: p[0] holds the count and the characters start at p + 1, so no
// terminating zero is needed.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The two empty texts belong together: Lock Tools is off by default and Add Fields to Layout is
// on, so each row gives its own key's default, not simply "off". "on" reads as off because it is
// neither a number nor a yes.
TEST_F(PreferencesTest, AFlagIsOnForANonZeroNumberOrYesAndAnEmptyValueKeepsItsDefault) {
    const struct {
        const char* key;
        uint16_t flag;
        const char* text;
        bool on;
    } cases[] = {
        {"Lock Tools", kPrefLockTools, "Yes", true},
        {"Lock Tools", kPrefLockTools, "yes", true},
        {"Lock Tools", kPrefLockTools, "y", true},
        {"Lock Tools", kPrefLockTools, "2", true},
        {"Lock Tools", kPrefLockTools, "-1", true},
        {"Lock Tools", kPrefLockTools, "0", false},
        {"Lock Tools", kPrefLockTools, "no", false},
        {"Lock Tools", kPrefLockTools, "on", false},
        {"Lock Tools", kPrefLockTools, "", false},
        {"Add Fields to Layout", kPrefAddFieldsToLayout, "", true},
        {"Add Fields to Layout", kPrefAddFieldsToLayout, "No", false},
        {"Hide Template Dialog", kPrefHideTemplates, "1", true},
        {"Show Recent Files", kPrefShowRecentFiles, "Y", true},
        {"Quindoral Dialing", kPrefOwnDialing, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        Store(c.key, c.text);
        // Each row reloads the whole record, since PrefFlag answers from the loaded flags and not
        // from the store.
        LoadPreferences(kPreferencesApp);
        EXPECT_EQ(PrefFlag(c.flag), c.on);
    }
}

TEST_F(PreferencesTest, NumbersReadIntoTheirRangesAndUnreadableOnesKeepTheDefault) {
    // The fields live in two records, so each row reaches its own through a function that is
    // called after the load. The rows hold references to these three objects, which must therefore
    // outlive the table.
    const std::function<int32_t()> interval = [] { return AppPrefs().saveInterval; };
    const std::function<int32_t()> cache = [] { return AppPrefs().cacheSize; };
    const std::function<int32_t()> recent = [] { return Preferences().recentFilesMax; };
    const struct {
        const char* key;
        const char* text;  // null: nothing stored
        const std::function<int32_t()>& field;
        // An interval is raised to the next one offered: 12 gives 15 and 31 gives the hour, while
        // 10 stays. Zero and below mean idle saving. The cache size is held to 0 through 32767 and
        // the recent files to 1 through 9; their defaults are 512 and 4.
        int32_t expected;
    } cases[] = {
        {"Save Changes", "12", interval, kSaveEvery15},
        {"Save Changes", "10", interval, kSaveEvery10},
        {"Save Changes", "31", interval, kSaveEveryHour},
        {"Save Changes", "0", interval, kSaveIdle},
        {"Save Changes", "-5", interval, kSaveIdle},
        {"Save Changes", "soon", interval, kSaveIdle},
        {"Cache Size", "1024", cache, 1024},
        {"Cache Size", "-1", cache, 0},
        {"Cache Size", "70000", cache, 32767},
        {"Cache Size", "big", cache, 512},
        {"Recent Files Max", nullptr, recent, 4},  // first: nothing stored yet
        {"Recent Files Max", "6", recent, 6},
        {"Recent Files Max", "20", recent, 9},
        {"Recent Files Max", "0", recent, 1},
        {"Recent Files Max", "many", recent, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.text ? c.text : "(none)"));
        // Texts stay in the store from row to row, so a null row tests a missing key only if no
        // earlier row has stored that key.
        if (c.text) Store(c.key, c.text);
        LoadPreferences(kPreferencesApp);
        EXPECT_EQ(c.field(), c.expected);
    }
    Store("Save Changes", "30");
    LoadPreferences(kPreferencesApp);
    // 30 minutes of 60 seconds at 60 ticks a second make 108000 ticks.
    EXPECT_EQ(Preferences().idleSaveTicks, 108000u);
}

TEST_F(PreferencesTest, TextsAreCutAndKeptInTheMacintoshSet) {
    // \xE9 is é in the Windows set; the space after it also ends the hex escape.
    Store("User Name", "Ren\xE9 with a name far longer than thirty-one characters");
    Store("Network Protocol", "TCPIP.NET");
    LoadPreferences(kPreferencesApp);
    const uint8_t* name = AppPrefs().userName;
    // The 31 counts characters without the length byte. It is asserted because the checks below
    // index into the text.
    ASSERT_EQ(name[0], 31);
    EXPECT_EQ(name[4], 0x8E);  // é in the Macintosh set
    // The first four characters, "Ren" and é, are skipped; the 27 that remain fill the name up to
    // 31.
    EXPECT_EQ(Text(name).substr(4), " with a name far longer tha");
    EXPECT_EQ(Text(AppPrefs().networkProtocol), "TCPIP.NET");
    EXPECT_EQ(Preferences().networkModulePath, "SYSTEM\\TCPIP.NET");
}

TEST_F(PreferencesTest, SavingWritesOnlyWhatTheUserChanged) {
    // 12 loads as 15, so a save that wrote every field would replace the text with "15". Finding
    // "12" again shows that the key was left alone.
    Store("Save Changes", "12");
    Store("Expand", "1");
    LoadPreferences(kPreferencesApp);
    SavePreferences(kPreferencesApp);
    EXPECT_EQ(Stored("Save Changes"), "12");
    EXPECT_EQ(Stored("Lock Tools"), "-");
    EXPECT_EQ(Stored("User Name"), "-");

    // A reference to the live record: the assignments below are what the next save compares with
    // the loaded values.
    AppPreferences& p = AppPrefs();
    p.saveInterval = kSaveEvery30;
    p.saveInterval = kSaveEvery15;  // changed and back: nothing to write
    p.flags = uint16_t((p.flags | kPrefLockTools) & ~kPrefExpand);
    p.userName[0] = 4;
    // 0x8E is é in the Macintosh set, which the record uses; the save turns it back into the
    // store's 0xE9.
    std::memcpy(p.userName + 1, "Ren\x8E", 4);
    Preferences().recentFilesMax = 7;
    SavePreferences(kPreferencesApp);
    EXPECT_EQ(Stored("Save Changes"), "12");
    EXPECT_EQ(Stored("Lock Tools"), "1");
    EXPECT_EQ(Stored("Expand"), "1");  // not the dialogs' to write
    EXPECT_EQ(Stored("User Name"), "Ren\xE9");
    EXPECT_EQ(Stored("Recent Files Max"), "7");

    // A further save in the same session still finds a change: 15 is in the record, 10 differs,
    // and only now is the "12" replaced.
    p.saveInterval = kSaveEvery10;
    SavePreferences(kPreferencesApp);
    EXPECT_EQ(Stored("Save Changes"), "10");
}

TEST_F(PreferencesTest, DisabledPluginsAreWholeIdsAndTheWebPluginIsOffByDefault) {
    LoadPreferences(kPreferencesPlugins);
    // Nothing is stored yet, so this is the built-in list.
    EXPECT_TRUE(IsPluginDisabled("QWEB"));
    EXPECT_FALSE(IsPluginDisabled("SPEL"));

    // Ten characters hold two ids of four; the remaining "xy" is too short to be one. A stored
    // list also replaces the default, which leaves QWEB enabled.
    ML_WriteOrleskProfileString("4.0 PlugIns", "Disabled", "ABCDEFGHxy");
    LoadPreferences(kPreferencesPlugins);
    EXPECT_TRUE(IsPluginDisabled("ABCD"));
    EXPECT_TRUE(IsPluginDisabled("EFGH"));
    EXPECT_FALSE(IsPluginDisabled("QWEB"));
    // Padded with zeros to a full id, the leftover must not match either.
    EXPECT_FALSE(IsPluginDisabled("xy\0\0"));

    SetPluginDisabled("ABCD", false);
    SetPluginDisabled("QWEB", true);
    SavePreferences(kPreferencesPlugins);
    // Removing ABCD closes the gap and QWEB goes to the end; the leftover "xy" is not written
    // back.
    EXPECT_EQ(Stored("Disabled", "4.0 PlugIns"), "EFGHQWEB");
    FreeDisabledPluginList(kPreferencesPlugins);
    // Once the list is freed no id in it counts as disabled, although the store still names EFGH.
    EXPECT_FALSE(IsPluginDisabled("EFGH"));
}

TEST_F(PreferencesTest, ModemAndDialingSettingsDefaultAndComeBack) {
    ModemSettings modem;
    LoadModemSettings(&modem);
    EXPECT_EQ(modem.setup, "ATQ0V1E1S0=0");
    EXPECT_EQ(modem.prefix, "DT");
    EXPECT_EQ(modem.hangup, "+++ATH");
    EXPECT_EQ(modem.port, "COM1");
    EXPECT_EQ(modem.speed, 2400);

    DialingSettings dialing;
    // Rules are stored for Home, but the current location is an unknown name. The load falls back
    // to Office, index 1, and leaves the Home rules unread.
    Store("Home Remove", "1|2|3|4");
    Store("Current Location", "Moon");
    LoadDialingSettings(&dialing);
    EXPECT_EQ(dialing.location, 1);  // Office, and no rules
    EXPECT_EQ(dialing.rules[0].remove[0], "");

    dialing.location = 0;
    dialing.rules[0].remove = {"+41", "0041", "", ""};
    dialing.rules[0].insert = {"0", "0", "", ""};
    dialing.rules[0].append = std::string(60, '9');
    SaveDialingSettings(dialing);
    // Four parts are joined by three bars, and empty parts keep their bars so that the others stay
    // in place.
    EXPECT_EQ(Stored("Home Remove"), "+41|0041||");
    DialingSettings back;
    LoadDialingSettings(&back);
    EXPECT_EQ(back.location, 0);
    EXPECT_EQ(back.rules[0].remove, dialing.rules[0].remove);
    EXPECT_EQ(back.rules[0].insert, dialing.rules[0].insert);
    // Of the 60 nines saved, 50 come back.
    EXPECT_EQ(back.rules[0].append, std::string(50, '9'));
}

// Every value of the General, Layout, Memory, Modem and Dialing panels
// changed and saved, then read back from the store by the check script.
void ChangeEverythingAndCheck(const std::string& storeOption) {
    // The load gives the save its values to compare with; without it there would be no telling
    // what has changed.
    LoadPreferences(kPreferencesApp);
    AppPreferences& p = AppPrefs();
    // The flags are assigned whole, so a flag not named here is off. That is a change for Add
    // Fields to Layout, which is on by default, and it is written as "0".
    p.flags = uint16_t(kPrefLockTools | kPrefRoundedButtons | kPrefMacAccelerators |
                       kPrefHideTemplates | kPrefDragText | kPrefHideStatusHelp |
                       kPrefShowRecentFiles);  // add fields to layout turned off
    p.saveInterval = kSaveEveryHour;
    p.userName[0] = 3;
    std::memcpy(p.userName + 1, "Ann", 3);
    p.cacheSize = 2048;
    Preferences().recentFilesMax = 9;
    SavePreferences(kPreferencesApp);
    SaveModemSettings({"ATZ", "DP", "ATH0", "COM3", 9600});
    DialingSettings dialing;
    // Location 2 is Road. The Home rules are not touched, and the table below expects their key to
    // be missing.
    dialing.location = 2;
    dialing.rules[2].remove = {"1", "2", "3", "4"};
    dialing.rules[2].insert = {"5", "", "", "8"};
    dialing.rules[2].append = "#";
    SaveDialingSettings(dialing);

    // Key and expected text; "-" stands for a key that must be missing, as in Stored.
    const char* const expected[][2] = {
        {"Lock Tools", "1"},
        {"Create Rounded Buttons", "1"},
        {"Add Fields to Layout", "0"},
        {"Show Mac Accelerators", "1"},
        {"Hide Template Dialog", "1"},
        {"Drag and Drop Text", "1"},
        {"Hide Status Line Help", "1"},
        {"Show Recent Files", "1"},
        {"Save Changes", "60"},
        {"User Name", "Ann"},
        {"Cache Size", "2048"},
        {"Recent Files Max", "9"},
        {"Modem Setup", "ATZ"},
        {"Modem Prefix", "DP"},
        {"Modem Hangup", "ATH0"},
        {"Modem Port", "COM3"},
        {"Modem Speed", "9600"},
        {"Current Location", "Road"},
        {"Road Remove", "1|2|3|4"},
        {"Road Insert", "5|||8"},
        {"Road Append", "#"},
        {"Network Protocol", "-"},  // not changed: not written
        {"Expand", "-"},
        {"Home Remove", "-"},
    };
    std::ostringstream lines;
    for (const auto& row : expected) lines << kSection << '\t' << row[0] << '\t' << row[1] << '\n';
    const ReferenceCheck check = RunReferenceCheck(
        QX_TEST_SCRIPTS "/preferences_store_check.py " + storeOption, lines.str());
    EXPECT_EQ(check.status, 0) << check.output;
    // The script must also report the number of rows, here 24, so a run that read fewer of them
    // does not pass on its exit status alone.
    EXPECT_NE(check.output.find("checked " + std::to_string(std::size(expected))),
              std::string::npos)
        << check.output;
}

TEST_F(PreferencesTest, TheRegistryFileHoldsWhatWasChanged) {
    ChangeEverythingAndCheck("--registry '" + host("WINDOWS\\REGISTRY.TXT") + "'");
}

TEST_F(PreferencesTest, UnderWin32sTheIniFileHoldsWhatWasChanged) {
    // The kind of Windows is chosen through the environment of a new process, which runs only the
    // PreferencesChild tests.
    RunTestProgram(ThisProgram(), "QX_PREFS_CASE=1 QX_WINDOWS=win32s", "PreferencesChild.*");
}

using PreferencesChild = AppTest;

TEST_F(PreferencesChild, Win32sStore) {
    // In an ordinary run of all tests the variable is missing and the Win32s setting with it, so
    // the ini file would not be the store to look in.
    if (!std::getenv("QX_PREFS_CASE")) GTEST_SKIP() << "runs in the process its parent starts";
    ChangeEverythingAndCheck("--crudini '" + host("WINDOWS\\ORLESK.INI") + "'");
}

}  // namespace
