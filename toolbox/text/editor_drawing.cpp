// The drawing bracket, background, frame, lines and the redraw after a
// change.
#include "text/editor_drawing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/editor_selection.h"
#include "text/line_breaker.h"
#include "text/line_layout.h"
#include "text/line_positions.h"
#include "toolbox/fixed.h"
#include "toolbox/ports.h"

namespace text {
namespace {

// The justification values are compared with a paragraph's justification field. 33 and 30 are
// QuickDraw's classic colour constants for black and white.
constexpr uint8_t kTab = 9, kBlank = 32;
constexpr int16_t kFull = 2, kLeft = 0;
constexpr int32_t kBlackConstant = 33, kWhiteConstant = 30;

// Whole angles 900 and 2700 (and their turns) exchange width and height.
int32_t Quarter(int32_t angle) {
    // C++ keeps the sign of a remainder, so the 3600 is added before the second one: -900 becomes
    // 2700. An angle such as 450 gives -1, and callers test q <= 0 to treat it like angle 0.
    const int32_t a = ((angle % 3600) + 3600) % 3600;
    return a % 900 == 0 ? a : -1;
}

int32_t Pixels(int64_t x) {
    // Rounds a 16.16 value to the nearest pixel: 1.5 is 0x18000, plus 0x8000 is 0x20000, which
    // gives 2. Holding the result to half the 32-bit range leaves room to add the destination's
    // left edge to it.
    return int32_t(std::clamp<int64_t>((x + 0x8000) >> 16, INT32_MIN / 2, INT32_MAX / 2));
}

// The bottom of a line drawn: the larger of its height and natural height.
int32_t Drop(const LineRecord& r) {
    return std::max(r.height, r.natural);
}

// The white kind leaves all eight rows zero. Only the other kind reads the editor's own pattern.
Pattern BackgroundPattern(const Editor& e) {
    Pattern p{};
    if (e.patternKind == kBlackKind) std::fill(p.rows, p.rows + 8, uint8_t(0xFF));
    if (e.patternKind == kOtherKind) p = e.pattern;
    return p;
}

// The port's colours and background pattern for erasing.
void SetBackground(const Editor& e, GrafPtr port) {
    const Pattern white{};
    // Every path starts from black on white, because the white and black kinds set nothing but the
    // pattern and would otherwise erase in whatever colours the port last had.
    ML_ForeColor(port, kBlackConstant);
    ML_BackColor(port, kWhiteConstant);
    const Pattern pattern = BackgroundPattern(e);
    const RGBColor& c = e.background;
    switch (e.backgroundKind) {
        case kWhiteKind:
            ML_BackPat(port, &white);
            return;
        case kBlackKind:
            ML_BackPat(port, &pattern);
            return;
        default:
            break;
    }
    if (e.portRef.colour) {
        ML_RGBForeColor(port, &c);
        const bool plain = IsWhitePattern(pattern) || IsBlackPattern(pattern);
        const bool light = ReducedColour(c.red, c.green, c.blue, false) == kWhiteConstant;
        if (plain && light) ML_BackColor(port, kBlackConstant);
        ML_BackPat(port, &pattern);
        return;
    }
    // Without a colour port the background has to be one of the classic constants. White returns
    // early with the white pattern, since its ones and zeros would both come out white.
    const int32_t reduced = ReducedColour(c.red, c.green, c.blue, true);
    if (reduced == kWhiteConstant) {
        ML_BackPat(port, &white);
        return;
    }
    ML_ForeColor(port, reduced);
    ML_BackPat(port, &pattern);
}

// The clip the bracket set, narrowed to a rectangle for one drawing.
class NarrowClip {
  public:
    // Needs an open DrawBracket, which fills clipInUse. The rectangle is intersected with that
    // region, so a clip set here can shrink the drawing area but not widen it. The shared scratch
    // region is overwritten.
    NarrowClip(Editor& e, GrafPtr port, const LongRect& area) : e_(e), port_(port) {
        const Rect r = ToRect(area);
        RectRgn(e.scratch, &r);
        SectRgn(e.scratch, e.clipInUse, e.scratch);
        ML_SetClip(port, e.scratch);
    }
    // Goes back to the bracket's clip, not to the one in force at construction, so a second holder
    // nested in a first would drop the first one's narrowing when it ends.
    ~NarrowClip() { ML_SetClip(port_, e_.clipInUse); }
    NarrowClip(const NarrowClip&) = delete;
    NarrowClip& operator=(const NarrowClip&) = delete;

