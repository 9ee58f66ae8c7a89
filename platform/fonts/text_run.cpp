// Advances of a text and the writing of glyphs and boxes onto a surface.
#include "fonts/text_run.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace plat::fonts {

// Each advance is rounded to a whole pixel on its own, so a caller's running sum of the result
// matches where the glyphs land.
std::vector<int> Advances(RealFont& font, const gdi::DcState& s, std::string_view text,
                          const INT* dx) {
    std::vector<int> out(text.size());
    const double sx = ScaleX(s);
    if (dx) {
        for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<int>(std::lround(dx[i] * sx));
        return out;
    }
    // Rounded once here, so every gap between characters gets the same whole number of pixels.
    const int extra = static_cast<int>(std::lround(s.charExtra * sx));
    const int justify = static_cast<int>(std::lround(s.justifyExtra * sx));
    const int breaks = s.justifyCount;
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const BYTE c = static_cast<BYTE>(text[i]);
        out[i] = font.Advance(c) + (i + 1 < text.size() ? extra : 0);
        // Break characters past the DC's count get no extra. With justify 7 and breaks 3, the
        // first three breaks get 3, 2 and 2 pixels.
        if (breaks > 0 && justify && c == font.tm.tmBreakChar && seen < breaks) {
            out[i] += justify / breaks + (seen < justify % breaks ? 1 : 0);
            ++seen;
        }
    }
    return out;
}

// Halves round away from zero: at 2 pixels per unit, 5 pixels become 3 units.
int LogicalX(const gdi::DcState& s, long device) {
    return static_cast<int>(std::lround(static_cast<double>(device) / ScaleX(s)));
}

int LogicalY(const gdi::DcState& s, long device) {
    return static_cast<int>(std::lround(static_cast<double>(device) / ScaleY(s)));
}

// TargetAndClip fills clip_ while target_ is being initialised. With an empty clip nothing is
// opened, and the other methods go by surface_.pixels.
TextPainter::TextPainter(const gdi::Dc& dc) : target_(gdi::TargetAndClip(dc, clip_)) {
    if (clip_.Empty()) return;
    const gdi::Box b = clip_.Bounds();
    top_ = b.top;
    bottom_ = b.bottom;
    surface_ = target_.Open(top_, bottom_);
}

// Stores the same rows the constructor opened.
TextPainter::~TextPainter() {
    if (surface_.pixels) target_.Store(top_, bottom_);
}

// When the clip and the limit do not meet, the edges come out crossed rather than zeroed.
gdi::Box TextPainter::Visible() const {
    if (!surface_.pixels) return {};
    const gdi::Box b = clip_.Bounds();
    return gdi::Box{std::max(b.left, limit_.left), std::max(b.top, limit_.top),
                    std::min(b.right, limit_.right), std::min(b.bottom, limit_.bottom)};
}

// Calls `put` for the non-zero mask bytes inside the clip rectangle, the glyph's box and the limit
// together.
template <class Put>
void TextPainter::Each(int x, int y, int width, int height, const uint8_t* mask, Put put) {
    if (!surface_.pixels) return;
    for (const gdi::Box& r : clip_.Rects()) {
        if (r.top >= y + height) break;  // rectangles are banded top-down
        const int l = std::max({r.left, x, limit_.left}), t = std::max({r.top, y, limit_.top});
        const int rr = std::min({r.right, x + width, limit_.right});
        const int bb = std::min({r.bottom, y + height, limit_.bottom});
        for (int yy = t; yy < bb; ++yy) {
            // Offset by -x so that surface columns index the mask directly: with x 10, y 5 and
            // width 8, row 7 gives mask + 6, and m[10] is mask[16], the start of mask row 2.
            const uint8_t* m = mask + static_cast<ptrdiff_t>(yy - y) * width - x;
            uint32_t* row = surface_.Row(yy);
            for (int xx = l; xx < rr; ++xx)
                if (m[xx]) put(row[xx], m[xx]);
        }
    }
}

void TextPainter::Mask(int x, int y, int width, int height, const uint8_t* mask, uint32_t pixel) {
    Each(x, y, width, height, mask, [pixel](uint32_t& to, uint8_t) { to = pixel; });
}

void TextPainter::Blend(int x, int y, int width, int height, const uint8_t* coverage,
                        uint32_t pixel) {
    Each(x, y, width, height, coverage, [pixel](uint32_t& to, uint8_t a) {
        uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            const uint32_t s = pixel >> shift & 0xFF, d = to >> shift & 0xFF;
            // Adding 127 rounds to nearest: s 200 over d 100 at coverage 64 gives 32027 / 255 =
            // 125. Coverage 255 yields exactly s.
            out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
        }
        to = out;
    });
}

}  // namespace plat::fonts
