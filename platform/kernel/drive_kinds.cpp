// Drive kinds and volume labels of the mapped drives: GetLogicalDrives,
// GetDriveTypeA, GetVolumeInformationA and the host controls that set them.
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "kernel/drives.h"
#include "kernel/errno_map.h"
#include "kernel/paths.h"
#include "plat/control.h"
#include "win/errors.h"
#include "win/volumes.h"

namespace plat {
namespace {

// Answers the volume queries from two sources: the drive map says which letters exist and where
// their folders are, while the settings here add kind, label and name length. Changing a setting
// does not map a drive, so an unmapped letter still reports no root. The setters fold the letter
// to upper case and fill in defaults for whatever was not set. Queries first parse the root with
// RootLetter, then look up the folder, and only then read the setting.
struct DriveSetting {
    UINT kind = DRIVE_FIXED;
    std::string label;
    DWORD maxNameLength = 255;  // longest file name component
};

std::mutex mu;
std::map<char, DriveSetting> settings;  // by upper-case letter; absent: the defaults

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Looks the letter up as given, without folding its case. The result is a copy, so callers can
// read it after the lock is released.
DriveSetting SettingOf(char letter) {
    std::lock_guard lock(mu);
    auto it = settings.find(letter);
    return it == settings.end() ? DriveSetting{} : it->second;
}

const char* FileSystemName(UINT kind) {
    switch (kind) {
        case DRIVE_REMOVABLE:
            return "FAT";
        case DRIVE_CDROM:
            return "CDFS";
        default:
            return "NTFS";
    }
}

// Copies text into a caller's buffer of `size` bytes, cut and terminated.
void CopyOut(const std::string& text, char* buffer, DWORD size) {
    if (!buffer || size == 0) return;
    // One byte is kept for the terminator: "BACKUP" in a buffer of 4 becomes "BAC", and a buffer
    // of 6 still cuts it to "BACKU".
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

std::optional<char> RootLetter(const char* root) {
    if (!root) return CurrentDirectory()[0];
    const size_t n = std::strlen(root);
    // Accepts "C:" and "C:\" but not "C:\TEMP". The cast matters because isalpha is undefined for
    // negative values, which cp1252 bytes above 0x7F become where char is signed.
    if (n < 2 || n > 3 || !std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':')
        return std::nullopt;
    if (n == 3 && root[2] != '\\' && root[2] != '/') return std::nullopt;
    return Upper(root[0]);
}

void SetDriveKind(char letter, UINT driveType) {
    std::lock_guard lock(mu);
    // Indexing creates a missing entry with default values, so setting the kind alone leaves an
    // empty label and a name length of 255.
    settings[Upper(letter)].kind = driveType;
}

void SetDriveLabel(char letter, const std::string& label) {
    std::lock_guard lock(mu);
    settings[Upper(letter)].label = label;
}

void SetDriveMaxNameLength(char letter, DWORD length) {
    std::lock_guard lock(mu);
    settings[Upper(letter)].maxNameLength = length;
}

void ResetDriveKinds() {
    std::lock_guard lock(mu);
    settings.clear();
}

}  // namespace plat

extern "C" DWORD WINAPI GetLogicalDrives() {
    DWORD bits = 0;
    // Bit 0 stands for A, so a map of just C and Z gives 0x02000004 (bits 2 and 25).
    for (const plat::DriveEntry& d : plat::MappedDrives())
        if (d.letter >= 'A' && d.letter <= 'Z') bits |= DWORD(1) << (d.letter - 'A');
    return bits;
}

extern "C" UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName) {
    auto letter = plat::RootLetter(lpRootPathName);
    if (!letter || !plat::DriveFolder(*letter)) return DRIVE_NO_ROOT_DIR;
    return plat::SettingOf(*letter).kind;
}

extern "C" BOOL WINAPI GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer,
                                             DWORD nVolumeNameSize, LPDWORD lpVolumeSerialNumber,
                                             LPDWORD lpMaximumComponentLength,
                                             LPDWORD lpFileSystemFlags,
                                             LPSTR lpFileSystemNameBuffer,
                                             DWORD nFileSystemNameSize) {
    auto letter = plat::RootLetter(lpRootPathName);
    auto folder = letter ? plat::DriveFolder(*letter) : std::nullopt;
    if (!folder) return plat::Fail(ERROR_PATH_NOT_FOUND, FALSE);
    struct stat st;
    // Checked before any output is written, so a drive whose folder is gone leaves the caller's
    // buffers untouched.
    if (stat(folder->c_str(), &st) != 0) return plat::Fail(ERROR_NOT_READY, FALSE);
    const plat::DriveSetting s = plat::SettingOf(*letter);
    plat::CopyOut(s.label, lpVolumeNameBuffer, nVolumeNameSize);
    // Derived from the device and inode of the drive's folder: repeated calls agree while the
    // folder stays the same, and two letters mapped to one folder share a serial number.
    if (lpVolumeSerialNumber)
        *lpVolumeSerialNumber = static_cast<DWORD>(st.st_dev * 0x9E3779B1u ^ st.st_ino);
    if (lpMaximumComponentLength) *lpMaximumComponentLength = s.maxNameLength;
    if (lpFileSystemFlags)
        *lpFileSystemFlags =
            FILE_CASE_PRESERVED_NAMES | (s.kind == DRIVE_CDROM ? FILE_READ_ONLY_VOLUME : 0);
    plat::CopyOut(plat::FileSystemName(s.kind), lpFileSystemNameBuffer, nFileSystemNameSize);
    return TRUE;
}
