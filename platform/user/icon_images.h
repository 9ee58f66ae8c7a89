// Icon and cursor data (.ico and .cur as files and resources hold them),
// read in place and bounded by the bytes they came in (internal to the
// platform layer).
//
// An icon or cursor handle is the address of its directory's bytes: a
// module's RT_ICON or RT_CURSOR resource, one of the system's icons, or a
// copy the handle owns (loaded from a file or made from one image). Each is
// registered with its size when it is handed out; bytes not registered are
// no icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/user.h"

namespace plat::user {

// One image of the directory: a DIB whose height counts the XOR image and
// the AND mask below it. Every pointer lies inside the bytes it was read
// from, and the rows XorAt and AndAt read are all there.
struct IconImage {
    const uint8_t* dib = nullptr;
    size_t dibSize = 0;  // header, colour table, XOR rows and AND rows
    int width = 0, height = 0, bpp = 0;
    const uint8_t* colours = nullptr;
    unsigned colourCount = 0;  // entries of the colour table
    const uint8_t* xorBits = nullptr;
    const uint8_t* andBits = nullptr;
    POINT hotspot{0, 0};  // cursors
};

// A directory's images (type 1 icon, 2 cursor); false, with nothing kept,
// when the directory or any image is malformed or reaches past `size`.
struct IconDirectory {
    int type = 0;
    std::vector<IconImage> images;
    std::vector<POINT> sizes;  // as the directory states them (0 meaning 256)
};
bool ReadIconDirectory(const uint8_t* data, size_t size, IconDirectory& out);
// One image as a resource holds it: a DIB, after the hotspot's two words
// for a cursor.
bool ReadIconImage(const uint8_t* data, size_t size, bool cursor, IconImage& out);

// The entry that best fits cx x cy at `depth` bits a pixel: the nearest in
// size (the larger of two as near), then the deepest not deeper than
// `depth`, else the shallowest. -1 for none.
struct IconCandidate {
    int width, height, bpp;
};
int ChooseIconEntry(const std::vector<IconCandidate>& entries, int cx, int cy, int depth);

// The bytes behind a handle; false for a handle that is none.
bool IconBytes(const void* handle, const uint8_t*& data, size_t& size);
// Registers bytes the caller keeps alive (resources, system icons); the
// handle is their address.
HICON ShareIconBytes(const uint8_t* data, size_t size);
// Keeps `file` (a directory) for a handle of its own, freed by DestroyIcon.
HICON OwnIconBytes(std::vector<uint8_t> file);
// An icon (type 1) or cursor (type 2) file's bytes as LoadImageA gives
// them: the whole directory with no size asked, else the image nearest
// cx x cy (0 meaning the system's size with LR_DEFAULTSIZE, else the
// first image's) at the display's depth. NULL with ERROR_INVALID_DATA for
// a malformed file or one of the other type.
HANDLE IconFromFile(std::vector<uint8_t> file, bool icon, int cx, int cy, UINT flags);
// A directory holding only `image`.
std::vector<uint8_t> SingleImageFile(int type, const IconImage& image);

// The image of a handle nearest cx x cy; false for a handle that is none
// or holds malformed data.
bool DecodeIcon(const void* handle, int cx, int cy, IconImage& out);
// The same for bytes of the given size.
bool DecodeIconData(const uint8_t* data, size_t size, int cx, int cy, IconImage& out);
// The XOR colour (0x00RRGGBB) and the AND bit at (x, y), y from the top;
// 0 <= x < width, 0 <= y < height.
uint32_t XorAt(const IconImage& m, int x, int y);
bool AndAt(const IconImage& m, int x, int y);

// The system's icons, drawn by the platform: a directory of a 32 x 32 and
// a 16 x 16 image; NULL for an id that is none of them.
const std::vector<uint8_t>* SystemIconFile(WORD id);

// A handle of one of the system's cursors (they hold no image).
bool IsSystemImage(const void* handle);
// Its IDC_ number (a drag's cursors: the arrow's).
int SystemImageId(const void* handle);
// The system's cursors of a drag's effects (stand-ins as the others).
enum class DragCursor { Move, Copy, Link };
HCURSOR DragCursorHandle(DragCursor which);

}  // namespace plat::user
