// Network shares: the drive -> "\\server\share" table the host sets, the
// universal names of paths on connected drives and the enumeration of the
// connections.
#include "kernel/network_shares.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/handles.h"
#include "plat/control.h"
#include "text/case_fold.h"
#include "win/errors.h"
#include "win/network.h"

namespace plat {
namespace {

std::mutex mu;
std::map<char, std::string> shares;  // by upper-case letter

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

// An open enumeration: the connections when it was opened, and how many
// were handed out.
class ShareEnum : public KernelObject {
  public:
    std::vector<ShareEntry> entries;
    size_t next = 0;
    bool ClosedByCloseHandle() const override { return false; }
};

bool IsShareEnum(const KernelObject& o) {
    return dynamic_cast<const ShareEnum*>(&o) != nullptr;
}

}  // namespace

void ConnectNetworkShare(char letter, const std::string& uncRoot) {
    std::lock_guard lock(mu);
    std::string root = uncRoot;
    while (!root.empty() && IsSep(root.back())) root.pop_back();
    for (char& c : root)
        if (c == '/') c = '\\';
    if (root.empty())
        shares.erase(Upper(letter));
    else
        shares[Upper(letter)] = root;
}

void ResetNetworkShares() {
    std::lock_guard lock(mu);
    shares.clear();
}

std::optional<char> ShareDrive(std::string_view path, size_t* rootLength) {
    std::lock_guard lock(mu);
    for (const auto& [letter, root] : shares) {
        if (path.size() < root.size()) continue;
        std::string_view head = path.substr(0, root.size());
        std::string text(head);
        for (char& c : text)
            if (c == '/') c = '\\';
        if (!EqualNoCase(text, root)) continue;
        if (path.size() > root.size() && !IsSep(path[root.size()])) continue;
        *rootLength = root.size();
        return letter;
    }
    return std::nullopt;
}

std::optional<std::string> ShareOf(char letter) {
    std::lock_guard lock(mu);
    auto it = shares.find(Upper(letter));
    if (it == shares.end()) return std::nullopt;
    return it->second;
}

std::vector<ShareEntry> ConnectedShares() {
    std::lock_guard lock(mu);
    std::vector<ShareEntry> out;
    for (const auto& [l, r] : shares) out.push_back({l, r});
    return out;
}

}  // namespace plat

extern "C" DWORD WINAPI WNetGetUniversalNameA(LPCSTR lpLocalPath, DWORD dwInfoLevel,
                                              LPVOID lpBuffer, LPDWORD lpBufferSize) {
    if (dwInfoLevel != UNIVERSAL_NAME_INFO_LEVEL) return ERROR_NOT_SUPPORTED;
    if (!lpLocalPath || !lpBufferSize) return ERROR_INVALID_PARAMETER;
    const std::string_view path(lpLocalPath);
    if (path.size() < 2 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
        plat::GetWindowsKind() == plat::WindowsKind::Win95)
        return ERROR_BAD_DEVICE;
    const auto root = plat::ShareOf(path[0]);
    if (!root) return ERROR_NOT_CONNECTED;
    std::string tail(path.substr(2));
    if (!tail.empty() && tail[0] != '\\' && tail[0] != '/') tail.insert(tail.begin(), '\\');
    const std::string name = *root + tail;
    const DWORD need = DWORD(sizeof(UNIVERSAL_NAME_INFOA) + name.size() + 1);
    if (!lpBuffer || *lpBufferSize < need) {
        *lpBufferSize = need;
        return ERROR_MORE_DATA;
    }
    auto* info = static_cast<UNIVERSAL_NAME_INFOA*>(lpBuffer);
    char* text = static_cast<char*>(lpBuffer) + sizeof(UNIVERSAL_NAME_INFOA);
    std::memcpy(text, name.c_str(), name.size() + 1);
    info->lpUniversalName = text;
    return NO_ERROR;
}

extern "C" DWORD WINAPI WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD, LPNETRESOURCEA,
                                      LPHANDLE lphEnum) {
    if (dwScope != RESOURCE_CONNECTED) return ERROR_NOT_SUPPORTED;
    if (!lphEnum) return ERROR_INVALID_PARAMETER;
    auto e = std::make_shared<plat::ShareEnum>();
    // Every connection is a disk.
    if (dwType == RESOURCETYPE_ANY || (dwType & RESOURCETYPE_DISK))
        e->entries = plat::ConnectedShares();
    *lphEnum = plat::NewHandle(e);
    return NO_ERROR;
}

extern "C" DWORD WINAPI WNetEnumResourceA(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer,
                                          LPDWORD lpBufferSize) {
    auto e = plat::FindHandleOf<plat::ShareEnum>(hEnum);
    if (!e) return ERROR_INVALID_HANDLE;
    if (!lpcCount || !lpBufferSize) return ERROR_INVALID_PARAMETER;
    if (e->next >= e->entries.size()) return ERROR_NO_MORE_ITEMS;
    // Records from the front, texts from the back.
    char* base = static_cast<char*>(lpBuffer);
    const size_t room = lpBuffer ? *lpBufferSize : 0;
    size_t records = 0;
    size_t textEnd = room;
    DWORD count = 0;
    while (e->next < e->entries.size() && count < *lpcCount) {
        const plat::ShareEntry& s = e->entries[e->next];
        const std::string local{s.letter, ':'};
        const size_t need = sizeof(NETRESOURCEA) + local.size() + 1 + s.root.size() + 1;
        if (records + (room - textEnd) + need > room) {
            if (count == 0) {
                *lpBufferSize = DWORD(need);
                return ERROR_MORE_DATA;
            }
            break;
        }
        textEnd -= s.root.size() + 1;
        char* remote = base + textEnd;
        std::memcpy(remote, s.root.c_str(), s.root.size() + 1);
        textEnd -= local.size() + 1;
        char* localName = base + textEnd;
        std::memcpy(localName, local.c_str(), local.size() + 1);
        NETRESOURCEA r{};
        r.dwScope = RESOURCE_CONNECTED;
        r.dwType = RESOURCETYPE_DISK;
        r.dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
        r.dwUsage = RESOURCEUSAGE_CONNECTABLE;
        r.lpLocalName = localName;
        r.lpRemoteName = remote;
        std::memcpy(base + records, &r, sizeof r);
        records += sizeof(NETRESOURCEA);
        ++e->next;
        ++count;
    }
    *lpcCount = count;
    return NO_ERROR;
}

extern "C" DWORD WINAPI WNetCloseEnum(HANDLE hEnum) {
    return plat::ReleaseHandle(hEnum, plat::IsShareEnum);
}
