// Icon and cursor handles: the registry of the bytes behind them, icons
// made from one image (CreateIconFromResourceEx) or loaded from .ico and
// .cur files, the choice of an image from a directory, and DestroyIcon.
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "user/icon_images.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/icons.h"
#include "win/metrics.h"

namespace plat::user {
namespace {

// Bytes behind handles: shared ones (resources, system icons) live as long
// as their owner; owned ones until DestroyIcon.
struct Held {
    size_t size = 0;
    std::unique_ptr<std::vector<uint8_t>> owned;
};
struct Registry {
    std::mutex mu;
    std::map<const uint8_t*, Held> held;
};
Registry& TheRegistry() {
    static Registry r;
    return r;
}

HICON HandleOf(const uint8_t* data) {
    return static_cast<HICON>(const_cast<void*>(static_cast<const void*>(data)));
}

// The colour depth an image is chosen for.
int Depth(UINT flags) {
    if (flags & LR_MONOCHROME) return 1;
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

// The size asked, 0 meaning the system's size with LR_DEFAULTSIZE.
POINT Wanted(bool icon, int cx, int cy, UINT flags) {
    if (flags & LR_DEFAULTSIZE) {
        if (!cx) cx = GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
        if (!cy) cy = GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
    }
    return POINT{cx, cy};
}

}  // namespace

bool IconBytes(const void* handle, const uint8_t*& data, size_t& size) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mu);
    auto it = r.held.find(static_cast<const uint8_t*>(handle));
    if (it == r.held.end()) return false;
    data = it->first;
    size = it->second.size;
    return true;
}

HICON ShareIconBytes(const uint8_t* data, size_t size) {
    if (!data) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mu);
    // A module loaded again where one was before brings resources of its
    // own sizes.
    if (Held& h = r.held[data]; !h.owned) h.size = size;
    return HandleOf(data);
}

HICON OwnIconBytes(std::vector<uint8_t> file) {
    auto owned = std::make_unique<std::vector<uint8_t>>(std::move(file));
    const uint8_t* data = owned->data();
    const size_t size = owned->size();
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mu);
    r.held[data] = Held{size, std::move(owned)};
    return HandleOf(data);
}

// A directory read from a file: the whole of it when no size is asked
// (each drawing takes the image nearest its size), else a copy of the one
// image that fits best.
HANDLE IconFromFile(std::vector<uint8_t> file, bool icon, int cx, int cy, UINT flags) {
    IconDirectory dir;
    if (!ReadIconDirectory(file.data(), file.size(), dir) || dir.type != (icon ? 1 : 2)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const POINT want = Wanted(icon, cx, cy, flags);
    if (!want.x && !want.y && !(flags & LR_MONOCHROME)) return OwnIconBytes(std::move(file));
    std::vector<IconCandidate> entries;
    for (size_t i = 0; i < dir.images.size(); ++i)
        entries.push_back({dir.sizes[i].x, dir.sizes[i].y, dir.images[i].bpp});
    // A size of 0 left alone keeps the image's own size on that side.
    const int pick = ChooseIconEntry(entries, want.x ? want.x : entries[0].width,
                                     want.y ? want.y : entries[0].height, Depth(flags));
    return OwnIconBytes(SingleImageFile(dir.type, dir.images[static_cast<size_t>(pick)]));
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int,
                                      int, UINT) {
    IconImage image;
    if (dwVer < 0x00020000 || dwVer > 0x00030000 ||
        !ReadIconImage(presbits, dwResSize, !fIcon, image)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return OwnIconBytes(SingleImageFile(fIcon ? 1 : 2, image));
}

int WINAPI LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired,
                                       UINT Flags) {
    // A group directory: reserved, type and count words, then 14-byte
    // entries ending in the image's resource id. Icons state their size in
    // two bytes (0 meaning 256), cursors in two words with the height
    // counting the mask.
    if (!presbits || presbits[0] || presbits[1] || presbits[2] != (fIcon ? 1 : 2) || presbits[3]) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    auto u16 = [](const BYTE* p) { return static_cast<int>(p[0] | p[1] << 8); };
    const int count = u16(presbits + 4);
    std::vector<IconCandidate> entries;
    for (int i = 0; i < count; ++i) {
        const BYTE* e = presbits + 6 + 14 * i;
        if (fIcon)
            entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, u16(e + 6)});
        else
            entries.push_back({u16(e), u16(e + 2) / 2, u16(e + 6)});
    }
    const POINT want = Wanted(fIcon, cxDesired, cyDesired, Flags | LR_DEFAULTSIZE);
    const int pick = ChooseIconEntry(entries, want.x, want.y, Depth(Flags));
    if (pick < 0) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    return u16(presbits + 6 + 14 * pick + 12);
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mu);
    auto it = r.held.find(static_cast<const uint8_t*>(static_cast<const void*>(hIcon)));
    if (it == r.held.end()) {
        if (IsSystemImage(hIcon)) return TRUE;
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    // Shared icons (resources, the system's) stay: they were never copied.
    if (it->second.owned) r.held.erase(it);
    return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR hCursor) {
    if (DestroyIcon(hCursor)) return TRUE;
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
}

}  // extern "C"
