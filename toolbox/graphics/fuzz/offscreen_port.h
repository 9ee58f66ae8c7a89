// The off-screen port the picture fuzz targets draw into: a device port on
// a 64 x 64 memory bitmap, the memory zone and the object cache made first.
#pragma once

#include "toolbox/memory.h"
#include "toolbox/ports.h"

inline void OpenOffscreenPort(GrafPort& port) {
    static HDC memory = [] {
        MemInitZone();
        QDrawCacheInit();
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, 64, 64));
        return dc;
    }();
    port = GrafPort{};
    port.dc = memory;
    port.portRect = Rect{0, 0, 64, 64};
    ML_OpenPort(&port);
}
