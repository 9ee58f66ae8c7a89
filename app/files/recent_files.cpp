// The recent-file list, its File menu items and dropped files.
#include "app/files/recent_files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/support/app_preferences.h"
#include "app/support/call_log.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/display_names.h"
#include "toolbox/intl_text.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "toolbox/strings.h"
#include "win/debug.h"
#include "win/drop_files.h"
#include "win/files.h"
#include "win/resources.h"

namespace {

// entries[0] is the newest file. `listed` counts the file items now in the menu, without their
// separator.
RecentFilesState g_state;

enum : UINT { kRecentFilesSection = 2077, kEntryKeyPrefix = 2062 };
constexpr int16_t kFileMenu = 2;
// The menu shows a display name of at most 30 characters; an item's text
// is cut to 252 with an ellipsis.
constexpr int16_t kDisplayNameMax = 30;
constexpr size_t kItemTextMax = 252;
constexpr uint8_t kEllipsis = 0xC9;
constexpr char kHostSeparator[] = "::";

std::string ResourceText(UINT id) {
    char text[256] = {};
    // A missing string gives a length of 0 and so an empty text.
    const int n = LoadStringA(ResourceInstance, id, text, sizeof text);
    return std::string(text, size_t(std::max(n, 0)));
}

std::string EntryKey(int16_t number) {
    return ResourceText(kEntryKeyPrefix) + std::to_string(number);
}

// The value must not exceed the size of `entries`, because the loops index that array up to it.
int16_t Maximum() {
    return Preferences().recentFilesMax;
}

bool Shown() {
    return PrefFlag(kPrefShowRecentFiles);
}

// `out` needs 256 bytes; a longer text is cut to 255 so that its count fits in one byte.
void Pascal(uint8_t* out, const std::string& text) {
    out[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(out + 1, text.data(), out[0]);
}

std::string FromPascal(const uint8_t* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

bool SameEntry(const std::string& a, const std::string& b) {
    uint8_t left[256], right[256];
    Pascal(left, a);
    Pascal(right, b);
    // Case is ignored but accents count, so the same path typed in another case is one entry.
    return EqualString(left, right, false, true);
}

// A hosted file's FileSpec from its name and host (Macintosh set);
// the address stays zero: the host is found again by its name.
void HostSpec(const std::string& name, const std::string& host, FileSpec* spec) {
    *spec = FileSpec{};
    uint8_t text[256];
    Pascal(text, name);
    SetFileSpecName(spec, text);
    spec->bytes[file_spec::kKind] = kFileSpecHost;
    const size_t hostLength = std::min(host.size(), file_spec::kHostNameMax);
    spec->bytes[file_spec::kHostName] = uint8_t(hostLength);
    std::memcpy(spec->bytes + file_spec::kHostName + 1, host.data(), hostLength);
}

// The entry's text of a FileSpec; empty when it makes none.
std::string EntryText(const FileSpec* spec) {
    // A hosted file is kept as its name, the separator and its host, such as "Sales::Server". It
    // is mapped to the Windows set after joining, since local paths are stored in that set too.
    if (spec->bytes[file_spec::kKind] == kFileSpecHost) {
        const uint8_t* host = spec->bytes + file_spec::kHostName;
        uint8_t text[256];
        Pascal(text, FromPascal(FileSpecName(spec)) + kHostSeparator + FromPascal(host));
        MapText(text + 1, text[0], kMapMacToWin, 0);
        return FromPascal(text);
    }
    char path[300] = {};
    const int16_t length = GetFileSpecPath(spec, path);
    // A path that is too long makes no entry at all, as a cut one would name another file.
    if (length <= 0 || size_t(length) >= kRecentPathLimit) return {};
    return std::string(path, size_t(length));
}

std::string CurrentFolder() {
    char folder[MAX_PATH + 2] = {};
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, folder);
    std::string text(folder, std::min<DWORD>(n, MAX_PATH));
    // A root folder already ends in a backslash and other folders do not; this makes both alike.
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

// The item text's display name of an entry (Macintosh set).
std::string DisplayName(const std::string& entry, const std::string& folder) {
    // An ordinary Windows path has no two colons in a row, so the separator alone marks a hosted
    // entry.
    const size_t split = entry.find(kHostSeparator);
    if (split != std::string::npos) {
        FileSpec spec;
        HostSpec(entry.substr(0, split), entry.substr(split + 2), &spec);
        uint8_t name[256];
        GetFileDisplayName(&spec, name);
        return FromPascal(name);
    }
    char path[256] = {};
    // At most 255 bytes are copied, which leaves the terminating zero in place. GetDisplayName
    // then shortens the path in the same buffer.
    std::memcpy(path, entry.data(), std::min<size_t>(entry.size(), 255));
    GetDisplayName(path, kDisplayNameMax, folder.c_str(), int16_t(folder.size()), false);
    uint8_t text[256];
    Pascal(text, path);
    MapText(text + 1, text[0], kMapWinToMac, 0);
    return FromPascal(text);
}

std::string ItemText(int16_t number, const std::string& name) {
    // The ampersand makes the number's first digit the item's access key: number 3 and the name
    // Sales give "&3 Sales".
    std::string text = "&" + std::to_string(number) + " " + name;
    if (text.size() > kItemTextMax) {
        // One byte is kept for the ellipsis: a text of 300 bytes becomes 251 bytes plus the
        // ellipsis, 252 in all.
        text.resize(kItemTextMax - 1);
        text += char(kEllipsis);
    }
    return text;
}

void AppendItem(MenuHandle menu, int16_t after, const std::string& text) {
    // Inserted as a placeholder, then named as it stands: a path may hold
    // the item syntax's characters.
    static const uint8_t kPlaceholder[] = {1, 'x'};
    InsMenuItem(menu, kPlaceholder, after);
    uint8_t item[256];
    Pascal(item, text);
    // The new item stands directly below `after`, hence the one added.
    SetItem(menu, int16_t(after + 1), item);
}

}  // namespace

RecentFilesState& RecentFiles() {
    return g_state;
}

void InitRecentFiles() {
    const std::string section = ResourceText(kRecentFilesSection);
    // All entries are cleared, so those beyond the maximum stay empty when fewer are read.
    for (std::string& entry : g_state.entries) entry.clear();
    for (int16_t i = 1; i <= Maximum(); ++i) {
        char text[256] = {};
        (void)ML_GetOrleskProfileString(section.c_str(), EntryKey(i).c_str(), "", text,
                                        sizeof text);
        g_state.entries[size_t(i - 1)] = text;
    }
    // The menu is only marked here; RebuildRecentFileMenu does the work and clears the mark.
    if (Shown()) g_state.menuStale = true;
}

void SaveRecentFiles() {
    const std::string section = ResourceText(kRecentFilesSection);
    for (int16_t i = 1; i <= kRecentFileEntries; ++i) {
        // Every key is written, and those beyond the maximum get an empty text. Lowering the
        // maximum therefore also clears the older stored entries.
        const std::string& entry = i <= Maximum() ? g_state.entries[size_t(i - 1)] : std::string();
        (void)ML_WriteOrleskProfileString(section.c_str(), EntryKey(i).c_str(), entry.c_str());
    }
}

void AddRecentFile(const FileSpec* spec) {
    const std::string text = EntryText(spec);
    if (text.empty()) return;
    auto& entries = g_state.entries;
    int16_t found = 0;
    for (int16_t i = 1; i <= Maximum() && !found; ++i)
        if (SameEntry(entries[size_t(i - 1)], text)) found = i;
    // The file is already on top, so neither the order nor the menu changes.
    if (found == 1) return;
    // The entries above the one found (or all but the last) move down one.
    const size_t last = found ? size_t(found - 1) : entries.size() - 1;
    // Found as number 4, `last` is 3: entries 0 to 2 move to 1 to 3 and overwrite the old copy.
    // When it is not found, all move down and the last one drops out. The move runs backward
    // because the two ranges overlap.
    std::move_backward(entries.begin(), entries.begin() + long(last),
                       entries.begin() + long(last) + 1);
    entries[0] = text;
    if (Shown()) g_state.menuStale = true;
}

void RebuildRecentFileMenu() {
    const MenuHandle menu = MenuHandles(kFileMenu);
    g_state.menuStale = false;
    if (!menu) {
        g_state.listed = 0;
        return;
    }
    // The old list and its separator go; Exit and the items after it stay.
    const int16_t old = g_state.listed ? int16_t(g_state.listed + 1) : int16_t(0);
    // Each deletion pulls the next item up, so the same position is deleted every time. Four
    // listed files take five deletions, the fifth for the separator.
    for (int16_t i = 0; i < old; ++i) DelMenuItem(menu, kItemsAboveRecentFiles + 1);
    g_state.listed = 0;
    if (!Shown()) return;
    const std::string folder = CurrentFolder();
    int16_t at = kItemsAboveRecentFiles;
    // The list stops at the first empty entry, which keeps an item's position equal to its entry's
    // number; RecentFileSpec relies on that.
    for (int16_t i = 1; i <= Maximum() && !g_state.entries[size_t(i - 1)].empty(); ++i) {
        AppendItem(menu, at++, ItemText(i, DisplayName(g_state.entries[size_t(i - 1)], folder)));
        ++g_state.listed;
    }
    if (g_state.listed) {
        static const uint8_t kSeparator[] = {2, '(', '-'};
        // The separator goes below the last file and is added only when there is one. It is not
        // counted in `listed`, so removal adds one for it.
        InsMenuItem(menu, kSeparator, at);
    }
}

void MarkRecentFileMenu(bool menuReloaded) {
    // A freshly loaded menu has no recent files in it. With the old count the next rebuild would
    // delete the menu's fixed items below that position.
    if (menuReloaded) g_state.listed = 0;
    g_state.menuStale = true;
}

int16_t RecentFilesListed() {
    return g_state.listed;
}

bool RecentFileSpec(int16_t item, FileSpec* spec) {
    // The first item below the fixed ones is number 1 and stands in entries[0]. Items outside the
    // range, or whose entry is empty, give false.
    const int16_t number = int16_t(item - kItemsAboveRecentFiles);
    if (number < 1 || number > kRecentFileEntries) return false;
    const std::string& entry = g_state.entries[size_t(number - 1)];
    if (entry.empty()) return false;
    uint8_t text[256];
    Pascal(text, entry);
    MapText(text + 1, text[0], kMapWinToMac, 0);
    // HostSpec takes Macintosh text, so a hosted entry is split after mapping. A local path goes
    // to MakeFileSpec as it was stored.
    const std::string mac = FromPascal(text);
    *spec = FileSpec{};
    const size_t split = mac.find(kHostSeparator);
    if (split != std::string::npos)
        HostSpec(mac.substr(0, split), mac.substr(split + 2), spec);
    else
        MakeFileSpec(entry.c_str(), spec);
    return true;
}

void OpenRecentFile(int16_t item) {
    LogCall("OpenRecentFile");
    FileSpec spec;
    if (RecentFileSpec(item, &spec))
        (void)OpenFileFromSpec(&spec, nullptr, kOpenShown, nullptr, nullptr);
}

std::vector<FileSpec> DroppedFileSpecs(HDROP drop) {
    std::vector<FileSpec> specs;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // A path too long for a FileSpec is skipped whole rather than
        // cut into another file's name.
        if (DragQueryFileA(drop, i, nullptr, 0) >= kRecentPathLimit) {
            OutputDebugStringA("dropped path too long; skipped\n");
            continue;
        }
        // A path that passed the test is shorter than the limit, so it fits here with its
        // terminating zero.
        char path[kRecentPathLimit + 1] = {};
        (void)DragQueryFileA(drop, i, path, sizeof path);
        MakeFileSpec(path, &specs.emplace_back());
    }
    return specs;
}

void OpenDroppedFiles(HWND, HDROP drop) {
    // The specs are all built before the first file is opened.
    for (FileSpec& spec : DroppedFileSpecs(drop)) (void)OpenStartupFile(&spec, nullptr, false);
    // DragFinish frees the drop's memory, so it must come after the paths have been read.
    DragFinish(drop);
}

void AcceptDroppedFiles(HWND window, bool accept) {
    DragAcceptFiles(window, accept ? TRUE : FALSE);
}

void ResetRecentFilesForTest() {
    g_state = RecentFilesState{};
}
