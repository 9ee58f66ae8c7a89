// The Toolbox shapes window's drawing: every shape family in every
// operation and pattern, and a scrolled strip.
#include "shape_sampler.h"

#include <cstring>
#include <iterator>

namespace qxdesk {
namespace {

// Draws a grid of small shapes, six families down and eight operations across, then a strip of
// bars that is scrolled once painted. For each cell DrawShapeSampler lays the backdrop, sets the
// pen for the operation and hands the box to Shape, which finds the family's row in kCalls and
// picks the call by operation. Polygon and region calls build their star or L on the spot and free
// it afterwards. The pen lives in the port and is not passed along, so it has to be set before
// Shape runs.
constexpr Pattern kBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kGrey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
constexpr Pattern kDiagonal = {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}};
constexpr Pattern kBricks = {{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}};

// The step between cells. A cell is 4 less, 36 pixels, and holds the 32-pixel shape with 2 to
// spare on each side.
constexpr int kCell = 40;
constexpr int kShapeSize = 32;

// The values index kCalls, so a family added or moved here needs its row at the same place there.
enum class Family { Rect, Oval, RoundRect, Arc, Polygon, Region };
enum class Operation { Frame, GreyFrame, Paint, FillGrey, FillDiagonal, FillBricks, Erase, Invert };

constexpr Family kFamilies[] = {Family::Rect, Family::Oval,    Family::RoundRect,
                                Family::Arc,  Family::Polygon, Family::Region};
constexpr Operation kOperations[] = {
    Operation::Frame,        Operation::GreyFrame,  Operation::Paint, Operation::FillGrey,
    Operation::FillDiagonal, Operation::FillBricks, Operation::Erase, Operation::Invert};

// A polygon record (toolbox/ports.h) of a five-pointed star in the box.
HGLOBAL Star(const Rect& box) {
    // Offsets from the box's top left corner, up to 32 across and 31 down, so the star suits a box
    // of kShapeSize and does not scale. The first point is repeated to close the outline.
    const POINT points[] = {{16, 0}, {26, 31}, {0, 12}, {32, 12}, {6, 31}, {16, 0}};
    const size_t bytes = kPolygonHeaderBytes + kPolygonPointBytes * std::size(points);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    // The record starts with its size in bytes, low byte first; the zeroed allocation leaves the
    // rest of the header 0.
    p[0] = static_cast<uint8_t>(bytes);
    p[1] = static_cast<uint8_t>(bytes >> 8);
    uint8_t* q = p + kPolygonHeaderBytes;
    for (const POINT& point : points) {
        const int32_t xy[2] = {box.left + point.x, box.top + point.y};
        for (int32_t v : xy) {
            // Four bytes per coordinate, low byte first, x before y: 258 goes out as 2, 1, 0, 0.
            for (int i = 0; i < 4; ++i)
                *q++ = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        }
    }
    GlobalUnlock(h);
    return h;
}

// An L of two rectangles in the box.
HRGN Ell(const Rect& box) {
    // The upright and the foot overlap in the corner, which the union takes in once. The caller
    // owns the result and must delete it.
    HRGN region = CreateRectRgn(box.left, box.top, box.left + 14, box.bottom);
    HRGN foot = CreateRectRgn(box.left, box.bottom - 12, box.right, box.bottom);
    CombineRgn(region, region, foot, RGN_OR);
    DeleteObject(foot);
    return region;
}

// What each operation shows against: black behind erasing, black on the
// left half behind inverting.
void Backdrop(GrafPtr port, Operation op, const Rect& cell) {
    if (op == Operation::Erase) ML_FillRect(port, &cell, &kBlack);
    if (op == Operation::Invert) {
        // The black is 20 wide and the shape starts 2 in, so 18 columns of its box are inverted
        // over black and the other 14 over the bare background.
        const Rect left{cell.left, cell.top, static_cast<int16_t>(cell.left + kCell / 2),
                        cell.bottom};
        ML_FillRect(port, &left, &kBlack);
    }
}

// The five calls of each family on a shape in a box; polygons and regions
// make their star and L in the box for each call.
struct FamilyCalls {
    void (*frame)(GrafPtr, const Rect*);
    void (*paint)(GrafPtr, const Rect*);
    void (*erase)(GrafPtr, const Rect*);
    void (*invert)(GrafPtr, const Rect*);
    void (*fill)(GrafPtr, const Rect*, const Pattern*);
};

// A template because the lambdas passed in capture the port and so cannot be function pointers.
// The star is freed on return, so draw must not keep the handle.
template <typename Draw>
void WithStar(const Rect* r, Draw draw) {
    HGLOBAL star = Star(*r);
    draw(star);
    GlobalFree(star);
}
template <typename Draw>
void WithEll(const Rect* r, Draw draw) {
    HRGN ell = Ell(*r);
    draw(ell);
    DeleteObject(ell);
}

// Rows follow the order of Family, calls the order of FamilyCalls. The lambdas in the table itself
// capture nothing, which lets them convert to function pointers. The calls of a row repeat the
// same numbers (12 and 10, or 45 and 240), so its cells show the same shape.
const FamilyCalls kCalls[] = {
    {ML_FrameRect, ML_PaintRect, ML_EraseRect, ML_InvertRect, ML_FillRect},
    {ML_FrameOval, ML_PaintOval, ML_EraseOval, ML_InvertOval, ML_FillOval},
    {[](GrafPtr p, const Rect* r) { ML_FrameRoundRect(p, r, 12, 10); },
     [](GrafPtr p, const Rect* r) { ML_PaintRoundRect(p, r, 12, 10); },
     [](GrafPtr p, const Rect* r) { ML_EraseRoundRect(p, r, 12, 10); },
     [](GrafPtr p, const Rect* r) { ML_InvertRoundRect(p, r, 12, 10); },
     [](GrafPtr p, const Rect* r, const Pattern* f) { ML_FillRoundRect(p, r, 12, 10, f); }},
    {[](GrafPtr p, const Rect* r) { ML_FrameArc(p, r, 45, 240); },
     [](GrafPtr p, const Rect* r) { ML_PaintArc(p, r, 45, 240); },
     [](GrafPtr p, const Rect* r) { ML_EraseArc(p, r, 45, 240); },
     [](GrafPtr p, const Rect* r) { ML_InvertArc(p, r, 45, 240); },
     [](GrafPtr p, const Rect* r, const Pattern* f) { ML_FillArc(p, r, 45, 240, f); }},
    {[](GrafPtr p, const Rect* r) { WithStar(r, [p](HGLOBAL s) { ML_FramePoly(p, s); }); },
     [](GrafPtr p, const Rect* r) { WithStar(r, [p](HGLOBAL s) { ML_PaintPoly(p, s); }); },
     [](GrafPtr p, const Rect* r) { WithStar(r, [p](HGLOBAL s) { ML_ErasePoly(p, s); }); },
     [](GrafPtr p, const Rect* r) { WithStar(r, [p](HGLOBAL s) { ML_InvertPoly(p, s); }); },
     [](GrafPtr p, const Rect* r, const Pattern* f) {
         WithStar(r, [p, f](HGLOBAL s) { ML_FillPoly(p, s, f); });
     }},
    {[](GrafPtr p, const Rect* r) { WithEll(r, [p](HRGN e) { ML_FrameRgn(p, e); }); },
     [](GrafPtr p, const Rect* r) { WithEll(r, [p](HRGN e) { ML_PaintRgn(p, e); }); },
     [](GrafPtr p, const Rect* r) { WithEll(r, [p](HRGN e) { ML_EraseRgn(p, e); }); },
     [](GrafPtr p, const Rect* r) { WithEll(r, [p](HRGN e) { ML_InvertRgn(p, e); }); },
     [](GrafPtr p, const Rect* r, const Pattern* f) {
         WithEll(r, [p, f](HRGN e) { ML_FillRgn(p, e, f); });
     }},
};

void Shape(GrafPtr port, Family family, Operation op, const Rect& r) {
    const FamilyCalls& calls = kCalls[static_cast<int>(family)];
    switch (op) {
        // Both frames make the same call; they differ in the pen, which DrawShapeSampler has
        // already set.
        case Operation::Frame:
        case Operation::GreyFrame:
            return calls.frame(port, &r);
        case Operation::Paint:
            return calls.paint(port, &r);
        case Operation::FillGrey:
            return calls.fill(port, &r, &kGrey);
        case Operation::FillDiagonal:
            return calls.fill(port, &r, &kDiagonal);
        case Operation::FillBricks:
            return calls.fill(port, &r, &kBricks);
        case Operation::Erase:
            return calls.erase(port, &r);
        case Operation::Invert:
            return calls.invert(port, &r);
    }
}

// Bars of growing height along a strip, scrolled left by 24: the bars
// move, and the uncovered end comes back erased.
void ScrolledStrip(GrafPtr port, int top) {
    const Rect strip{4, static_cast<int16_t>(top), kShapeSamplerWidth - 4,
                     static_cast<int16_t>(top + 24)};
    ML_FillRect(port, &strip, &kGrey);
    for (int i = 0; i < 20; ++i) {
        // Bar i is 10 wide and i + 2 high: the first spans 8 to 18 and is 2 high, the last spans
        // 312 to 322 and is 21 high.
        const Rect bar{static_cast<int16_t>(8 + 16 * i), static_cast<int16_t>(top + 22 - i),
                       static_cast<int16_t>(18 + 16 * i), static_cast<int16_t>(top + 24)};
        ML_PaintRect(port, &bar);
    }
    HRGN uncovered = NewRgn();
    // The first bar (8 to 18) leaves past the strip's edge at 4, and the second (24 to 34) lands
    // on 0 to 10 and is cut there. The region is disposed of unread.
    ML_ScrollRect(port, &strip, -24, 0, uncovered);
    DisposeRgn(uncovered);
    ML_PenSize(port, 1, 1);
    // Framed after the scroll, so that the outline does not move with the bars.
    ML_FrameRect(port, &strip);
}

}  // namespace

