// Following Windows shortcuts (*.lnk) through the shell's link object.
#include <cstring>
#include <string>

#include "engine/file_layer.h"
#include "files/os_paths.h"
#include "win/shell_link.h"
#include "win/string_compare.h"

namespace engine {
namespace {

// The target of the shortcut file at linkPath, or "" when it cannot be had
// or is a folder that is not allowed.
std::string LinkTarget(HWND window, const std::string& linkPath, bool allowFolders) {
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return "";
    std::string target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        char out[MAX_PATH];
        // Loading fails for a shortcut that does not exist.
        if (SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ)) &&
            SUCCEEDED(link->Resolve(window, SLR_ANY_MATCH)) &&
            SUCCEEDED(link->GetPath(out, MAX_PATH, nullptr, 0)))
            target = out;
        file->Release();
    }
    link->Release();
    if (!target.empty() && !allowFolders) {
        const DWORD a = GetFileAttributesA(target.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) target.clear();
    }
    return target;
}

// Position of the extension's point: the last point among the last four
// characters; npos when there is none.
size_t ExtensionAt(const std::string& path) {
    const size_t from = path.size() > 4 ? path.size() - 4 : 0;
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && dot >= from ? dot : std::string::npos;
}

}  // namespace
}  // namespace engine

QX_EXPORT uint8_t WINAPI Resolve95Shortcut(HWND window, const char* path, char* out,
                                           uint8_t allowFolders) {
    using namespace engine;
    const std::string p(path);
    const size_t dot = ExtensionAt(p);
    const bool isLink = dot != std::string::npos && lstrcmpiA(p.c_str() + dot, ".lnk") == 0;
    std::string result;
    if (!isLink && AnythingExists(p)) {
        result = p;
    } else {
        if (dot != std::string::npos)
            result = LinkTarget(window, p.substr(0, dot) + ".lnk", allowFolders);
        if (result.empty() && p.size() + 4 < MAX_PATH)
            result = LinkTarget(window, p + ".lnk", allowFolders);
    }
    if (result.empty() || result.size() >= MAX_PATH) return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 1;
}
