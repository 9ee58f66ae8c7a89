// Icon and cursor data (.ico and .cur as resources hold them), read in
// place (internal to the platform layer).
#pragma once

#include <cstdint>

#include "win/user.h"

namespace plat::user {

// One image of the directory: a DIB whose height counts the XOR image and
// the AND mask below it.
struct IconImage {
    const uint8_t* dib = nullptr;
    int width = 0, height = 0, bpp = 0;
    const uint8_t* colours = nullptr;
    const uint8_t* xorBits = nullptr;
    const uint8_t* andBits = nullptr;
    POINT hotspot{0, 0};  // cursors
};

// A handle of one of the system's icons or cursors (they hold no image).
bool IsSystemImage(const void* handle);
// Its IDC_ or IDI_ number (a drag's cursors: the arrow's).
int SystemImageId(const void* handle);
// The system's cursors of a drag's effects (stand-ins as the others).
enum class DragCursor { Move, Copy, Link };
HCURSOR DragCursorHandle(DragCursor which);

// The image of the size asked, else the largest; false for data that is no
// icon or cursor.
bool DecodeIcon(const void* data, int want, IconImage& out);
// The XOR colour (0x00RRGGBB) and the AND bit at (x, y), y from the top.
uint32_t XorAt(const IconImage& m, int x, int y);
bool AndAt(const IconImage& m, int x, int y);

}  // namespace plat::user
