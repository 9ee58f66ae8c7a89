// Files dropped from the shell: the accepting window's extended style, the
// drop's handle in the DROPFILES layout, and the host's drop of Linux paths.
#include "win/drop_files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/paths.h"
#include "plat/ui_input.h"
#include "win/memory.h"
#include "win/messages.h"
#include "win/user.h"

namespace {

// The DROPFILES header: pFiles, pt.x, pt.y, fNC, fWide (32 bits each,
// little-endian).
constexpr size_t kHeaderSize = 20;
constexpr size_t kNamesAt = 0, kPointX = 4, kPointY = 8, kOutsideClient = 12, kWide = 16;

uint32_t Read32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void Write32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// The drop's paths as stored; empty for a handle that holds no drop.
std::vector<std::string> DropPaths(HDROP drop) {
    std::vector<std::string> paths;
    const auto memory = reinterpret_cast<HGLOBAL>(drop);
    const SIZE_T size = GlobalSize(memory);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    if (!bytes) return paths;
    if (size >= kHeaderSize && !Read32(bytes + kWide)) {
        size_t at = Read32(bytes + kNamesAt);
        while (at < size && bytes[at]) {
            const void* end = std::memchr(bytes + at, 0, size - at);
            if (!end) break;  // a name that runs off the block ends the list
            const size_t length = size_t(static_cast<const uint8_t*>(end) - (bytes + at));
            paths.emplace_back(reinterpret_cast<const char*>(bytes + at), length);
            at += length + 1;
        }
    }
    GlobalUnlock(memory);
    return paths;
}

bool AcceptsFiles(HWND window) {
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
}

}  // namespace

extern "C" {

void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    const LONG style = GetWindowLongA(hWnd, GWL_EXSTYLE);
    const LONG accepting =
        fAccept ? style | LONG(WS_EX_ACCEPTFILES) : style & ~LONG(WS_EX_ACCEPTFILES);
    if (accepting != style) SetWindowLongA(hWnd, GWL_EXSTYLE, accepting);
}

UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    const std::vector<std::string> paths = DropPaths(hDrop);
    if (iFile == 0xFFFFFFFFu) return UINT(paths.size());
    if (iFile >= paths.size()) return 0;
    const std::string& path = paths[iFile];
    if (!lpszFile) return UINT(path.size());
    if (cch == 0) return 0;
    const size_t n = std::min<size_t>(path.size(), cch - 1);
    std::memcpy(lpszFile, path.data(), n);
    lpszFile[n] = 0;
    return UINT(n);
}

BOOL WINAPI DragQueryPoint(HDROP hDrop, POINT* lppt) {
    const auto memory = reinterpret_cast<HGLOBAL>(hDrop);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    if (!bytes) return FALSE;
    BOOL inClient = FALSE;
    if (GlobalSize(memory) >= kHeaderSize) {
        lppt->x = LONG(int32_t(Read32(bytes + kPointX)));
        lppt->y = LONG(int32_t(Read32(bytes + kPointY)));
        inClient = Read32(bytes + kOutsideClient) ? FALSE : TRUE;
    }
    GlobalUnlock(memory);
    return inClient;
}

void WINAPI DragFinish(HDROP hDrop) {
    GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}

}  // extern "C"

namespace plat {

HDROP MakeDrop(const std::vector<std::string>& windowsPaths, POINT at, bool outsideClient) {
    size_t size = kHeaderSize + 1;
    for (const std::string& path : windowsPaths) size += path.size() + 1;
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(memory));
    if (!bytes) return nullptr;
    Write32(bytes + kNamesAt, kHeaderSize);
    Write32(bytes + kPointX, uint32_t(at.x));
    Write32(bytes + kPointY, uint32_t(at.y));
    Write32(bytes + kOutsideClient, outsideClient ? 1 : 0);
    size_t offset = kHeaderSize;
    for (const std::string& path : windowsPaths) {
        std::memcpy(bytes + offset, path.data(), path.size());
        offset += path.size() + 1;
    }
    GlobalUnlock(memory);
    return reinterpret_cast<HDROP>(memory);
}

HWND DropFiles(const std::vector<std::string>& linuxPaths, POINT at) {
    HWND target = WindowFromPoint(at);
    while (target && !AcceptsFiles(target))
        target = (GetWindowLongA(target, GWL_STYLE) & WS_CHILD) ? GetParent(target) : nullptr;
    if (!target || linuxPaths.empty()) return nullptr;
    std::vector<std::string> windowsPaths;
    windowsPaths.reserve(linuxPaths.size());
    for (const std::string& path : linuxPaths) windowsPaths.push_back(ToWindowsPath(path));
    POINT client = at;
    ScreenToClient(target, &client);
    RECT area{};
    GetClientRect(target, &area);
    const bool outside = client.x < area.left || client.y < area.top || client.x >= area.right ||
                         client.y >= area.bottom;
    const HDROP drop = MakeDrop(windowsPaths, client, outside);
    if (!drop || !PostMessageA(target, WM_DROPFILES, WPARAM(drop), 0)) {
        if (drop) DragFinish(drop);
        return nullptr;
    }
    return target;
}

}  // namespace plat
