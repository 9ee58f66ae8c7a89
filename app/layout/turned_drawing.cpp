// Turned shapes as polygons of the unturned outline, turned pictures as
// the unturned drawing's pixels sampled back through the turn.
#include "app/layout/turned_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "app/layout/bitmap_masks.h"
#include "app/layout/object_drawing.h"
#include "app/layout/object_geometry.h"
#include "app/support/drawing_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/ports.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"
#include "win/memory.h"

namespace {

// Points of an oval's outline, and of each quarter of a rounded corner.
constexpr int kOvalPoints = 72, kCornerSteps = 8;
// A picture is turned in two buffers of its frame's size at most this many
// pixels each (a 2,048-pixel square); a larger one is drawn unturned.
constexpr int64_t kMostTurnedPixels = int64_t(2048) * 2048;
// What the pictures' buffers start as: a colour no decoder is expected to
// give exactly, which the final blit leaves transparent (0x00BBGGRR).
constexpr COLORREF kUndrawn = 0x00FD01FE;
constexpr uint32_t kUndrawnPixel = 0x00FE01FD;  // the same as 0x00RRGGBB

double Radians(int16_t angle) {
    return angle * std::numbers::pi / 1800.0;
}

int32_t Round32(double v) {
    return int32_t(std::clamp(std::lround(v), long(INT32_MIN), long(INT32_MAX)));
}

// The unturned outline of the shape in the laid frame, closed (the last
// point repeats the first) except for a line.
std::vector<TurnedPoint> Outline(TurnedShape shape, const Rect& laid, int16_t corner) {
    const double l = laid.left, t = laid.top, r = laid.right, b = laid.bottom;
    std::vector<TurnedPoint> points;
    switch (shape) {
        case TurnedShape::kLine:
            points = {{l, t}, {r, b}};
            break;
        case TurnedShape::kRect:
            points = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
            break;
        case TurnedShape::kOval: {
            const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
            for (int i = 0; i <= kOvalPoints; ++i) {
                const double a = 2 * std::numbers::pi * i / kOvalPoints;
                points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
            }
            break;
        }
        case TurnedShape::kRoundRect: {
            const double radius = std::min({corner / 2.0, (r - l) / 2, (b - t) / 2});
            // Each corner's centre and the angle its quarter starts at.
            const TurnedPoint centres[] = {{r - radius, t + radius},
                                           {r - radius, b - radius},
                                           {l + radius, b - radius},
                                           {l + radius, t + radius}};
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i <= kCornerSteps; ++i) {
                    const double a = std::numbers::pi / 2 * (c - 1 + double(i) / kCornerSteps);
                    points.push_back(
                        {centres[c].h + radius * std::cos(a), centres[c].v + radius * std::sin(a)});
                }
            points.push_back(points.front());
            break;
        }
    }
    return points;
}

// The outline turned about the frame's centre, as a polygon record
// (toolbox/ports.h) moved by (dh, dv); the caller frees the block.
HGLOBAL TurnedPolygon(const std::vector<TurnedPoint>& outline, const Rect& frame, int16_t angle,
                      double dh, double dv) {
    const size_t bytes = kPolygonHeaderBytes + outline.size() * kPolygonPointBytes;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    const auto put = [](uint8_t* at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) at[i] = uint8_t(v >> (8 * i));
    };
    put(p, uint32_t(bytes), 2);
    uint8_t* at = p + kPolygonHeaderBytes;
    for (const TurnedPoint& point : outline) {
        const TurnedPoint turned = TurnAboutCentre(frame, angle, point.h, point.v);
        put(at, uint32_t(Round32(turned.h + dh)), 4);
        put(at + 4, uint32_t(Round32(turned.v + dv)), 4);
        at += kPolygonPointBytes;
    }
    GlobalUnlock(block);
    return block;
}

// The port clipped to the frame for the object's drawing, as it was after.
class FrameClip {
  public:
    explicit FrameClip(const Rect& frame) : saved_(CreateRectRgn(0, 0, 0, 0)) {
        GetClip(saved_);
        ClipRect(&frame);
    }
    ~FrameClip() {
        SetClip(saved_);
        DeleteObject(saved_);
    }
    FrameClip(const FrameClip&) = delete;
    FrameClip& operator=(const FrameClip&) = delete;

  private:
    HRGN saved_;
};