  private:
    Editor& e_;
    GrafPtr port_;
};

// One line: its runs in pieces ending at style changes and tabs (and, on a
// fully justified wrapped line, at the blanks that share the free room),
// each piece at the x the line's positions give.
void DrawLine(Editor& e, GrafPtr port, int32_t line, int32_t top) {
    const LineRecord& r = e.lines.At(line);
    const int32_t start = r.start, end = start + std::max<int16_t>(r.drawn, 0);
    if (end <= start) return;
    const std::vector<int64_t> edges = LineEdges(e, line);
    // There must be one edge for each byte and one more for the line's end: 5 bytes need 6 edges.
    // With fewer, xAt would read past the vector, so the line is left undrawn.
    if (edges.size() < size_t(end - start + 1)) return;
    const LineFrame f = FrameOf(e, start);
    // How far the line's first byte stands from the frame's origin. It is taken off again below
    // before a tab stop is looked up, so the lookup gets positions measured from the origin.
    const int64_t shift = edges[0] - f.origin;
    const uint8_t* text = e.text.Bytes();
    const bool justified = f.para.justification == kFull && (r.flags & kLineWrapped);
    // Starts one before the line, so that a line without tabs passes i > lastTab at every byte and
    // spreads all its blanks. With tabs, only what follows the last one is spread.
    int32_t lastTab = start - 1;
    if (justified)
        for (int32_t i = start; i < end; ++i)
            if (text[i] == kTab) lastTab = i;
    const int32_t left = e.destination.left + 1;
    const int32_t baseline = top + r.ascent;
    const int16_t descent = int16_t(std::max(Drop(r) - r.ascent, 0));
    const Rect frame = ToRect(OnPort(e, e.bounds));
    const bool standard = e.options & kQTEStandardColours;
    // Rounds each edge from its exact position instead of adding up rounded widths, so rounding
    // errors do not pile up along the line.
    auto xAt = [&](int32_t i) { return left + Pixels(edges[size_t(i - start)]); };
    // Bytes in the style from x on the line's baseline, at the editor's angle.
    auto drawRun = [&](const uint8_t* bytes, int32_t count, const RunStyle& style, int32_t x) {
        // Coordinates are held to 16 bits before the cast. Without the clamp a far scrolled line
        // could wrap round and appear inside the view.
        const StyledRun run{bytes,
                            count,
                            style.face,
                            style.size,
                            r.ascent,
                            descent,
                            int16_t(std::clamp(x, -32767, 32767)),
                            int16_t(std::clamp(baseline, -32767, 32767)),
                            frame,
                            int16_t(e.angle)};
        (void)DrawStyledRun(port, run);
    };
    for (int32_t i = start; i < end;) {
        const int32_t index = e.styles.FindRun(i);
        const RunStyle style =
            index >= 0 ? e.styles.GetStyle(e.styles.RunAt(index).entry) : StyleBefore(e, i);
        const int32_t runEnd = index >= 0 ? e.styles.RunEnd(index, end) : end;
        SetUpRunPort(e.portRef, style, standard);
        if (text[i] == kTab) {
            bool beyond = false;
            const int64_t x =
                std::clamp<int64_t>(edges[size_t(i - start)] - shift, kFixedMin, kFixedMax);
            const TabStop stop = TabStopAt(f, Fixed(x), i == start, beyond);
            // FillWithLeader draws from the pen, so the pen is moved to the tab's left edge first
            // and the gap is passed as a width. A tab without a leader draws nothing.
            if (stop.leader && !Turned(e)) {
                ML_MoveTo(port, int16_t(xAt(i)), int16_t(baseline));
                FillWithLeader(port, uint8_t(stop.leader), style.face, xAt(i + 1) - xAt(i));
            } else if (stop.leader) {
                // Turned: the leader is a run of its character.
                const int16_t each = ML_CharWidth(port, int16_t(stop.leader & 0xFF));
                // As many whole characters as fit the gap: 50 pixels at 6 each give 8. A width of
                // zero or less gives an empty run instead of a division by zero.
                const std::string fill(
                    size_t(each > 0 ? std::max(xAt(i + 1) - xAt(i), 0) / each : 0),
                    char(stop.leader));
                drawRun(reinterpret_cast<const uint8_t*>(fill.data()), int32_t(fill.size()), style,
                        xAt(i));
            }
            ML_TextMode(port, 1);
            ++i;
            continue;
        }
        // A piece takes at least one byte, so the outer loop moves on even at a blank that is a
        // piece of its own.
        int32_t pieceEnd = i + 1;
        const bool spread = justified && i > lastTab;
        // Where room is spread, a blank ends the piece before it and stands alone: "ab cd" is
        // drawn as "ab", " " and "cd". Each piece then starts at its own edge, which already
        // includes the room given to the blanks before it.
        while (pieceEnd < runEnd && text[pieceEnd] != kTab &&
               !(spread && (text[pieceEnd] == kBlank || text[pieceEnd - 1] == kBlank)))
            ++pieceEnd;
        drawRun(text + i, pieceEnd - i, style, xAt(i));
        ML_TextMode(port, 1);
        i = pieceEnd;
    }
}

}  // namespace

bool Draws(const Editor& e) {
    return (e.options & kQTEEditDraw) && e.portRef.Port();
}

GrafPtr PortOf(const Editor& e) {
    return e.portRef.Port();
}

bool Turned(const Editor& e) {
    return ((e.angle % 3600) + 3600) % 3600 != 0;
}

// Rectangles are in the order top, left, bottom, right. Example at 900: bounds {0, 0, 100, 300}
// are seen as {0, 0, 300, 100}, and {10, 20, 30, 60} becomes {240, 10, 280, 30}, so 20 high by 40
// wide turns into 40 high by 20 wide.
LongRect OnPort(const Editor& e, const LongRect& r) {
    const int32_t q = Quarter(e.angle);
    if (q <= 0) return r;
    // The bounds as the port sees them: width and height exchanged back
    // for the sideways turns.
    const LongRect& b = e.bounds;
    const bool sideways = q == 900 || q == 2700;
    const LongRect f =
        sideways ? LongRect{b.top, b.left, b.top + (b.right - b.left), b.left + (b.bottom - b.top)}
                 : b;
    // Compares addresses, not values. It is a short cut: a copy of the bounds goes through the
    // cases below and comes out as the same rectangle.
    if (&r == &e.bounds) return f;
    switch (q) {
        case 900:
            return {f.bottom - (r.right - f.left), f.left + (r.top - f.top),
                    f.bottom - (r.left - f.left), f.left + (r.bottom - f.top)};
        case 1800:
            return {f.bottom - (r.bottom - f.top), f.right - (r.right - f.left),
                    f.bottom - (r.top - f.top), f.right - (r.left - f.left)};
        default:  // 2700
            return {f.top + (r.left - f.left), f.right - (r.bottom - f.top),
                    f.top + (r.right - f.left), f.right - (r.top - f.top)};
    }
}

LongPoint InFrame(const Editor& e, LongPoint p) {
    const int32_t q = Quarter(e.angle);
    if (q <= 0) return p;
    // Pixels: a flipped axis counts back from the last pixel, so that the
    // pixel OnPort gives a frame pixel comes back as that pixel.
    const LongRect f = OnPort(e, e.bounds);
    // Continuing the example in OnPort, the frame pixel v 10, h 20 is drawn at v 279, h 10. Coming
    // back, v is 0 + 10 and h is 300 - 1 - 279 = 20. Without the 1 the result would be one pixel
    // off.
    switch (q) {
        case 900:
            return {f.top + (p.h - f.left), f.left + (f.bottom - 1 - p.v)};
        case 1800:
            return {f.top + (f.bottom - 1 - p.v), f.left + (f.right - 1 - p.h)};
        default:  // 2700
            return {f.top + (f.right - 1 - p.h), f.left + (p.v - f.top)};
    }
}

LongRect DrawingArea(const Editor& e) {
    LongRect a = Turned(e) ? OnPort(e, e.bounds) : e.view;
    if (e.options & kQTEFrameTouches) {
        const LongRect b = OnPort(e, e.bounds);
        // The limits can only shrink the area, and keep lines and partial erases off the frame's
        // one-pixel line along the edge of the bounds.
        a.left = std::max(a.left, b.left + 1);
        a.top = std::max(a.top, b.top + 1);
        a.right = std::min(a.right, b.right - 1);
        a.bottom = std::min(a.bottom, b.bottom - 1);
    }
    return a;
}

DrawBracket::DrawBracket(Editor& e) : e_(e), port_(PortOf(e)) {
    // Without a port the level is not counted. The destructor tests the same stored port, so the
    // count stays balanced even if the current port changes in between.
    if (!port_ || e.drawNesting++ > 0) return;
    ML_GetClip(port_, e.savedClip);
    const Rect area = ToRect(DrawingArea(e));
    RectRgn(e.viewRegion, &area);
    if (Turned(e))
        CopyRgn(e.viewRegion, e.clipInUse);
    else
        SectRgn(e.savedClip, e.viewRegion, e.clipInUse);
    ML_SetClip(port_, e.clipInUse);
}

DrawBracket::~DrawBracket() {
    if (!port_) return;
    if (--e_.drawNesting == 0) ML_SetClip(port_, e_.savedClip);
}

void EraseBackground(Editor& e, const LongRect& area) {
    GrafPtr port = PortOf(e);
    if (!port || area.IsEmpty()) return;
    SetBackground(e, port);
    Rect r = ToRect(area);
    // A plain white or black pattern looks the same at any phase, so the origin need not be
    // shifted.
    if (e.patternKind != kOtherKind) {
        ML_EraseRect(port, &r);
        ResetRunPort(port);
        return;
    }
    // The pattern's phase follows the destination: only the shift modulo
    // the pattern's 8 pixels matters, which keeps the origin in 16 bits.
    const int16_t sh = int16_t(((int64_t(e.view.left) - e.destination.left) % 8 + 8) % 8);
    const int16_t sv = int16_t(((int64_t(e.view.top) - e.destination.top) % 8 + 8) % 8);
    // A copy, because ML_SetOrigin changes the port's own rectangle and the old origin is needed
    // to go back.
    const Rect port0 = port->portRect;
    HRGN clip = NewRgn();
    ML_GetClip(port, clip);
    // Changing the origin renumbers the port's pixels but does not move the clip region along, so
    // clip and rectangle are shifted by the same amount. The erase then reaches the same pixels
    // with only the pattern's phase changed.
    M_OffsetRgn(clip, sh, sv);
    ML_SetOrigin(port, int16_t(port0.left + sh), int16_t(port0.top + sv));
    ML_SetClip(port, clip);
    r = Rect{int16_t(r.left + sh), int16_t(r.top + sv), int16_t(r.right + sh),
             int16_t(r.bottom + sv)};
    ML_EraseRect(port, &r);
    M_OffsetRgn(clip, int16_t(-sh), int16_t(-sv));
    ML_SetOrigin(port, port0.left, port0.top);
    ML_SetClip(port, clip);
    DisposeRgn(clip);
    ResetRunPort(port);
}

void DrawFrame(Editor& e, bool erase) {
    GrafPtr port = PortOf(e);
    if (!port || e.frameKind == 0) return;
    const LongRect bounds = OnPort(e, e.bounds);
    const Rect b = ToRect(bounds);
    RectRgn(e.scratch, &b);
    // The frame lies on the edge that the drawing area may leave out, so it is clipped by the
    // port's own clip: the saved one inside a bracket, the current one outside.
    SectRgn(e.scratch, e.drawNesting > 0 ? e.savedClip : port->clipRgn, e.scratch);
    HRGN before = NewRgn();
    ML_GetClip(port, before);
    ML_SetClip(port, e.scratch);
    // Taken whatever the erase argument says. A strip starts one pixel inside the old bounds: when
    // the bottom goes from 100 to 140, rows 99 to 139 are erased, and row 99 held the old frame's
    // line.
    if (e.growth && !Turned(e)) {
        // Only what the growth added, with the old frame's lines.
        const LongRect& o = e.boundsBefore;
        const LongRect strips[] = {
            {o.bottom - 1, bounds.left, bounds.bottom, bounds.right},
            {bounds.top, o.right - 1, bounds.bottom, bounds.right},
            {bounds.top, bounds.left, bounds.bottom, o.left + 1},
            {bounds.top, bounds.left, o.top + 1, bounds.right},
        };
        const bool grew[] = {bounds.bottom > o.bottom, bounds.right > o.right, bounds.left < o.left,
                             bounds.top < o.top};
        for (int i = 0; i < 4; ++i)
            if (grew[i]) EraseBackground(e, strips[i]);
    } else if (erase) {
        EraseBackground(e, bounds);
    }
    // Cleared once used, or the next call would erase strips again against bounds that are out of
    // date.
    e.growth = 0;
    const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    const Pattern black{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    ML_PenNormal(port);
    ML_PenPat(port, e.frameKind == 1 ? &grey : &black);
    ML_FrameRect(port, &b);
    ML_PenNormal(port);
    ML_SetClip(port, before);
    DisposeRgn(before);
}

// The rectangle chooses lines by height only; a chosen line is drawn over its whole width. Callers
// that want less, such as RedrawChanged, set a NarrowClip first.
void DrawLinesIn(Editor& e, const LongRect& area) {
    GrafPtr port = PortOf(e);
    const LineTable& t = e.lines;
    if (!port || t.Count() == 0) return;
    const int64_t base = int64_t(e.destination.top) + t.verticalOffset;
    const LongRect& limit = e.view;
    const int64_t lowest = std::min(area.bottom, limit.bottom);
    const int64_t highest = std::max(area.top, limit.top);
    int32_t line = LineAtHeight(
        e, int32_t(std::clamp<int64_t>(highest - e.destination.top, INT32_MIN / 2, INT32_MAX / 2)));
    for (; line < t.Count(); ++line) {
        const LineRecord& r = t.At(line);
        const int64_t top = base + r.top;
        // Relies on the lines being in order of their tops, so the first one at or below the lower
        // edge ends the loop.
        if (top >= lowest) break;
        // Bottoms are exclusive: a line at 30 with a drop of 20 ends at 50 and is skipped when the
        // area starts at 50.
        if (top + Drop(r) <= highest) continue;
        DrawLine(e, port, line, int32_t(top));
    }
    ResetRunPort(port);
}

void DrawAll(Editor& e) {
    if (!Draws(e)) return;
    {
        DrawBracket bracket(e);
        HighlightOff(e);
        // The bounds hold the drawing area: the frame's erase covers it.
        const LongRect area = DrawingArea(e);
        if (e.frameKind)
            DrawFrame(e, true);
        else
            EraseBackground(e, area);
        // DrawLinesIn expects the editor's own frame, but the turned drawing area is in port
        // coordinates, so the view is passed instead.
        DrawLinesIn(e, Turned(e) ? e.view : area);
        e.options &= ~uint32_t(kQTERedrawAll);
        HighlightOn(e);
    }
    ReportToControl(e, 2);
}

void RedrawChanged(Editor& e) {
    if (!Draws(e) || e.lines.Count() == 0) return;
    DrawBracket bracket(e);
    GrafPtr port = PortOf(e);
    // Comes before the lines because it erases the added strips, which may hold text drawn below.
    if (e.growth) DrawFrame(e, true);
    const LineTable& t = e.lines;
    const bool all = (e.options & kQTERedrawAll) || Turned(e) || e.firstChangedLine < 0;
    e.options &= ~uint32_t(kQTERedrawAll);
    if (all) {
        EraseBackground(e, DrawingArea(e));
        DrawLinesIn(e, Turned(e) ? e.view : DrawingArea(e));
        return;
    }
    const int32_t first = std::clamp(e.firstChangedLine, 0, t.Count() - 1);
    // Lines below the change moved when the text's height changed.
    const bool moved = e.destination.bottom != e.previousBottom;
    const int32_t last =
        moved ? t.Count() - 1 : std::clamp(e.lastChangedLine, first, t.Count() - 1);
    const int64_t base = int64_t(e.destination.top) + t.verticalOffset;
    const LineRecord& r = t.At(first);
    const LineRecord& was = e.changedLineBefore;
    const int32_t top = int32_t(base + r.top);
    int64_t bottom = base + t.At(last).top + Drop(t.At(last));
    // Reaches down to where the text used to end: if it shrank from 200 to 180, the rows between
    // still show old text and must be erased.
    if (moved) bottom = std::max<int64_t>(bottom, e.previousBottom);
    const LongRect& d = e.destination;
    const int32_t right = std::max(d.right, e.view.right);
    const ParaStyle para = ParagraphAt(e, r.start);
    // Tells whether the bytes before the change kept their places, so that they can stay on the
    // screen. Centred, right or stretched lines may shift as a whole. An insertion that narrows
    // the line, or a deletion that widens it, means the break moved. A negative old height also
    // fails the test, which leads to the full redraw below.
    const bool plainLine = (para.justification == kLeft ||
                            (para.justification == kFull && !(r.flags & kLineWrapped))) &&
                           !(r.flags & kLineFancyTab) && was.height >= 0 &&
                           was.height == r.height && !(e.changeDelta > 0 && r.width < was.width) &&
                           !(e.changeDelta < 0 && r.width > was.width);
    // The change may lie past the last drawn byte, for which the line has no position to redraw
    // from.
    const int32_t offset = std::min(e.firstChangedOffset, r.start + std::max<int16_t>(r.drawn, 0));
    LongRect area{top, d.left, int32_t(std::min<int64_t>(bottom, INT32_MAX / 2)), right};
    if (plainLine && offset > r.start && !moved) {
        // From the offset's x to the end of its line, then the lines after.
        const int32_t x = d.left + XOfOffset(e, first, offset);
        const int32_t lineBottom = top + Drop(r);
        const LongRect head = Intersect({top, x, lineBottom, right}, e.view);
        const LongRect rest = Intersect({lineBottom, d.left, area.bottom, right}, e.view);
        // With a line at 40, a drop of 12 and x at 75, the first part covers rows 40 to 51 from 75
        // rightwards and the second starts at row 52 with full width. Each has its own clip, which
        // keeps the untouched bytes left of x from being drawn over themselves. If only one line
        // changed, the second part is empty.
        for (const LongRect& part : {head, rest}) {
            if (part.IsEmpty()) continue;
            NarrowClip clip(e, port, part);
            EraseBackground(e, part);
            DrawLinesIn(e, part);
        }
        return;
    }
    area = Intersect(area, DrawingArea(e));
    if (area.IsEmpty()) return;
    NarrowClip clip(e, port, area);
    EraseBackground(e, area);
    DrawLinesIn(e, area);
}

ControlValues ControlValuesOf(const Editor& e) {
    const int64_t destinationHeight = int64_t(e.destination.bottom) - e.destination.top;
    const int64_t viewHeight = int64_t(e.view.bottom) - e.view.top;
    const int64_t range = std::max<int64_t>(destinationHeight - viewHeight, 0);
    int64_t position;
    // Text continues below the view: a destination from -50 to 350 in a view from 0 to 200 has
    // range 200 and position 50. When its end is at or above the view's bottom, the position is
    // held at the range. Text that fits but is scrolled up past the view's top gives the view's
    // height for both.
    if (e.destination.bottom > e.view.bottom)
        position = std::max<int64_t>(int64_t(e.view.top) - e.destination.top, 0);
    else if (range > 0 || e.destination.top >= e.view.top)
        position = range;
    else
        return {int32_t(viewHeight), int32_t(viewHeight)};
    auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    return {held(range), held(position)};
}

void ReportToControl(Editor& e, int16_t code, Point point) {
    if (!(e.options & kQTEReportScroll) || !(e.options & kQTEEditDraw) || !e.procs.control) return;
    const ControlValues v = ControlValuesOf(e);
    e.procs.control(code, v.range, v.position, point, (e.options & kQTEActive) ? 1 : 0);
}

}  // namespace text

using namespace text;

QXTOOLS_API void QTEUpdate(QTEHandle editor) {
    if (!editor || !Draws(Of(editor))) return;
    Editor& e = Of(editor);
    GrafPtr port = PortOf(e);
    // The update area: the port's pending update region in local
    // coordinates, or inside an update bracket the visible region.
    Rect box = RegionBounds(port->updateRgn);
    if (box.right > box.left && box.bottom > box.top) {
        Point tl = MakePoint(box.left, box.top), br = MakePoint(box.right, box.bottom);
        ML_GlobalToLocal(port, &tl);
        ML_GlobalToLocal(port, &br);
        box = Rect{PointH(tl), PointV(tl), PointH(br), PointV(br)};
    } else {
        // BeginUpdate empties the update region and limits the visible region to it, so inside
        // that bracket the visible region is what needs drawing.
        box = RegionBounds(port->visRgn);
    }
    const LongRect bounds = OnPort(e, e.bounds);
    // Rect lists left before top and LongRect lists top before left, so the fields are put in
    // order by name.
    const LongRect area = Intersect({box.top, box.left, box.bottom, box.right}, bounds);
    if (area.IsEmpty()) return;
    {
        DrawBracket bracket(e);
        // Read before HighlightOff takes the caret away. A caret that was not showing is left off
        // at the end, while a selection is shown again either way.
        const bool wasOn = e.options & kQTECaretDrawn;
        HighlightOff(e);
        // The area (frame margins included) erased within the saved clip,
        // the frame drawn again, the lines drawn within the view.
        const Rect a = ToRect(area);
        RectRgn(e.scratch, &a);
        SectRgn(e.scratch, e.savedClip, e.scratch);
        // The bracket's clip may leave out the frame's margin, so the erase runs under the saved
        // clip. The bracket's clip is then put back, because the frame and the lines set their own
        // from there.
        ML_SetClip(port, e.scratch);
        EraseBackground(e, area);
        ML_SetClip(port, e.clipInUse);
        // The background is already erased, so no full erase is asked for; pending growth strips
        // are still handled.
        DrawFrame(e, false);
        const LongRect inside = Intersect(area, DrawingArea(e));
        {
            NarrowClip clip(e, port, inside);
            DrawLinesIn(e, Turned(e) ? e.view : inside);
        }
        if (wasOn || (e.options & kQTESelection)) HighlightOn(e);
    }
    ReportToControl(e, 2);
}

QXTOOLS_API void QTEDraw(const Rect* rect, int16_t bracket, QTEHandle editor) {
    if (!editor || !rect || !Draws(Of(editor))) return;
    Editor& e = Of(editor);
    const LongRect area{rect->top, rect->left, rect->bottom, rect->right};
    // Bit 0 asks for the drawing area's clip. Without it the lines are drawn under whatever clip
    // the port has. Neither way erases first, so the caller must have cleared the area.
    if (bracket & 1) {
        DrawBracket b(e);
        DrawLinesIn(e, Turned(e) ? e.view : area);
    } else {
        DrawLinesIn(e, Turned(e) ? e.view : area);
    }
    ReportToControl(e, 2);
}
