// FileSpec <-> Windows path.
#include "files/os_paths.h"

#include "files/mac_win_table.h"
#include "win/files.h"

namespace engine {

// No length limit is applied here, so a caller that needs the path to stay under MAX_PATH checks
// its size, as OSAsyncOpen does.
std::string FullPathWithName(const FileSpec* spec, const uint8_t* name) {
    std::string path(FileSpecFolder(spec));
    if (path.empty()) {
        char cur[MAX_PATH];
        const DWORD n = GetCurrentDirectoryA(sizeof cur, cur);
        // When cur is too small, n is the size needed and cur holds no usable path, so only a
        // smaller n counts.
        if (n > 0 && n < sizeof cur) path.assign(cur, n);
        if (path.empty() || path.back() != '\\') path += '\\';
    }
    for (int i = 1; i <= name[0]; ++i) path += static_cast<char>(kMacToWin[name[i]]);
    return path;
}

std::string FullPath(const FileSpec* spec) {
    return FullPathWithName(spec, FileSpecName(spec));
}

// The result is a view into the caller's characters and must not outlive them: C:\a\b.txt gives
// its first 5, C:\a\.
std::string_view FolderOf(std::string_view path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

void RewriteSpec(FileSpec* spec, const std::string& path) {
    const std::string_view folder = FolderOf(path);
    std::string name(path.substr(folder.size()));
    WIN32_FIND_DATAA found;
    // The search returns only the last component, in its stored spelling; when nothing is found,
    // the name cut from path stands.
    HANDLE find = FindFirstFileA(path.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        name = found.cFileName;
        FindClose(find);
    }
    // The folder goes first: if it is refused, the old name is still in place beside the old
    // folder.
    if (!SetFileSpecFolder(spec, folder)) return;
    uint8_t pname[256];
    const size_t n = name.size() < 255 ? name.size() : 255;
    pname[0] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) pname[1 + i] = kWinToMac[static_cast<uint8_t>(name[i])];
    SetFileSpecName(spec, pname);
}

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool AnythingExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace engine
