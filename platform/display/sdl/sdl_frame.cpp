#include "sdl_frame.h"

#include <algorithm>
#include <cstring>

namespace qxsdl {
namespace {

// A rectangle of screen pixels, clipped to the frame.
struct Box {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

Box Clipped(const RECT& r, const Frame& f) {
    return Box{std::max(0, static_cast<int>(r.left)), std::max(0, static_cast<int>(r.top)),
               std::min(f.width, static_cast<int>(r.right)),
               std::min(f.height, static_cast<int>(r.bottom))};
}

// The box's window pixels, clipped to the surface (which may be smaller than
// the scaled frame for a moment while the window changes size).
SDL_Rect WindowArea(const Box& b, int scale, const SDL_Surface* s) {
    const int left = std::min(b.left * scale, s->w), top = std::min(b.top * scale, s->h);
    const int right = std::min(b.right * scale, s->w), bottom = std::min(b.bottom * scale, s->h);
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Scales the frame's pixels under `area` (window pixels) into the surface,
// nearest neighbour: window pixel (x, y) shows screen pixel (x/scale, y/scale).
// Each window row is made once and copied to the rows that repeat it.
void CopyScaled(const Frame& f, int scale, SDL_Surface* s, const SDL_Rect& area,
                std::vector<uint32_t>& row) {
    row.resize(static_cast<size_t>(area.w));
    // The X server's usual 24-bit visual is the frame's own format; any other
    // goes through SDL's conversion.
    const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888;
    const size_t rowBytes = static_cast<size_t>(area.w) * s->format->BytesPerPixel;
    auto* const base =
        static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(area.x) * s->format->BytesPerPixel;
    const uint8_t* made = nullptr;  // the window row last made, and its screen row
    int madeFrom = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint8_t* line = base + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        if (y / scale == madeFrom) {
            std::memcpy(line, made, rowBytes);
            continue;
        }
        madeFrom = y / scale;
        const uint32_t* from = f.pixels.data() + static_cast<size_t>(madeFrom) * f.width;
        uint32_t* to = direct ? reinterpret_cast<uint32_t*>(line) : row.data();
        // The first window column may fall inside a screen pixel's run.
        int x = 0, source = area.x / scale, run = scale - area.x % scale;
        while (x < area.w) {
            const uint32_t value = from[source++];
            for (const int end = std::min(area.w, x + run); x < end; ++x) to[x] = value;
            run = scale;
        }
        if (!direct)
            SDL_ConvertPixels(area.w, 1, SDL_PIXELFORMAT_RGB888, row.data(), area.w * 4,
                              s->format->format, line, s->pitch);
        made = line;
    }
}

// Copies the boxes into the surface and sends their window areas.
bool Show(SDL_Window* window, int scale, const Frame& frame, const std::vector<Box>& boxes) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return false;
    std::vector<SDL_Rect> areas;
    areas.reserve(boxes.size());
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    std::vector<uint32_t> row;
    for (const Box& b : boxes) {
        const SDL_Rect area = WindowArea(b, scale, s);
        if (area.w <= 0 || area.h <= 0) continue;
        CopyScaled(frame, scale, s, area, row);
        areas.push_back(area);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (areas.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size())) == 0;
}

}  // namespace

void Frame::Resize(int newWidth, int newHeight) {
    std::vector<uint32_t> resized(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
    const int keptWidth = std::min(width, newWidth);
    for (int y = 0; y < std::min(height, newHeight); ++y)
        std::memcpy(resized.data() + static_cast<size_t>(y) * newWidth,
                    pixels.data() + static_cast<size_t>(y) * width,
                    static_cast<size_t>(keptWidth) * sizeof(uint32_t));
    pixels = std::move(resized);
    width = newWidth;
    height = newHeight;
}

bool PresentRects(SDL_Window* window, int scale, Frame& frame, const uint32_t* pixels, int stride,
                  const RECT* rects, int count) {
    std::vector<Box> boxes;
    boxes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Box b = Clipped(rects[i], frame);
        if (b.empty()) continue;
        for (int y = b.top; y < b.bottom; ++y)
            std::memcpy(frame.pixels.data() + static_cast<size_t>(y) * frame.width + b.left,
                        pixels + static_cast<ptrdiff_t>(y) * stride + b.left,
                        static_cast<size_t>(b.right - b.left) * sizeof(uint32_t));
        boxes.push_back(b);
    }
    return Show(window, scale, frame, boxes);
}

bool PresentFrame(SDL_Window* window, int scale, const Frame& frame) {
    return Show(window, scale, frame, {Box{0, 0, frame.width, frame.height}});
}

}  // namespace qxsdl
