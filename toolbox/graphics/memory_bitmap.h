// A bitmap selected into a memory context for the length of one drawing
// (internal to QXTOOLS): shapes drawn off the page and copied onto a port
// with a raster operation.
#pragma once

#include "win/windows.h"

namespace graphics {

class MemoryBitmap {
  public:
    // A width x height bitmap compatible with the context (one bit per
    // pixel when monochrome), filled white. ok() is false when either
    // object cannot be made or the size has no area.
    MemoryBitmap(HDC compatible, int width, int height, bool monochrome = false)
        : dc_(CreateCompatibleDC(compatible)) {
        if (width <= 0 || height <= 0 || !dc_) return;
        bitmap_ = monochrome ? CreateBitmap(width, height, 1, 1, nullptr)
                             : CreateCompatibleBitmap(compatible, width, height);
        if (!bitmap_) return;
        previous_ = SelectObject(dc_, bitmap_);
        PatBlt(dc_, 0, 0, width, height, WHITENESS);
    }
    ~MemoryBitmap() {
        if (previous_) SelectObject(dc_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    bool ok() const { return previous_ != nullptr; }
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// An object selected into a context until the scope ends.
class Selected {
  public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selected() {
        if (previous_) SelectObject(dc_, previous_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace graphics
