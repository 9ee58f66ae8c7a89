// Placing a picture in a frame by the picture format, and drawing a PICT
// through the movie platform.
#include "app/layout/picture_placement.h"

#include <cstring>

#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "toolbox/movies.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"
#include "win/memory.h"

namespace {

constexpr OSErr kNoMemory = -108;

// Widened before subtracting, because a 16-bit rectangle can span up to 65535.
int32_t Width(const Rect& r) {
    return int32_t(r.right) - r.left;
}
int32_t Height(const Rect& r) {
    return int32_t(r.bottom) - r.top;
}

// The offset that aligns a span [from, to) of length inside the
// destination's [low, high): to the low side, the high side or centred.
int32_t AlignOffset(bool low, bool high, int32_t from, int32_t to, int32_t dLow, int32_t dHigh) {
    // The low side wins if both flags are set. Zero is right for it because PlacePicture starts
    // the rectangle at the destination's top left corner.
    if (low) return 0;
    if (high) return dHigh - to;
    // Centre minus half the length: a span of 0 to 40 in 0 to 100 moves by 50 - 20 = 30.
    return (dLow + (dHigh - dLow) / 2) - ((to - from) / 2) - from;
}

}  // namespace

Rect PlacePicture(const Rect& picture, const Rect& d, uint16_t format) {
    const int32_t pw = Width(picture), ph = Height(picture), dw = Width(d), dh = Height(d);
    // One side that is too long is enough to ask for the reduce flag; a picture that fits in both
    // directions asks for the enlarge flag.
    const bool tooBig = pw > dw || ph > dh;
    const bool scale = tooBig ? (format & kPictureReduce) : (format & kPictureEnlarge);
    if (scale && !(format & kPictureProportional)) return d;
    Rect r = d;
    if (scale) {
        if (pw == 0 || ph == 0 || dw == 0 || dh == 0) return d;
        // The side with the larger ratio fills the frame and the other follows: 200 by 100 in a
        // 100 by 100 frame has ratios 2 and 1, so the height becomes 50 and centring moves it down
        // by 25.
        const double rx = double(pw) / dw, ry = double(ph) / dh;
        if (rx > ry)
            r.bottom = int16_t(d.top + int32_t(ph / rx));
        else
            r.right = int16_t(d.left + int32_t(pw / ry));
    } else {
        // The picture keeps its size even when larger than the frame: centred, 200 in 100 moves by
        // -50 and stands out equally on both sides.
        r.right = int16_t(d.left + pw);
        r.bottom = int16_t(d.top + ph);
    }
    const int32_t dx = AlignOffset(format & kPictureAlignLeft, format & kPictureAlignRight, r.left,
                                   r.right, d.left, d.right);
    const int32_t dy = AlignOffset(format & kPictureAlignTop, format & kPictureAlignBottom, r.top,
                                   r.bottom, d.top, d.bottom);
    OffsetRect(&r, int16_t(dx), int16_t(dy));
    return r;
}

void LPtoDPRect(HDC dc, Rect* rect) {
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    LPtoDP(dc, corners, 2);
    *rect = Rect{int16_t(corners[0].x), int16_t(corners[0].y), int16_t(corners[1].x),
                 int16_t(corners[1].y)};
}

OSErr DrawPictureThroughQuickTime(Handle pict, const Rect& rect) {
    const size_t size = pict ? size_t(GetHandleSize(pict)) : 0;
    // A null or empty picture gets no block and ends with the same error as a failed allocation.
    HGLOBAL block = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (!block) return kNoMemory;
    std::memcpy(GlobalLock(block), *pict, size);
    GlobalUnlock(block);
    GrafPtr port = nullptr;
    GetPort(&port);
    HDC dc = port ? port->dc : nullptr;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn copies into an existing region, hence the empty one made before. It returns 1
    // only when the context has a clip region, and just then the clip is removed.
    if (dc && GetClipRgn(dc, clip) == 1) SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    const OSErr result = XQTDrawPicture(dc, reinterpret_cast<QTPicture>(block), &rect, nullptr);
    GlobalFree(block);
    return result;
}
