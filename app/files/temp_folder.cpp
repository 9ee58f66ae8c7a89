// The temporary folder: chosen at start-up, and its scratch folder cleared
// of the scratch files no running copy holds.
#include "app/files/temp_folder.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/files/documents.h"
#include "app/support/settings_calls.h"
#include "win/files.h"

namespace {

// Settles two folder specs once and hands them out by reference to the rest of the program.
// InitTempFolder tries the preference or the system's folder, falls back to the folder
// GetOrleskFolder gives, then makes the scratch folder below it and sweeps it. The sweep reads
// g_scratchFolder, so that must be set first. Until InitTempFolder has run, the accessors fall
// back to the system's temporary folder.
FileSpec g_tempFolder{};
FileSpec g_scratchFolder{};

constexpr const char* kPrefSection = "4.0 Preferences";
constexpr const char* kTempKey = "Quindoral Temp";
constexpr const char* kProbeName = "HEREISOK.YES";
constexpr const char* kScratchFolderName = "Quindoral Scratch\\";
constexpr DWORD kProbeAttributes = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_RANDOM_ACCESS;
constexpr size_t kPathRoom = 260;  // a path and its terminating zero

// An empty folder stays empty; a lone "\" would name the root of the current drive.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder is used when a new file can be made in it (and is removed again).
bool ProbeFolder(const std::string& folder) {
    const std::string probe = folder + kProbeName;
    // CREATE_NEW fails when the name already exists, so the DeleteFileA below only removes a file
    // made here.
    HANDLE h = CreateFileA(probe.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_NEW, kProbeAttributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    DeleteFileA(probe.c_str());
    return true;
}

void SetFolder(FileSpec* spec, const std::string& folder) {
    *spec = FileSpec{};
    SetFileSpecKind(spec, kFileSpecLocal);
    // A refused folder leaves a local spec with an empty folder. Its kind is still set, so the
    // accessors treat it as chosen.
    if (!SetFileSpecFolder(spec, folder)) SetFileSpecFolder(spec, "");
}

std::string SystemTempPath() {
    char folder[261] = {};
    const DWORD n = GetTempPathA(256, folder);
    // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small; both
    // give an empty string.
    return std::string(folder, n <= 255 ? n : 0);
}

// Whether the name is one MakeScratchFileName gives: 1 to 8 characters of
// letters, digits, "_" and "-", then ".TMP".
bool IsScratchName(std::string_view name) {
    // "A.TMP" has 5 characters and "ABCDEFGH.TMP" has 12.
    if (name.size() < 5 || name.size() > 12) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    if (ext.size() != 4 || (ext != ".TMP" && ext != ".tmp")) return false;
    for (const char c : name.substr(0, name.size() - 4))
        if (!(std::isalnum(uint8_t(c)) || c == '_' || c == '-' || c == '[')) return false;
    return true;
}

// Deletes what no running copy holds of the scratch files left in the folder.
void CleanScratchFolder() {
    const std::string folder(FileSpecFolder(&g_scratchFolder));
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((folder + "*.TMP").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    slots::Slot spare = slots::kNoSlot;
    NewSlot(&spare);
    do {
        const std::string name(found.cFileName);
        // With a folder of 250 characters, a name of 9 just fits (250 + 9 + 1 = 260) and one of 10
        // is skipped.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsScratchName(name) ||
            folder.size() + name.size() + 1 > kPathRoom)
            continue;
        FileSpec spec{};
        MakeFileSpec((folder + name).c_str(), &spec);
        FileRecord info{};
        // Opening for writing fails while another copy holds the file.
        if (!OpenFileSlot(spare, &spec, &info, 0, 0)) continue;
        // The mark is read while the file is open, and the file is closed before deletion because
        // an open handle can block it. An unmarked file stays, even if its name fits.
        const bool marked = IsMarkedScratchFile(spare);
        CloseFileSlot(spare);
        if (marked) DeleteFileA((folder + name).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
    SlotFreeId(spare);
}

}  // namespace

void InitTempFolder() {
    uint8_t setting[256] = {};
    GetPrefString(kPrefSection, kTempKey, "", setting);
    // The setting is a length-prefixed string: byte 0 is the count and the text starts at byte 1.
    std::string folder(reinterpret_cast<const char*>(setting + 1), setting[0]);
    if (folder.empty()) folder = SystemTempPath();
    // A preference that fails here goes straight to the last fallback; the system's folder is
    // tried only when the preference is empty.
    if (folder.empty() || !IsFolder(folder) || !ProbeFolder(WithSeparator(folder))) {
        uint8_t maker[256] = {};
        GetOrleskFolder(maker);
        folder.assign(reinterpret_cast<const char*>(maker + 1), maker[0]);
    }
    folder = WithSeparator(folder);
    SetFolder(&g_tempFolder, folder);

    const std::string scratch = folder + kScratchFolderName;
    if (!IsFolder(scratch)) CreateDirectoryA(scratch.c_str(), nullptr);
    // Asking again covers both a folder that already existed and a failed creation, in which case
    // scratch files share the temporary folder.
    SetFolder(&g_scratchFolder, IsFolder(scratch) ? scratch : folder);
    CleanScratchFolder();
}

const FileSpec& TempFolderSpec() {
    if (FileSpecKind(&g_tempFolder) == kFileSpecNone)
        SetFolder(&g_tempFolder, WithSeparator(SystemTempPath()));
    return g_tempFolder;
}

const FileSpec& ScratchFolderSpec() {
    return FileSpecKind(&g_scratchFolder) == kFileSpecNone ? TempFolderSpec() : g_scratchFolder;
}

void ResetTempFolderForTest() {
    g_tempFolder = FileSpec{};
    g_scratchFolder = FileSpec{};
}
