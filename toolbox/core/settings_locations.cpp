// Where the settings store keeps what is not in the registry: the ini file
// of Win32s, created from the resource library's template on first use, and
// the maker's shared directory. Both are found once and kept until the
// library's detach.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/library_state.h"
#include "core/settings_internal.h"
#include "toolbox/settings.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/modules.h"
#include "win/profile.h"
#include "win/resources.h"

namespace qxtools {
namespace {

constexpr char kIniName[] = "ORLESK.INI";
constexpr char kMakerFolder[] = "Orlesk";
constexpr char kMakerSection[] = "Orlesk";
constexpr char kDirectoryKey[] = "Orlesk Directory";
constexpr char kOldDirectoryKey[] = "OrleskDirectory";  // written by earlier versions
constexpr WORD kTemplateId = 1;

// Plain data: the detach clears it while the library's static objects are
// being destroyed.
struct Locations {
    bool prepared;  // the preparation has run
    bool ready;     // and succeeded
    char iniPath[MAX_PATH];
    char makerDirectory[MAX_PATH];
};
Locations locations;

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Copies a path into a buffer of MAX_PATH bytes, cut and terminated.
void Keep(const std::string& path, char* out) {
    size_t n = std::min<size_t>(path.size(), MAX_PATH - 1);
    std::memcpy(out, path.data(), n);
    out[n] = '\0';
}

// Stores a setting during the preparation, where the store's own calls would
// ask for the preparation again: the ini file under Win32s, else the registry.
void StoreSetting(const char* section, const char* key, const char* text) {
    if (Library().win32s)
        WritePrivateProfileStringA(section, key, text, locations.iniPath);
    else
        RegistryWriteString(section, key, text);
}

// Creates the ini file holding the template resource's text up to its first
// zero byte (and never beyond the resource's size). False when the file
// cannot be created or written.
bool CreateIniFile(const char* path) {
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    HINSTANCE resources = Library().resourceInstance;
    HRSRC found =
        resources ? FindResourceA(resources, MAKEINTRESOURCE(kTemplateId), "TEMPLATE") : nullptr;
    if (found) {
        auto text = static_cast<const char*>(LockResource(LoadResource(resources, found)));
        DWORD length =
            text ? static_cast<DWORD>(strnlen(text, SizeofResource(resources, found))) : 0;
        DWORD done = 0;
        written = WriteFile(file, text, length, &done, nullptr) && done == length;
    }
    CloseHandle(file);
    return written;
}

// The main program's folder, or "" when its file name cannot be had.
std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return {};
    StripFileName(path);
    return path;
}

// The maker directory: the one the ini file names, else the first existing
// of the usual places (then remembered in the settings), else a folder that
// surely exists.
std::string FindMakerDirectory(const char* windows) {
    char named[MAX_PATH];
    GetPrivateProfileStringA(kMakerSection, kDirectoryKey, "", named, sizeof named,
                             locations.iniPath);
    if (!*named) {
        GetPrivateProfileStringA(kMakerSection, kOldDirectoryKey, "", named, sizeof named,
                                 locations.iniPath);
        StoreSetting(kMakerSection, kDirectoryKey, named);
    }
    if (IsFolder(named)) return named;

    bool hasDrive = std::isalpha(static_cast<unsigned char>(windows[0])) && windows[1] == ':';
    char root[MAX_PATH];
    if (hasDrive)
        std::snprintf(root, sizeof root, "%c:\\%s", windows[0], kMakerFolder);
    else
        std::snprintf(root, sizeof root, "C:\\%s", kMakerFolder);
    std::string program = ProgramFolder();

    const std::string candidates[] = {
        JoinPath(windows, kMakerFolder),
        root,
        program.empty() ? std::string() : JoinPath(program.c_str(), kMakerFolder),
    };
    for (const std::string& c : candidates) {
        if (!c.empty() && c.size() < MAX_PATH && IsFolder(c)) {
            StoreSetting(kMakerSection, kDirectoryKey, c.c_str());
            return c;
        }
    }
    if (!program.empty()) return program;
    if (hasDrive) return std::string(1, windows[0]) + ":\\";
    return "C:\\";
}

// Runs once: the ini path, under Win32s the ini file itself, and the maker
// directory. False when it failed.
bool Prepare() {
    if (locations.prepared) return locations.ready;
    locations.prepared = true;

    char windows[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    if (n == 0 || n >= sizeof windows) return false;
    std::string ini = JoinPath(windows, kIniName);
    if (ini.size() >= MAX_PATH) return false;
    Keep(ini, locations.iniPath);

    if (Library().win32s && GetFileAttributesA(locations.iniPath) == INVALID_FILE_ATTRIBUTES) {
        if (!CreateIniFile(locations.iniPath)) return false;
        CreateDirectoryA(JoinPath(windows, kMakerFolder).c_str(), nullptr);
    }
    Keep(FindMakerDirectory(windows), locations.makerDirectory);
    locations.ready = true;
    return true;
}

}  // namespace

const char* PreparedIniPath() {
    return Prepare() ? locations.iniPath : nullptr;
}

const char* MakerDirectory() {
    return Prepare() ? locations.makerDirectory : nullptr;
}

void ForgetSettingsLocations() {
    locations = Locations{};
}

}  // namespace qxtools

QXTOOLS_API Boolean GetOrleskDir(char* buffer260) {
    using namespace qxtools;
    if (!buffer260) return false;
    // Outside Win32s a directory set in the registry wins.
    if (!Library().win32s &&
        RegistryGetString(kMakerSection, kDirectoryKey, "", buffer260, MAX_PATH) > 0)
        return true;
    const char* found = MakerDirectory();
    Keep(found ? found : "", buffer260);
    return found != nullptr;
}
