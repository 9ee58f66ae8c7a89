// Regions and the deletion of drawing objects.
#include <algorithm>

#include "gdi/gdi_objects.h"
#include "win/gdi.h"

namespace plat::gdi {

Objects& TheObjects() {
    static Objects* objects = new Objects;
    return *objects;
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    Region r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (r.left == r.right || r.top == r.bottom) r = Region{};
    Objects& o = TheObjects();
    std::lock_guard lock(o.mu);
    uintptr_t handle = o.next;
    o.next += 4;
    o.regions.emplace(handle, r);
    return reinterpret_cast<HRGN>(handle);
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    Objects& o = TheObjects();
    std::lock_guard lock(o.mu);
    return o.regions.erase(reinterpret_cast<uintptr_t>(ho)) ? TRUE : FALSE;
}

}  // extern "C"
