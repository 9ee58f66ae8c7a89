// The system's icons, drawn here at 32 and 16 pixels in the 16 standard
// colours: the application's plain window, a red circle with a white X
// (hand, error), a yellow triangle with "!" (exclamation, warning) and a
// white speech balloon with a blue "?" (question) or "i" (asterisk,
// information). Each shape has a black outline and a grey shadow; the rest
// of the square is transparent.
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>

#include "user/icon_images.h"

namespace plat::user {
namespace {

// Indices of the standard 16-colour table below.
enum Colour : uint8_t {
    kBlack = 0,
    kNavy = 4,
    kGrey = 8,
    kRed = 9,
    kYellow = 11,
    kBlue = 12,
    kWhite = 15,
    kClear = 0xFF,  // transparent: AND bit set
};
// RGB of the 16 colours, in table order.
constexpr uint32_t kTable[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A square of colour indices, row 0 at the top.
struct Canvas {
    int size;
    std::vector<uint8_t> px;
    explicit Canvas(int s) : size(s), px(static_cast<size_t>(s * s), kClear) {}
    uint8_t& at(int x, int y) { return px[static_cast<size_t>(y * size + x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
};

// Which pixels a shape covers, tested at pixel centres in units of the
// icon's side (0..1).
using Shape = bool (*)(double x, double y);

bool InCircle(double x, double y) {
    return std::hypot(x - 0.47, y - 0.47) <= 0.43;
}
bool InTriangle(double x, double y) {
    const double top = 0.05, bottom = 0.9;
    return y >= top && y <= bottom &&
           std::fabs(x - 0.48) <= (y - top) * 0.52 / (bottom - top) + 0.02;
}
// Which side of the line a-b the point lies on.
double Side(double x, double y, double ax, double ay, double bx, double by) {
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}
bool InBalloon(double x, double y) {
    const double ex = (x - 0.48) / 0.46, ey = (y - 0.4) / 0.36;
    if (ex * ex + ey * ey <= 1) return true;
    // The tail: a triangle down to the left from under the balloon.
    const double s1 = Side(x, y, 0.2, 0.6, 0.46, 0.7), s2 = Side(x, y, 0.46, 0.7, 0.1, 0.95),
                 s3 = Side(x, y, 0.1, 0.95, 0.2, 0.6);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}
bool InWindow(double x, double y) {
    return x >= 0.03 && x <= 0.9 && y >= 0.1 && y <= 0.85;
}

// Paints the shape's shadow (offset down and right), its fill and its
// outline (covered pixels beside an uncovered one).
void Paint(Canvas& c, Shape shape, uint8_t fill) {
    const int n = c.size, shift = n / 16;
    auto covers = [&](int x, int y) {
        return c.inside(x, y) && shape((x + 0.5) / n, (y + 0.5) / n);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (covers(x - shift, y - shift)) c.at(x, y) = kGrey;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!covers(x, y)) continue;
            const bool edge =
                !covers(x - 1, y) || !covers(x + 1, y) || !covers(x, y - 1) || !covers(x, y + 1);
            c.at(x, y) = edge ? uint8_t{kBlack} : fill;
        }
}

constexpr const char* kQuestion32[] = {
    "..######..", ".########.", "###....###", "###....###", ".......###", "......###.",
    ".....###..", "....###...", "....###...", "..........", "....###...", "....###...",
};
constexpr const char* kQuestion16[] = {
    ".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#..",
};
constexpr const char* kInfo32[] = {
    "..###.", "..###.", "......", "####..", ".###..", ".###..",
    ".###..", ".###..", ".###..", ".###..", "######",
};
constexpr const char* kInfo16[] = {
    ".#.", "...", "##.", ".#.", ".#.", ".#.", "###",
};
constexpr const char* kBang32[] = {
    ".##.", "####", "####", "####", "####", "####", ".##.",
    ".##.", ".##.", "....", "....", ".##.", "####", ".##.",
};
constexpr const char* kBang16[] = {
    "##", "##", "##", "##", "..", "##",
};

void DrawHand(Canvas& c) {
    Paint(c, InCircle, kRed);
    // The X: two strokes through the circle's centre.
    const int n = c.size;
    const double centre = 0.47 * n, reach = 0.2 * n, half = n / 32.0 + 0.6;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            if (std::fabs(dx) <= reach && std::fabs(dy) <= reach &&
                (std::fabs(dx - dy) <= half || std::fabs(dx + dy) <= half))
                c.at(x, y) = kWhite;
        }
}

// A glyph of '#' pixels and the pixel it is centred on.
struct Glyph {
    const char* const* rows;
    int count, cx, cy;
};
template <size_t Rows>
constexpr Glyph GlyphOf(const char* const (&rows)[Rows], int cx, int cy) {
    return Glyph{rows, static_cast<int>(Rows), cx, cy};
}

// A shape with a glyph on it, at 32 and at 16 pixels.
struct Sign {
    Shape shape;
    uint8_t fill;
    Glyph large, small;
    uint8_t ink;
};
constexpr Sign kExclamation{InTriangle, kYellow, GlyphOf(kBang32, 16, 18), GlyphOf(kBang16, 8, 10),
                            kBlack};
constexpr Sign kQuestion{InBalloon, kWhite, GlyphOf(kQuestion32, 16, 13),
                         GlyphOf(kQuestion16, 8, 7), kBlue};
constexpr Sign kInformation{InBalloon, kWhite, GlyphOf(kInfo32, 15, 13), GlyphOf(kInfo16, 8, 7),
                            kBlue};

void DrawSign(Canvas& c, const Sign& sign) {
    Paint(c, sign.shape, sign.fill);
    const Glyph& g = c.size == 32 ? sign.large : sign.small;
    const int w = static_cast<int>(std::strlen(g.rows[0]));
    for (int y = 0; y < g.count; ++y)
        for (int x = 0; x < w; ++x)
            if (g.rows[y][x] == '#') c.at(g.cx - w / 2 + x, g.cy - g.count / 2 + y) = sign.ink;
}

void DrawApplication(Canvas& c) {
    Paint(c, InWindow, kWhite);
    // The title bar: the rows under the top edge, inside the outline.
    const int n = c.size;
    int top = 0;
    while (c.at(n / 2, top) != kBlack) ++top;
    for (int y = top + 1; y <= top + n / 8; ++y)
        for (int x = 0; x < n; ++x)
            if (c.at(x, y) == kWhite) c.at(x, y) = kNavy;
}

// A 4-bit DIB of the canvas: header, table, XOR rows, AND rows (bottom-up).
std::vector<uint8_t> Dib(const Canvas& c) {
    const int n = c.size;
    const size_t xorStride = static_cast<size_t>((n * 4 + 31) / 32 * 4);
    const size_t andStride = static_cast<size_t>((n + 31) / 32 * 4);
    std::vector<uint8_t> out(40 + 64 + (xorStride + andStride) * static_cast<size_t>(n));
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(n));
    put32(8, static_cast<uint32_t>(2 * n));
    out[12] = 1;  // planes
    out[14] = 4;  // bits a pixel
    for (size_t i = 0; i < std::size(kTable); ++i) {
        out[40 + 4 * i] = static_cast<uint8_t>(kTable[i]);
        out[40 + 4 * i + 1] = static_cast<uint8_t>(kTable[i] >> 8);
        out[40 + 4 * i + 2] = static_cast<uint8_t>(kTable[i] >> 16);
    }
    uint8_t* xorBits = out.data() + 40 + 64;
    uint8_t* andBits = xorBits + xorStride * static_cast<size_t>(n);
    for (int y = 0; y < n; ++y) {
        const size_t row = static_cast<size_t>(n - 1 - y);
        for (int x = 0; x < n; ++x) {
            const uint8_t v = c.px[static_cast<size_t>(y * n + x)];
            const auto bx = static_cast<size_t>(x);
            if (v == kClear)
                andBits[row * andStride + bx / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            else
                xorBits[row * xorStride + bx / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
        }
    }
    return out;
}

std::vector<uint8_t> IconFile(const std::function<void(Canvas&)>& draw) {
    std::vector<uint8_t> images[2];
    const int sizes[2] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        Canvas c(sizes[i]);
        draw(c);
        images[i] = Dib(c);
    }
    std::vector<uint8_t> out(6 + 16 * 2);
    out[2] = 1;  // icons
    out[4] = 2;  // images
    for (size_t i = 0; i < 2; ++i) {
        uint8_t* e = out.data() + 6 + 16 * i;
        const size_t offset = out.size(), length = images[i].size();
        e[0] = e[1] = static_cast<uint8_t>(sizes[i]);
        e[2] = 16;  // colours
        e[4] = 1;   // planes
        e[6] = 4;   // bits a pixel
        for (int k = 0; k < 4; ++k) {
            e[8 + k] = static_cast<uint8_t>(length >> (8 * k));
            e[12 + k] = static_cast<uint8_t>(offset >> (8 * k));
        }
        out.insert(out.end(), images[i].begin(), images[i].end());
    }
    return out;
}

}  // namespace

const std::vector<uint8_t>* SystemIconFile(WORD id) {
    // Application, hand, question, exclamation, asterisk, and the window
    // logo (drawn as the application's).
    static const std::map<WORD, std::vector<uint8_t>> files = {
        {32512, IconFile(DrawApplication)},
        {32513, IconFile(DrawHand)},
        {32514, IconFile([](Canvas& c) { DrawSign(c, kQuestion); })},
        {32515, IconFile([](Canvas& c) { DrawSign(c, kExclamation); })},
        {32516, IconFile([](Canvas& c) { DrawSign(c, kInformation); })},
        {32517, IconFile(DrawApplication)},
    };
    auto it = files.find(id);
    return it == files.end() ? nullptr : &it->second;
}

}  // namespace plat::user
