// LoadIconA and LoadCursorA: handles to the resource's bytes, to the
// system's icons, or to a stand-in record of one of the system's cursors.
#include "win/icons.h"

#include "user/icon_images.h"
#include "win/errors.h"
#include "win/resources.h"

namespace {

// The system's cursors: their handles are the addresses of these records
// (no image behind them yet).
struct SystemImage {
    WORD id;
};
// Arrow, I-beam, wait, cross, up arrow, size, icon, the four sizing arrows,
// size-all, no, app-starting.
constexpr SystemImage kSystemCursors[] = {{32512}, {32513}, {32514}, {32515}, {32516},
                                          {32640}, {32641}, {32642}, {32643}, {32644},
                                          {32645}, {32646}, {32648}, {32650}};

// The cursors a drag shows for its effects: move, copy, link.
constexpr SystemImage kDragCursors[] = {{1}, {2}, {3}};

template <size_t N>
const void* SystemImageOf(const SystemImage (&table)[N], LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        for (const SystemImage& s : table)
            if (s.id == LOWORD(name)) return &s;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

const void* ModuleImage(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    HRSRC found = FindResourceA(instance, name, type);
    if (!found) return nullptr;
    return plat::user::ShareIconBytes(
        static_cast<const uint8_t*>(LockResource(LoadResource(instance, found))),
        SizeofResource(instance, found));
}

const void* SystemIcon(LPCSTR name) {
    const std::vector<uint8_t>* file =
        IS_INTRESOURCE(name) ? plat::user::SystemIconFile(LOWORD(name)) : nullptr;
    if (!file) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return plat::user::ShareIconBytes(file->data(), file->size());
}

}  // namespace

namespace plat::user {

bool IsSystemImage(const void* handle) {
    for (const SystemImage& s : kSystemCursors)
        if (handle == &s) return true;
    for (const SystemImage& s : kDragCursors)
        if (handle == &s) return true;
    return false;
}

int SystemImageId(const void* handle) {
    for (const SystemImage& s : kSystemCursors)
        if (handle == &s) return s.id;
    return 32512;  // a drag's cursors show as the arrow
}

HCURSOR DragCursorHandle(DragCursor which) {
    const void* image = &kDragCursors[static_cast<int>(which)];
    return static_cast<HCURSOR>(const_cast<void*>(image));
}

}  // namespace plat::user

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    const void* image =
        hInstance ? ModuleImage(hInstance, lpIconName, RT_ICON) : SystemIcon(lpIconName);
    return static_cast<HICON>(const_cast<void*>(image));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    const void* image = hInstance ? ModuleImage(hInstance, lpCursorName, RT_CURSOR)
                                  : SystemImageOf(kSystemCursors, lpCursorName);
    return static_cast<HCURSOR>(const_cast<void*>(image));
}

}  // extern "C"
