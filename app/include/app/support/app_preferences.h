// The application's preferences: one record read from the settings section
// "4.0 Preferences" at start-up, read directly by the rest of the program,
// and written back value by value only where the user changed one (against
// the snapshot a preferences panel takes when it opens). Beside it the list
// of disabled plug-ins ("4.0 PlugIns") and the modem and dialing settings.
// Key names are the resource library's strings; texts are stored in the
// Windows set and kept in the Macintosh set.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The preference flags (AppPreferences::flags).
enum : uint16_t {
    kPrefLockTools = 1u << 0,
    kPrefRoundedButtons = 1u << 1,
    kPrefAddFieldsToLayout = 1u << 2,
    kPrefPictDefault = 1u << 3,
    kPrefExpand = 1u << 4,
    kPrefMacAccelerators = 1u << 5,
    kPrefHideTemplates = 1u << 6,
    kPrefDragText = 1u << 7,
    kPrefHideStatusHelp = 1u << 10,
    kPrefShowRecentFiles = 1u << 11,
    kPrefOwnDialing = 1u << 12,
};

// Save intervals: during idle time, then every 10, 15, 30 and 60 minutes.
enum : uint8_t { kSaveIdle = 0, kSaveEvery10, kSaveEvery15, kSaveEvery30, kSaveEveryHour };

struct AppPreferences {
    uint16_t flags = kPrefAddFieldsToLayout;
    uint8_t saveInterval = kSaveIdle;
    uint8_t userName[32] = {};         // length-prefixed, Macintosh set, at most 31
    uint8_t networkProtocol[32] = {};  // the module's file name; empty for none
    int16_t cacheSize = 512;           // K, 0 to 32767
};
bool operator==(const AppPreferences& a, const AppPreferences& b);

// Recent files listed: 1 to 9, 4 by default.
constexpr int16_t kRecentFilesLeast = 1, kRecentFilesMost = 9, kRecentFilesDefault = 4;
constexpr int16_t kCacheSizeMost = 32767;

struct PreferencesState {
    AppPreferences prefs;
    int16_t recentFilesMax = kRecentFilesDefault;
    // "SYSTEM\" + the protocol's file name; empty for none.
    std::string networkModulePath;
    // Ticks between idle-time saves for the save interval.
    uint32_t idleSaveTicks = 0;
    // What the panels compare against when they save.
    AppPreferences snapshot;
    int16_t snapshotRecentFilesMax = kRecentFilesDefault;
    // The disabled plug-ins' 4-character ids one after the other; read
    // tells the list from an empty one.
    std::string disabledPlugins;
    bool disabledPluginsRead = false;
};
PreferencesState& Preferences();
inline AppPreferences& AppPrefs() {
    return Preferences().prefs;
}
inline bool PrefFlag(uint16_t flag) {
    return (AppPrefs().flags & flag) != 0;
}

// Kinds of LoadPreferences and SavePreferences.
enum : int16_t { kPreferencesApp = 0, kPreferencesPlugins = 8 };
// Kind 0: the record, the recent-files maximum and the module's path from
// the store (defaults for what is missing); kind 8: the disabled plug-ins.
// Other kinds do nothing.
void LoadPreferences(int16_t kind);
// Kind 0: the values that differ from the snapshot; kind 8: the disabled
// plug-ins as well.
void SavePreferences(int16_t kind);
// The snapshot SavePreferences compares against: the current values.
void TakePreferencesSnapshot();

// The ticks between idle-time saves of a save interval (0: idle time).
uint32_t IdleSaveTicks(uint8_t interval);
// The save interval of a stored "Save Changes" in minutes, and back.
uint8_t SaveIntervalOfMinutes(int32_t minutes);
int32_t MinutesOfSaveInterval(uint8_t interval);
// A stored flag's text: a non-zero number, "Yes" or "Y" in any case.
bool FlagTextIsOn(const char* text);
// ASCII letters compared without regard to case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Disabled plug-ins, by 4-character id.
bool IsPluginDisabled(const char* id);
void SetPluginDisabled(const char* id, bool disabled);
// Kind 8 frees the list (read again at the next LoadPreferences 8).
void FreeDisabledPluginList(int16_t kind);

// The modem settings of the dialing step.
struct ModemSettings {
    std::string setup, prefix, hangup;  // at most 40 characters each
    std::string port;                   // at most 8
    int32_t speed = 2400;
};
void LoadModemSettings(ModemSettings* modem);
void SaveModemSettings(const ModemSettings& modem);
// The built-in defaults (string list 707).
ModemSettings DefaultModemSettings();

// A dialing location's rules: the prefixes looked for, the texts that
// replace them, pair by pair, and the text always appended.
struct DialingRules {
    std::array<std::string, 4> remove, insert;  // at most 50 characters each
    std::string append;
};
struct DialingSettings {
    int16_t location = 1;  // 0 Home, 1 Office, 2 Road, 3 Other
    std::array<DialingRules, 4> rules;
};
constexpr int16_t kDialingLocations = 4;
// Every location's rules and the current location; an unknown or missing
// location name selects Office with empty rules.
void LoadDialingSettings(DialingSettings* dialing);
// The current location's name and its three keys.
void SaveDialingSettings(const DialingSettings& dialing);

// Tests: the defaults, nothing read.
void ResetPreferencesForTest();
