// Regions of PICT data: the clip region opcode and the shape regions, both
// decoded from a bounding box and lines of inversion points. Inversion
// points come from outside: they are clamped into the bounding box, lines
// must come in rising y, and a region stops being decoded when it holds
// more spans than any picture needs (the rest of its data is skipped).
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/pict_player.h"
#include "graphics/port_state.h"
#include "graphics/rect_ops.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

constexpr int16_t kRegionEnd = 0x7FFF;
constexpr size_t kMaxSpans = 16384;

// One band of a decoded region: from y to bottom, the spans [x0, x1).
struct Band {
    int16_t top, bottom;
    std::vector<int16_t> spans;  // pairs
};

struct DecodedRegion {
    std::vector<Band> bands;
    int16_t firstY = 0, lastY = 0;
};

// The inversion points, band by band, with the marks of one line kept as
// sorted column positions (a byte array one wider than the box in
// meaning). Reads at most `bytes` bytes and skips what is left of them.
DecodedRegion Decode(PictPlayer& p, const Rect& box, size_t bytes) {
    DecodedRegion out;
    std::vector<int16_t> marks;
    size_t spans = 0;
    bool first = true, done = false;
    int16_t previous = box.top;
    auto word = [&](int16_t* v) {
        if (bytes < 2) return false;
        bytes -= 2;
        *v = PictWord(p);
        return p.reader != PictReader::Ended;
    };
    while (!done) {
        int16_t y = 0;
        if (!word(&y) || y == kRegionEnd) break;
        y = std::clamp(y, box.top, box.bottom);
        if (!first && y <= previous) break;
        if (!first) {
            Band band{previous, y, {}};
            for (size_t i = 0; i + 1 < marks.size(); i += 2) {
                band.spans.push_back(marks[i]);
                band.spans.push_back(marks[i + 1]);
            }
            spans += band.spans.size() / 2;
            if (spans > kMaxSpans) done = true;
            out.bands.push_back(std::move(band));
        } else {
            out.firstY = y;
        }
        for (int16_t x = 0; word(&x) && x != kRegionEnd;) {
            x = std::clamp(x, box.left, box.right);
            auto at = std::lower_bound(marks.begin(), marks.end(), x);
            if (at != marks.end() && *at == x) {
                marks.erase(at);
            } else {
                marks.insert(at, x);
            }
            if (marks.size() > kMaxSpans) done = true;
        }
        first = false;
        previous = out.lastY = y;
    }
    PictSkip(p, bytes);
    return out;
}

RECT Scaled(const PictPlayer& p, int x0, int y0, int x1, int y1) {
    return RECT{PictX(p, x0), PictY(p, y0), PictX(p, x1), PictY(p, y1)};
}

// The union of the spans, scaled.
HRGN SpansRegion(const PictPlayer& p, const DecodedRegion& region) {
    std::vector<RECT> rects;
    for (const Band& band : region.bands)
        for (size_t i = 0; i + 1 < band.spans.size(); i += 2) {
            const RECT r = Scaled(p, band.spans[i], band.top, band.spans[i + 1], band.bottom);
            if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
        }
    std::vector<uint8_t> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()), 0,
                         RECT{}};
    std::memcpy(block.data(), &header, sizeof header);
    if (!rects.empty())
        std::memcpy(block.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()),
                           reinterpret_cast<const RGNDATA*>(block.data()));
}

// The contexts a clip is set on: the drawing context, and a picture
// port's reference context as well.
template <class F>
void OnContexts(GrafPtr port, F&& f) {
    f(port->dc);
    if (port->refDC && port->refDC != port->dc) f(port->refDC);
}

void IntersectBox(GrafPtr port, const RECT& r) {
    OnContexts(port, [&](HDC dc) { IntersectClipRect(dc, r.left, r.top, r.right, r.bottom); });
}

void Exclude(GrafPtr port, int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) return;
    OnContexts(port, [&](HDC dc) { ExcludeClipRect(dc, left, top, right, bottom); });
}

// Everything of the destination inflated by 10 pixels that the region does
// not cover is excluded from the clip: above the first line, the gaps of
// each band, below the last line.
void ExcludeUncovered(const PictPlayer& p, const DecodedRegion& region) {
    const Rect& d = p.work->destination;
    const int left = std::min(d.left, d.right) - 10, right = std::max(d.left, d.right) + 10;
    const int top = std::min(d.top, d.bottom) - 10, bottom = std::max(d.top, d.bottom) + 10;
    GrafPtr port = p.port;
    Exclude(port, left, top, right, PictY(p, region.firstY));
    for (const Band& band : region.bands) {
        const int y0 = PictY(p, band.top), y1 = PictY(p, band.bottom);
        int x = left;
        for (size_t i = 0; i + 1 < band.spans.size(); i += 2) {
            Exclude(port, x, y0, PictX(p, band.spans[i]), y1);
            x = PictX(p, band.spans[i + 1]);
        }
        Exclude(port, x, y0, right, y1);
    }
    Exclude(port, left, PictY(p, region.lastY), right, bottom);
}

RECT ToRECT(const Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

bool WellFormed(const Rect& r) {
    return r.left <= r.right && r.top <= r.bottom;
}

}  // namespace

void PictClipRegion(PictPlayer& p) {
    GrafPtr port = p.port;
    const auto size = static_cast<uint16_t>(PictWord(p));
    const Rect box = PictRect(p);
    const size_t rest = size > 10 ? size - 10u : 0u;
    const RECT scaled = ToRECT(PictScaled(p, box));
    const RECT clipBox = ToRECT(p.work->clipBox);
    RECT within{};
    const bool meets = SectRect32(scaled, clipBox, &within);
    const bool sharedState = port->portKind == kPicturePort || port->portKind == kPrinterPort;
    if (sharedState) {
        ResetPortState(port);
        IntersectBox(port, within);
    }
    const bool empty = box.left == box.right && box.top == box.bottom;
    if ((size <= 10 && empty) || !meets || !WellFormed(box) || p.reader == PictReader::Ended) {
        PictSkip(p, rest);
        p.work->suppressed = 1;
        return;
    }
    if (!sharedState) ResetPortState(port);
    if (rest == 0) {
        IntersectBox(port, scaled);
    } else {
        const DecodedRegion region = Decode(p, box, rest);
        ExcludeUncovered(p, region);
        IntersectBox(port, within);
    }
    p.work->suppressed = 0;
    ML_MoveTo(port, PointH(port->pnLoc), PointV(port->pnLoc));
}

HRGN PictShapeRegion(PictPlayer& p) {
    const auto size = static_cast<uint16_t>(PictWord(p));
    const Rect box = PictRect(p);
    const size_t rest = size > 10 ? size - 10u : 0u;
    const bool empty = box.left == box.right && box.top == box.bottom;
    if ((size <= 10 && empty) || !WellFormed(box) || p.reader == PictReader::Ended) {
        PictSkip(p, rest);
        return nullptr;
    }
    const RECT scaled = ToRECT(PictScaled(p, box));
    if (rest == 0) return CreateRectRgnIndirect(&scaled);
    const DecodedRegion decoded = Decode(p, box, rest);
    if (p.reader == PictReader::Ended) return nullptr;
    HRGN region = SpansRegion(p, decoded);
    if (!region) return nullptr;
    HRGN bounds = CreateRectRgnIndirect(&scaled);
    CombineRgn(region, region, bounds, RGN_AND);
    DeleteObject(bounds);
    return region;
}

}  // namespace graphics
