// What drawing calls share about a device context (internal to the platform
// layer): its surface, its clip and its mapping.
#pragma once

#include <optional>

#include "gdi/gdi_objects.h"

namespace plat::gdi {

// The surface a DC draws on: its selected bitmap (memory DCs) or the screen.
struct Target {
    Bitmap* bitmap = nullptr;  // nullptr: the screen or a window
    int width = 0, height = 0;
    // A window DC's pixels: a view of its top-level window's surface with
    // the DC's origin at row 0, column 0 (rows and columns outside the
    // window are never inside its clip).
    std::optional<Surface> view;

    // Rows [top, bottom) readable and writable; Store writes a DIB
    // section's rows back to its bits after a change.
    Surface Open(int top, int bottom) const;
    void Store(int top, int bottom) const;
    // The nearest colour the surface holds: a section's or monochrome
    // bitmap's own colours, else the display's.
    uint32_t Snap(uint32_t pixel) const;
};
Target TargetOf(const Dc& dc);
// The target without a window DC's view (no call to the window layer):
// enough to snap colours to what it holds.
Target TargetFormatOf(const Dc& dc);
// The target and the effective clip (EffectiveClip) from one look at a
// window DC's window.
Target TargetAndClip(const Dc& dc, Region& clip);
// The regions the effective clip is the intersection of: what the device
// shows (a window's visible region; the whole target when null), the DC's
// device clip and its application clip (null when not set). Valid until the
// DC changes or the window layer is asked for another view.
struct ClipParts {
    const Region* parts[3] = {};
};
Target TargetAndClipParts(const Dc& dc, ClipParts& clip);

// A new DC in the object table with the default objects selected (a memory
// DC holds the 1 x 1 monochrome bitmap).
Dc* NewDc(bool memory, HDC& handle);

// What the window layer tells about a window DC when it draws: its pixels
// and its visible region in the DC's device units. nullptr when the window
// is gone (the DC then draws nothing). Asked with the drawing lock held; the
// view is the window layer's and holds until it is asked again.
struct WindowView {
    Surface pixels;
    int width = 0, height = 0;
    Region visible;
};
using WindowViewSource = const WindowView* (*)(HWND window, DWORD dcxFlags);
void SetWindowViewSource(WindowViewSource source);
// A new display DC: on the screen (window NULL) or on a window.
HDC NewDisplayDc(HWND window, DWORD dcxFlags);

// The device clip (a window's visible region, or the whole surface)
// intersected with the application clip, in device units.
Region EffectiveClip(const Dc& dc);
bool InClip(const Dc& dc, int32_t x, int32_t y);

// Logical to device units and back, rounded to nearest (halves away from
// 0); false when a result does not fit in 32 bits.
bool ToDevice(const DcState& s, int64_t x, int64_t y, POINT& out);
bool ToLogical(const DcState& s, int64_t x, int64_t y, POINT& out);
// A logical rectangle as device units, corners ordered.
bool RectToDevice(const DcState& s, int left, int top, int right, int bottom, Box& out);

// Runs f on the DC's state under the drawing lock; `failed` when the handle
// is no DC (ERROR_INVALID_HANDLE set).
template <class R, class F>
R WithState(HDC hdc, R failed, F f) {
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    return dc ? f(dc->state) : failed;
}

// Hands out a point of the state (when asked) and sets it to what `next`
// makes of it.
template <class F>
BOOL UpdatePoint(HDC hdc, POINT DcState::*field, LPPOINT old, F next) {
    return WithState(hdc, FALSE, [&](DcState& s) {
        if (old) *old = s.*field;
        s.*field = next(s.*field);
        return TRUE;
    });
}

// Sets a field of the state, returning its old value; `failed` when the
// handle is no DC.
template <class T>
T Exchange(HDC hdc, T DcState::*field, T value, T failed) {
    return WithState(hdc, failed, [&](DcState& s) {
        const T old = s.*field;
        s.*field = value;
        return old;
    });
}

template <class T>
T Read(HDC hdc, T DcState::*field, T failed) {
    return WithState(hdc, failed, [&](DcState& s) { return s.*field; });
}

}  // namespace plat::gdi

namespace plat::gdi {

// Moves the pixels of `scroll` (device units) by (dx, dy): what lands within
// `limit` and the DC's clip is written, read only from the part of `scroll`
// inside the clip (so never outside the surface). Returns what the move
// left uncovered there: the area less what received pixels.
Region ScrollPixels(const Dc& dc, int dx, int dy, const Box& scroll, const Box& limit);
// Moves pixels by (dx, dy) into `landed`; it and its sources lie inside s.
void MovePixels(const Surface& s, const Region& landed, int dx, int dy);

}  // namespace plat::gdi
