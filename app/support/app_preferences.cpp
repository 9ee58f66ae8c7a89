// The preferences record: read once, written back by difference.
#include "app/support/app_preferences.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "win/resources.h"

namespace {

// The one copy of the state: the live preferences, the snapshot they are compared with on saving,
// and the disabled plug-ins.
PreferencesState g_state;

// These are string resource ids. ResourceText turns them into the section and key names or the yes
// words, so the numbers must match the resources.
enum : UINT {
    kPreferencesSection = 2075,
    kPluginsSection = 2076,
    kDisabledKey = 2098,
    kYesText = 10001,
    kYText = 10002,
    kSaveChangesKey = 10010,
    kUserNameKey = 10011,
    kCacheSizeKey = 10014,
    kModemSetupKey = 10017,
    kModemPrefixKey = 10018,
    kModemHangupKey = 10019,
    kModemPortKey = 10020,
    kModemSpeedKey = 10021,
    kFirstLocationKey = 10022,  // three per location: Remove, Insert, Append
    kCurrentLocationKey = 10034,
    kNetworkProtocolKey = 10041,
    kRecentFilesMaxKey = 10049,
};
constexpr int16_t kModemDefaultsList = 707, kLocationsList = 708;

// A default no stored text equals: it tells a missing key from any value.
constexpr char kMissing[] = "\x01\x02\x03";
// The limits count characters without the length byte, so a Pascal field needs one byte more than
// its limit.
constexpr size_t kUserNameMax = 31, kProtocolReadMax = 32, kProtocolMax = 31;
constexpr size_t kModemTextMax = 40, kModemPortMax = 8, kRuleTextMax = 50;
constexpr size_t kPluginIdSize = 4;

// Ties a stored key to its bit in AppPreferences::flags. Rows with dialogEdits false are read at
// loading but not written back.
struct FlagKey {
    UINT key;
    uint16_t flag;
    bool dialogEdits;  // written by SavePreferences when it changed
};
constexpr FlagKey kFlagKeys[] = {
    {10006, kPrefLockTools, true},       {10008, kPrefAddFieldsToLayout, true},
    {10009, kPrefMacAccelerators, true}, {10012, kPrefExpand, false},
    {10013, kPrefPictDefault, false},    {10016, kPrefOwnDialing, false},
    {10035, kPrefDragText, true},        {10042, kPrefHideTemplates, true},
    {10044, kPrefRoundedButtons, true},  {10047, kPrefHideStatusHelp, true},
    {10048, kPrefShowRecentFiles, true},
};

// A row's index is the interval value kept in the preferences, so the order matters. Ticks are 60
// to the second: 10 minutes is 10 * 3600 = 36000.
struct IntervalRow {
    int32_t minutes;
    uint32_t ticks;
};
constexpr IntervalRow kIntervals[] = {{0, 0}, {10, 36000}, {15, 54000}, {30, 108000}, {60, 216000}};

std::string ResourceText(UINT id) {
    // LoadStringA returns 0 for an id it cannot find, which gives an empty text.
    char text[256] = {};
    const int n = LoadStringA(ResourceInstance, id, text, sizeof text);
    return std::string(text, size_t(std::max(n, 0)));
}

// The stored text, or nothing when the key is missing.
std::optional<std::string> ReadText(UINT section, UINT key) {
    char text[256] = {};
    (void)ML_GetOrleskProfileString(ResourceText(section).c_str(), ResourceText(key).c_str(),
                                    kMissing, text, sizeof text);
    // Getting the marker back means that the key is missing. An empty stored text is a value of
    // its own and is returned as such.
    if (std::strcmp(text, kMissing) == 0) return std::nullopt;
    return std::string(text);
}

void WriteText(UINT section, UINT key, const std::string& text) {
    (void)ML_WriteOrleskProfileString(ResourceText(section).c_str(), ResourceText(key).c_str(),
                                      text.c_str());
}

void WritePref(UINT key, const std::string& text) {
    WriteText(kPreferencesSection, key, text);
}

std::optional<std::string> ReadPref(UINT key) {
    return ReadText(kPreferencesSection, key);
}

// A decimal integer with an optional sign and nothing but blanks after it.
std::optional<int32_t> ParseInteger(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // No digits were found. Trailing blanks are allowed below, so "12 " gives 12 while "12x" gives
    // nothing.
    if (end == start) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end || errno == ERANGE) return std::nullopt;
    // The clamp matters where long has 64 bits: 3000000000 becomes INT32_MAX there, while a 32-bit
    // long has already failed with ERANGE.
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// A missing key and a text that is no number both give nothing, so callers treat them alike.
std::optional<int32_t> ReadInteger(UINT key) {
    const std::optional<std::string> text = ReadPref(key);
    return text ? ParseInteger(*text) : std::nullopt;
}

std::string Cut(std::string text, size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// A stored Windows text into a length-prefixed Macintosh one of max.
void SetMacText(uint8_t* out, const std::string& text, size_t max) {
    // The text is cut before it is mapped in place, so the length byte is fixed first. out must
    // hold max + 1 bytes, and max must not exceed 255.
    out[0] = uint8_t(std::min(text.size(), max));
    std::memcpy(out + 1, text.data(), out[0]);
    MapText(out + 1, out[0], kMapWinToMac, 0);
}

std::string WindowsText(const uint8_t* mac) {
    // The mapping works in place, so it runs on a copy to leave the preferences in Macintosh text.
    // 256 bytes hold the longest Pascal string with its length byte.
    uint8_t copy[256];
    std::memcpy(copy, mac, size_t(mac[0]) + 1);
    MapText(copy + 1, copy[0], kMapMacToWin, 0);
    return std::string(reinterpret_cast<const char*>(copy + 1), copy[0]);
}

// Only the counted bytes are compared; leftovers after a shorter text do not make two strings
// differ.
bool SamePascal(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void ReadFlags(AppPreferences& p) {
    for (const FlagKey& row : kFlagKeys) {
        const std::optional<std::string> text = ReadPref(row.key);
        // A missing or empty text keeps the default that the flag already has.
        if (!text || text->empty()) continue;
        p.flags = FlagTextIsOn(text->c_str()) ? uint16_t(p.flags | row.flag)
                                              : uint16_t(p.flags & ~row.flag);
    }
}

void LoadApplicationPreferences() {
    PreferencesState& s = g_state;
    // Starting from the defaults keeps values of an earlier load from surviving where a key is now
    // missing.
    s.prefs = AppPreferences{};
    AppPreferences& p = s.prefs;
    ReadFlags(p);
    if (const std::optional<int32_t> minutes = ReadInteger(kSaveChangesKey))
        p.saveInterval = SaveIntervalOfMinutes(*minutes);
    if (const std::optional<std::string> name = ReadPref(kUserNameKey))
        SetMacText(p.userName, *name, kUserNameMax);
    // The engine's cache is sized in K by a 16-bit count.
    if (const std::optional<int32_t> cache = ReadInteger(kCacheSizeKey))
        p.cacheSize = int16_t(std::clamp<int32_t>(*cache, 0, kCacheSizeMost));
    // The recent-file list holds nine entries; a larger maximum would
    // read and write past it.
    const std::optional<int32_t> recent = ReadInteger(kRecentFilesMaxKey);
    s.recentFilesMax =
        recent ? int16_t(std::clamp<int32_t>(*recent, kRecentFilesLeast, kRecentFilesMost))
               : kRecentFilesDefault;
    const std::string protocol = Cut(ReadPref(kNetworkProtocolKey).value_or(""), kProtocolReadMax);
    SetMacText(p.networkProtocol, protocol, kProtocolMax);
    // The path uses the stored Windows text and not the mapped copy in the preferences. Both end
    // up with at most 31 characters.
    s.networkModulePath =
        protocol.empty() ? std::string() : "SYSTEM\\" + Cut(protocol, kProtocolMax);
    // Derived from the interval, so it must follow its reading: a stored 15 selects row 2 and
    // gives 54000 ticks.
    s.idleSaveTicks = IdleSaveTicks(p.saveInterval);
    // Taken last, when all values are clamped and cut, so that a later save sees only changes made
    // after loading.
    TakePreferencesSnapshot();
}

void LoadDisabledPlugins() {
    const std::optional<std::string> stored = ReadText(kPluginsSection, kDisabledKey);
    // Whole ids only: a tail shorter than an id is no plug-in's.
    std::string ids = stored.value_or("QWEB");
    // Ten stored characters, for example, are cut to eight, which is two ids. The built-in list is
    // used only for a missing key; a stored empty text means that no plug-in is disabled.
    ids.resize(ids.size() - ids.size() % kPluginIdSize);
    g_state.disabledPlugins = ids;
    g_state.disabledPluginsRead = true;
}

void SaveApplicationPreferences() {
    PreferencesState& s = g_state;
    const AppPreferences& p = s.prefs;
    const AppPreferences& was = s.snapshot;
    // The exclusive or leaves the bits that differ from the snapshot, so a flag that was not
    // changed is not written.
    for (const FlagKey& row : kFlagKeys)
        if (row.dialogEdits && ((p.flags ^ was.flags) & row.flag))
            WritePref(row.key, (p.flags & row.flag) ? "1" : "0");
    if (p.saveInterval != was.saveInterval)
        WritePref(kSaveChangesKey, std::to_string(MinutesOfSaveInterval(p.saveInterval)));
    if (!SamePascal(p.userName, was.userName)) WritePref(kUserNameKey, WindowsText(p.userName));
    if (!SamePascal(p.networkProtocol, was.networkProtocol))
        WritePref(kNetworkProtocolKey, WindowsText(p.networkProtocol));
    if (p.cacheSize != was.cacheSize) WritePref(kCacheSizeKey, std::to_string(p.cacheSize));
    if (s.recentFilesMax != s.snapshotRecentFilesMax)
        WritePref(kRecentFilesMaxKey, std::to_string(s.recentFilesMax));
    // The written values become the new base, so a second save without changes writes nothing.
    TakePreferencesSnapshot();
}

// Takes the length from the string's first byte and returns the bytes as they are, without mapping
// the character set.
std::string IndexedText(int16_t list, int16_t index) {
    uint8_t text[256] = {};
    GetIndexedString(text, list, index);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

// The names are compared as Pascal strings because the bytes after their counted length have no
// meaning. The recent-file maximum is not part of the record and is not compared.
bool operator==(const AppPreferences& a, const AppPreferences& b) {
    return a.flags == b.flags && a.saveInterval == b.saveInterval &&
           SamePascal(a.userName, b.userName) && SamePascal(a.networkProtocol, b.networkProtocol) &&
           a.cacheSize == b.cacheSize;
}

// Gives out the live state: a change counts at once but reaches the stored profile only through
// SavePreferences.
PreferencesState& Preferences() {
    return g_state;
}

void LoadPreferences(int16_t kind) {
    if (kind == kPreferencesApp) LoadApplicationPreferences();
    if (kind == kPreferencesPlugins) LoadDisabledPlugins();
}

// Saving the plug-in kind also saves the application's preferences. The plug-in list is written
// only after it has been read; otherwise an empty list would replace the stored one.
void SavePreferences(int16_t kind) {
    if (kind != kPreferencesApp && kind != kPreferencesPlugins) return;
    SaveApplicationPreferences();
    if (kind == kPreferencesPlugins && g_state.disabledPluginsRead)
        WriteText(kPluginsSection, kDisabledKey, g_state.disabledPlugins);
}

// The recent-file maximum lives outside the record, so it has to be copied along with it.
void TakePreferencesSnapshot() {
    g_state.snapshot = g_state.prefs;
    g_state.snapshotRecentFilesMax = g_state.recentFilesMax;
}

uint32_t IdleSaveTicks(uint8_t interval) {
    // An interval past the table uses the last row, 60 minutes, so a bad value cannot index
    // outside it.
    return kIntervals[std::min<size_t>(interval, std::size(kIntervals) - 1)].ticks;
}

// Picks the first row that is not shorter than the request: 12 minutes gives row 2 (15 minutes),
// while 0 or less gives row 0. Above 60 minutes the hourly interval is used. The rows must stay in
// rising order.
uint8_t SaveIntervalOfMinutes(int32_t minutes) {
    for (uint8_t i = 0; i < std::size(kIntervals); ++i)
        if (minutes <= kIntervals[i].minutes) return i;
    return kSaveEveryHour;
}

// The way back gives the row's minutes and not the number first read: a stored 12 becomes interval
// 2, which is written as 15 once the interval changes to it.
int32_t MinutesOfSaveInterval(uint8_t interval) {
    return kIntervals[std::min<size_t>(interval, std::size(kIntervals) - 1)].minutes;
}

// A number decides first: 0 is off and any other is on. Otherwise only the two yes texts from the
// resources count as on, in either case.
bool FlagTextIsOn(const char* text) {
    if (const std::optional<int32_t> n = ParseInteger(text)) return *n != 0;
    for (UINT yes : {kYesText, kYText})
        if (SameTextIgnoringCase(text, ResourceText(yes))) return true;
    return false;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal gets no end for b. The casts are needed
    // because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Steps by whole ids, so a match across two neighbours does not count: in "ABCDEFGH" the id "CDEF"
// is not found. id needs four readable bytes and no closing zero.
bool IsPluginDisabled(const char* id) {
    const std::string& ids = g_state.disabledPlugins;
    for (size_t at = 0; at + kPluginIdSize <= ids.size(); at += kPluginIdSize)
        if (std::memcmp(ids.data() + at, id, kPluginIdSize) == 0) return true;
    return false;
}

// Disabling an id that is already listed changes nothing, so this adds no duplicates. Only the
// list in memory changes; SavePreferences with the plug-in kind stores it.
void SetPluginDisabled(const char* id, bool disabled) {
    std::string& ids = g_state.disabledPlugins;
    for (size_t at = 0; at + kPluginIdSize <= ids.size(); at += kPluginIdSize)
        if (std::memcmp(ids.data() + at, id, kPluginIdSize) == 0) {
            if (!disabled) ids.erase(at, kPluginIdSize);
            return;
        }
    if (disabled) ids.append(id, kPluginIdSize);
}

void FreeDisabledPluginList(int16_t kind) {
    if (kind != kPreferencesPlugins) return;
    g_state.disabledPlugins.clear();
    // With the flag cleared, a later save leaves the stored list alone. Until the list is loaded
    // again, IsPluginDisabled answers false.
    g_state.disabledPluginsRead = false;
}

ModemSettings DefaultModemSettings() {
    ModemSettings m;
    m.setup = IndexedText(kModemDefaultsList, 1);
    m.prefix = IndexedText(kModemDefaultsList, 2);
    m.hangup = IndexedText(kModemDefaultsList, 3);
    m.port = IndexedText(kModemDefaultsList, 4);
    // A default speed text that is not a number gives 2400.
    m.speed = ParseInteger(IndexedText(kModemDefaultsList, 5)).value_or(2400);
    return m;
}

// The defaults replace missing keys only, so a setup text stored as empty stays empty. The speed
// also falls back when its text is not a number.
void LoadModemSettings(ModemSettings* modem) {
    const ModemSettings defaults = DefaultModemSettings();
    modem->setup = Cut(ReadPref(kModemSetupKey).value_or(defaults.setup), kModemTextMax);
    modem->prefix = Cut(ReadPref(kModemPrefixKey).value_or(defaults.prefix), kModemTextMax);
    modem->hangup = Cut(ReadPref(kModemHangupKey).value_or(defaults.hangup), kModemTextMax);
    modem->port = Cut(ReadPref(kModemPortKey).value_or(defaults.port), kModemPortMax);
    modem->speed = ReadInteger(kModemSpeedKey).value_or(defaults.speed);
}

// The texts are cut to the same limits as on loading, so a longer one from the caller is not
// stored in full.
void SaveModemSettings(const ModemSettings& modem) {
    WritePref(kModemSetupKey, Cut(modem.setup, kModemTextMax));
    WritePref(kModemPrefixKey, Cut(modem.prefix, kModemTextMax));
    WritePref(kModemHangupKey, Cut(modem.hangup, kModemTextMax));
    WritePref(kModemPortKey, Cut(modem.port, kModemPortMax));
    WritePref(kModemSpeedKey, std::to_string(modem.speed));
}

namespace {

// Four texts separated by "|".
std::array<std::string, 4> SplitRule(const std::string& text) {
    // Parts that the text does not supply stay empty: "9|1" gives "9", "1" and two empty texts.
    // Anything after a fourth bar is dropped.
    std::array<std::string, 4> parts;
    size_t at = 0;
    for (std::string& part : parts) {
        const size_t bar = text.find('|', at);
        part = Cut(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at),
                   kRuleTextMax);
        if (bar == std::string::npos) break;
        // After a bar at the very end, at equals the text's size, which substr accepts and answers
        // with an empty part.
        at = bar + 1;
    }
    return parts;
}

// Writes three bars even when parts are empty, so SplitRule finds each part in its place; four
// empty parts give "|||".
std::string JoinRule(const std::array<std::string, 4>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? "|" : "") + Cut(parts[i], kRuleTextMax);
    return text;
}

// Each location has three keys in a row: location 1 with which 2 gives 10022 + 3 + 2 = 10027.
UINT LocationKey(int16_t location, UINT which) {
    return UINT(kFirstLocationKey + 3 * location) + which;
}

}  // namespace

void LoadDialingSettings(DialingSettings* dialing) {
    *dialing = DialingSettings{};
    const std::string current = ReadPref(kCurrentLocationKey).value_or("");
    int16_t found = -1;
    // The location is stored by name and not by number, so it is looked up in the resource list,
    // whose indexes start at 1.
    for (int16_t i = 0; i < kDialingLocations; ++i)
        if (!current.empty() && current == IndexedText(kLocationsList, int16_t(i + 1))) found = i;
    if (found < 0) return;  // Office, no rules
    dialing->location = found;
    // The rules of all locations are read, not just those of the current one, while
    // SaveDialingSettings writes only the current location's.
    for (int16_t i = 0; i < kDialingLocations; ++i) {
        DialingRules& r = dialing->rules[size_t(i)];
        r.remove = SplitRule(ReadPref(LocationKey(i, 0)).value_or(""));
        r.insert = SplitRule(ReadPref(LocationKey(i, 1)).value_or(""));
        r.append = Cut(ReadPref(LocationKey(i, 2)).value_or(""), kRuleTextMax);
    }
}

void SaveDialingSettings(const DialingSettings& dialing) {
    // The clamp keeps the index inside the rules array and the keys within those of the locations.
    const int16_t i = std::clamp<int16_t>(dialing.location, 0, kDialingLocations - 1);
    const DialingRules& r = dialing.rules[size_t(i)];
    WritePref(kCurrentLocationKey, IndexedText(kLocationsList, int16_t(i + 1)));
    WritePref(LocationKey(i, 0), JoinRule(r.remove));
    WritePref(LocationKey(i, 1), JoinRule(r.insert));
    WritePref(LocationKey(i, 2), Cut(r.append, kRuleTextMax));
}

void ResetPreferencesForTest() {
    // Replaces the snapshot and the plug-in list as well as the live values, so nothing carries
    // over from one test to the next.
    g_state = PreferencesState{};
}
