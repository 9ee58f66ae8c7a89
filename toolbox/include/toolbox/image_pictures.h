// JPEG and GIF data (the "JPEG" and "GIFf" kinds of containers, the
// clipboard and the web) as version-2 PICT data that ML_DrawPicture draws,
// and 8-bit bitmaps compressed to JPEG for the web plug-in.
//
// The image bytes come from outside and are not trusted: every read is
// bounded by the handle, and a picture whose bytes would pass
// kMaxPictureBytes (or the largest handle) is not made. JPEG coding is
// libjpeg's; the GIF decoder is the library's own.
//
// Thread: the program's main thread only (the JPEG error text is
// process-wide).
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/windows.h"

// The most bytes one decoded picture may take, also the JPEG coder's
// working memory limit: a hostile header cannot allocate without bound.
constexpr uint64_t kMaxPictureBytes = 256ull << 20;

// ---- JPEG --------------------------------------------------------------------------
// The JPEG data as a new PICT handle, or on any failure (corrupt data, memory)
// a small picture of the text "JPEG error #" and libjpeg's message code;
// null only when even that cannot be had. The JPEG handle is locked during
// the call and its lock state restored.
//
// `target` (may be null): the picture is decoded at 1/2, 1/4 or 1/8 scale,
// the smallest that still covers the rectangle (size right - left + 1 by
// bottom - top + 1). `depth` (bits per pixel of the screen; may be null):
// below 16 the colours are quantized (grey: 2, 4 or 16 levels below 4, 8
// and 16 bits; colour: white and black below 4 bits, 16 chosen colours
// below 8, the "CLUT256" palette below 16) and the picture is an 8-bit
// indexed pixel map; a colour picture otherwise is direct 32-bit pixels,
// and a grey one 256 grey levels.
QXTOOLS_API Handle JPEGtoPICT(Handle jpeg, const Rect* target, const int16_t* depth);
// (0, 0, width, height) of the JPEG's header; all zeros on any error.
QXTOOLS_API void JPEGRect(Handle jpeg, Rect* out);

// A bitmap given to BitmapToJPEG: row r of `height` starts at pixels + r *
// stride and is written first for r = 0; each pixel is an index into
// `palette`. Only 8 bits per pixel are taken.
struct BitmapDescription {
    const uint8_t* pixels;
    const RGBQUAD* palette;
    int32_t stride;  // bytes from one row to the next
    int32_t bitsPerPixel;
    int32_t width;
    int32_t height;
};
// The bitmap as a new handle of baseline JPEG data (quality 75), or null for
// a bitmap that is not 8 bits per pixel, has no area, or any coder failure.
QXTOOLS_API Handle BitmapToJPEG(const BitmapDescription* bitmap);

// ---- GIF ---------------------------------------------------------------------------
// The GIF data as a new PICT handle of the logical screen's size: the
// background colour painted, then every image of the file in order as an
// 8-bit pixel map at its place (an animation's frames on top of each other,
// the last on top; transparency and delays ignored). Null for a signature
// other than "GIF", truncated data, an unknown block, a minimum code size
// outside 2..8, undefined LZW codes, a picture beyond kMaxPictureBytes or
// the largest handle, or memory.
QXTOOLS_API Handle GIFtoPICT(Handle gif);
// (0, 0, screen width, screen height) when the data begins with "GIF" and
// holds the screen descriptor's size fields; else all zeros.
QXTOOLS_API void GIFRect(Handle gif, Rect* out);