void DrawShapeSampler(GrafPtr port) {
    int top = 4;
    for (Family family : kFamilies) {
        int left = 4;
        for (Operation op : kOperations) {
            const Rect cell{static_cast<int16_t>(left), static_cast<int16_t>(top),
                            static_cast<int16_t>(left + kCell - 4),
                            static_cast<int16_t>(top + kCell - 4)};
            Backdrop(port, op, cell);
            // Clears the pen of the cell before; otherwise the grey 3 by 2 pen of GreyFrame would
            // still be set for Paint.
            ML_PenNormal(port);
            if (op == Operation::Frame) ML_PenSize(port, 2, 2);
            if (op == Operation::GreyFrame) {
                ML_PenSize(port, 3, 2);
                ML_PenPat(port, &kGrey);
            }
            const Rect shape{static_cast<int16_t>(cell.left + 2),
                             static_cast<int16_t>(cell.top + 2),
                             static_cast<int16_t>(cell.left + 2 + kShapeSize),
                             static_cast<int16_t>(cell.top + 2 + kShapeSize)};
            Shape(port, family, op, shape);
            left += kCell;
        }
        top += kCell;
    }
    // Six rows of 40 from 4 leave top at 244, so the strip spans 248 to 272, inside the height of
    // 290.
    ScrolledStrip(port, top + 4);
    ML_PenNormal(port);
}

}  // namespace qxdesk