// A 32-bit top-down bitmap whose pixels lie in memory, all undrawn at first.
class PixelBuffer {
  public:
    PixelBuffer(int32_t width, int32_t height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<uint32_t*>(bits);
        if (pixels_) std::fill_n(pixels_, size_t(width) * size_t(height), kUndrawnPixel);
    }
    ~PixelBuffer() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    bool ok() const { return pixels_ != nullptr; }
    HBITMAP bitmap() const { return bitmap_; }
    uint32_t& at(int32_t x, int32_t y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

  private:
    int32_t width_, height_;
    HBITMAP bitmap_ = nullptr;
    uint32_t* pixels_ = nullptr;
};

// A port on the buffer, current while it lives.
class BufferPort {
  public:
    BufferPort(const PixelBuffer& buffer, int16_t width, int16_t height)
        : dc_(CreateCompatibleDC(CurrentPort ? CurrentPort->dc : nullptr)) {
        old_ = SelectObject(dc_, buffer.bitmap());
        port_.dc = dc_;
        port_.portRect = Rect{0, 0, width, height};
        CurrentPort = ML_OpenPort(&port_);
    }
    ~BufferPort() {
        ClosePort(&port_);
        CurrentPort = saved_;
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    BufferPort(const BufferPort&) = delete;
    BufferPort& operator=(const BufferPort&) = delete;

  private:
    GrafPtr saved_ = CurrentPort;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
    GrafPort port_{};
};

}  // namespace

TurnedPoint TurnAboutCentre(const Rect& frame, int16_t angle, double h, double v) {
    const double turn = Radians(angle), cosine = std::cos(turn), sine = std::sin(turn);
    const double cx = (frame.left + frame.right) / 2.0, cy = (frame.top + frame.bottom) / 2.0;
    const double dx = h - cx, dy = v - cy;
    return {cx + dx * cosine + dy * sine, cy + dy * cosine - dx * sine};
}

void PaintTurnedShape(TurnedShape shape, const Rect& frame, int16_t angle, int16_t corner) {
    if (shape == TurnedShape::kLine || !CurrentPort) return;
    const FrameClip clip(frame);
    HGLOBAL polygon =
        TurnedPolygon(Outline(shape, UnturnedFrame(frame, angle), corner), frame, angle, 0, 0);
    if (!polygon) return;
    ML_PaintPoly(CurrentPort, polygon);
    GlobalFree(polygon);
}

void FrameTurnedShape(TurnedShape shape, const Rect& frame, int16_t angle, int16_t corner,
                      int16_t penWidth) {
    if (!CurrentPort) return;
    const FrameClip clip(frame);
    // The pen hangs below and right of each point: moved back by half its
    // width, it runs along the outline.
    const double half = -std::max<int16_t>(1, penWidth) / 2.0;
    const std::vector<TurnedPoint> outline = Outline(shape, UnturnedFrame(frame, angle), corner);
    HGLOBAL polygon = TurnedPolygon(outline, frame, angle, half, half);
    if (!polygon) return;
    ML_FramePoly(CurrentPort, polygon);
    GlobalFree(polygon);
}

void DrawTurnedContainerValue(const FlavorList& value, const Rect& frame, uint32_t passFlags,
                              int16_t angle) {
    const Rect drawn = SaneRect(frame);
    const Rect laid = UnturnedFrame(drawn, angle);
    const int32_t width = laid.right - laid.left, height = laid.bottom - laid.top;
    const int32_t frameWidth = drawn.right - drawn.left, frameHeight = drawn.bottom - drawn.top;
    if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0) return;
    if (angle == 0 || !CurrentPort || int64_t(width) * height > kMostTurnedPixels ||
        int64_t(frameWidth) * frameHeight > kMostTurnedPixels) {
        DrawContainerValue(value, drawn, passFlags);
        return;
    }
    PixelBuffer unturned(width, height), turned(frameWidth, frameHeight);
    if (!unturned.ok() || !turned.ok()) {
        DrawContainerValue(value, drawn, passFlags);
        return;
    }
    {
        const BufferPort port(unturned, int16_t(width), int16_t(height));
        DrawContainerValue(value, Rect{0, 0, int16_t(width), int16_t(height)}, passFlags);
    }
    // Each pixel of the frame takes the unturned pixel its centre turns
    // back to (the inverse of TurnAboutCentre).
    const double turn = Radians(angle), cosine = std::cos(turn), sine = std::sin(turn);
    const double cx = (drawn.left + drawn.right) / 2.0, cy = (drawn.top + drawn.bottom) / 2.0;
    for (int32_t y = 0; y < frameHeight; ++y)
        for (int32_t x = 0; x < frameWidth; ++x) {
            const double dx = drawn.left + x + 0.5 - cx, dy = drawn.top + y + 0.5 - cy;
            const auto ux = int32_t(std::floor(cx + dx * cosine - dy * sine - laid.left));
            const auto uy = int32_t(std::floor(cy + dy * cosine + dx * sine - laid.top));
            if (ux >= 0 && ux < width && uy >= 0 && uy < height)
                turned.at(x, y) = unturned.at(ux, uy);
        }
    DrawBitmapMasked(turned.bitmap(), &drawn, 0, kUndrawn);
}
