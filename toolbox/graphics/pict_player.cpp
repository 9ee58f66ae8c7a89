// ML_DrawPicture: PICT data (versions 1 and 2) interpreted opcode by opcode
// onto a port, scaled from the picture's frame to the destination through
// the port's own drawing calls. This file holds the reader, the scaling,
// the opcode loop and the state, pen, line, text and shape opcodes.
#include "graphics/pict_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/clip_protocol.h"
#include "graphics/gdi_cache.h"
#include "graphics/patterns.h"
#include "graphics/port_state.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

namespace graphics {

// ---- Reading ---------------------------------------------------------------------

void PictEnd(PictPlayer& p) {
    // Ended is final: no code here leaves it, and further reads only yield 0xFF bytes. Callers may
    // therefore finish an opcode without testing each read, then check the state once before
    // drawing.
    p.reader = PictReader::Ended;
}

// Copies n bytes or fails as a whole; a request beyond the handle's data is never filled in part.
// The offset stays at or below the size, so the subtraction in the bounds test cannot wrap. The
// count in bytesRead grows in either reader, because Play needs its parity where no offset moves.
bool PictRead(PictPlayer& p, void* out, size_t n) {
    auto* bytes = static_cast<uint8_t*>(out);
    p.bytesRead += n;
    if (p.reader == PictReader::Handle && n <= p.size - p.offset) {
        std::memcpy(bytes, p.data + p.offset, n);
        p.offset += n;
        return true;
    }
    if (p.reader == PictReader::Procs) {
        for (size_t done = 0; done < n;) {
            // The reader procedure takes a signed 16-bit count, so a request of 40000 bytes goes
            // out as 32767 and 7233.
            const size_t chunk = std::min<size_t>(n - done, 0x7FFF);
            p.procsReader(bytes + done, static_cast<int16_t>(chunk));
            done += chunk;
        }
        return true;
    }
    PictEnd(p);
    // Defined filler for callers that do not look at the result: after the end a byte reads as 255
    // and a word or long as -1.
    std::memset(bytes, 0xFF, n);
    return false;
}

// With a handle only the offset moves. With a reader procedure the bytes have to be fetched to get
// past them, and they land at the start of the scratch area, at most kSkipChunk at a time.
void PictSkip(PictPlayer& p, uint64_t n) {
    if (p.reader == PictReader::Handle) {
        p.bytesRead += n;
        // Compared in 64 bits before the narrowing below, so a huge length taken from the data
        // ends the picture instead of wrapping to a small step.
        if (n <= p.size - p.offset) {
            p.offset += static_cast<size_t>(n);
        } else {
            PictEnd(p);
        }
        return;
    }
    while (n > 0 && p.reader != PictReader::Ended) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(n, kSkipChunk));
        PictRead(p, p.work->scratch, chunk);
        n -= chunk;
    }
}

uint8_t PictByte(PictPlayer& p) {
    uint8_t b = 0xFF;
    PictRead(p, &b, 1);
    return b;
}

int16_t PictWord(PictPlayer& p) {
    uint8_t b[2];
    PictRead(p, b, 2);
    // Picture data is big-endian; the cast gives the sign back, so the bytes FF FE become -2.
    return static_cast<int16_t>(b[0] << 8 | b[1]);
}

int32_t PictLong(PictPlayer& p) {
    uint8_t b[4];
    PictRead(p, b, 4);
    // Each high byte is widened to unsigned before its shift, since shifting a byte of 0x80 or
    // more by 24 would not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 |
                                static_cast<uint32_t>(b[1]) << 16 |
                                static_cast<uint32_t>(b[2]) << 8 | b[3]);
}

Rect PictRect(PictPlayer& p) {
    Rect r;
    // Separate statements fix the reading order: the data holds top, left, bottom, right, while
    // Rect's own initialiser order is left, top, right, bottom.
    r.top = PictWord(p);
    r.left = PictWord(p);
    r.bottom = PictWord(p);
    r.right = PictWord(p);
    return r;
}

// ---- Scaling ---------------------------------------------------------------------

namespace {

// Maps a position: the distance from the origin times to/from, plus the target, rounded once at
// the end. With v 50, origin 10, to 200, from 100 and target 5 the result is 40 * 200 / 100 + 5 =
// 85.
int16_t Map(int32_t v, int32_t origin, int32_t to, int32_t from, int32_t target) {
    // A frame without extent on this axis has no scale, so every position falls on the target edge
    // instead of dividing by zero.
    if (from == 0) return static_cast<int16_t>(std::clamp(target, -32768, 32767));
    const double mapped =
        std::round(static_cast<double>(v - origin) * to / from + static_cast<double>(target));
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<int16_t>(std::clamp(mapped, -32768.0, 32767.0));
}

// Scales a length, so no origin takes part. A non-zero length never vanishes: 1 scaled by 10/100
// rounds to 0 and becomes 1, which keeps a thin pen visible in a reduced picture.
int16_t ScaleSize(int32_t v, int32_t to, int32_t from) {
    const int scaled = MulDiv(v, to, from);
    if (v != 0 && scaled == 0) return 1;
    return static_cast<int16_t>(std::clamp(scaled, -32768, 32767));
}

}  // namespace

int16_t PictX(const PictPlayer& p, int32_t x) {
    return Map(x, p.x0, p.dstW, p.srcW, p.X0);
}
int16_t PictY(const PictPlayer& p, int32_t y) {
    return Map(y, p.y0, p.dstH, p.srcH, p.Y0);
}
// Scales the edges as positions, not as a corner plus a size, so two rectangles that share an edge
// in the picture still share it after rounding.
Rect PictScaled(const PictPlayer& p, const Rect& r) {
    return Rect{PictX(p, r.left), PictY(p, r.top), PictX(p, r.right), PictY(p, r.bottom)};
}
int16_t PictSizeH(const PictPlayer& p, int32_t v) {
    return ScaleSize(v, p.dstW, p.srcW);
}
int16_t PictSizeV(const PictPlayer& p, int32_t v) {
    return ScaleSize(v, p.dstH, p.srcH);
}

// Drawing is held back either by the work area's flag, which StartState sets to 1, or by pen mode
// 23. Opcodes still consume their data and update their remembered positions meanwhile.
bool PictSuppressed(const PictPlayer& p) {
    return p.work->suppressed || p.port->pnMode == 23;
}

namespace {

// ---- State, pen and text opcodes ---------------------------------------------------

Pattern ReadPattern(PictPlayer& p) {
    Pattern pattern;
    PictRead(p, pattern.rows, sizeof pattern.rows);
    return pattern;
}

RGBColor ReadRGB(PictPlayer& p) {
    RGBColor c;
    c.red = static_cast<uint16_t>(PictWord(p));
    c.green = static_cast<uint16_t>(PictWord(p));
    c.blue = static_cast<uint16_t>(PictWord(p));
    return c;
}

// Derives the port's text size from the unscaled size, the text ratio and the picture's scale. One
// size serves both directions, so the smaller wins: size 12 at ratio 1/1, scaled 200/100 across
// and 150/100 down, gives 24 and 18, hence 18. Both the size and the ratio opcode call this, so
// they may come in either order.
void ApplyTextSize(PictPlayer& p) {
    PictWorkArea& w = *p.work;
    const int h = MulDiv(MulDiv(w.textSize, w.ratioNumH, w.ratioDenH), p.dstW, p.srcW);
    const int v = MulDiv(MulDiv(w.textSize, w.ratioNumV, w.ratioDenV), p.dstH, p.srcH);
    ML_TextSize(p.port, static_cast<int16_t>(std::clamp(std::min(h, v), -32768, 32767)));
}

void MovePenInPlace(GrafPtr port) {
    ML_MoveTo(port, PointH(port->pnLoc), PointV(port->pnLoc));
}

void PenMode(PictPlayer& p) {
    const int16_t mode = PictWord(p);
    // Taken before ML_PenMode, so that the comparison below sees the mode from before this opcode.
    const bool wasHidden = p.port->pnMode == 23;
    ML_PenMode(p.port, mode);
    if (wasHidden && mode != 23) MovePenInPlace(p.port);
}

// The picture's origin moves; the device clip moves with the drawing.
void Origin(PictPlayer& p) {
    // Declarators are evaluated from left to right, so the order written here is the order in the
    // data. The same holds for the other paired reads; most of those have v first, but this one
    // has dh first.
    const int16_t dh = PictWord(p), dv = PictWord(p);
    p.x0 += dh;
    p.y0 += dv;
    // The drawing moves against the origin: dh of 10 at a scale of 200/100 shifts the clip by -20.
    const int ox = MulDiv(-dh, p.dstW, p.srcW), oy = MulDiv(-dv, p.dstH, p.srcH);
    const Rect& box = p.work->clipBox;
    // When both contexts are the same the second entry is null; otherwise that clip would be
    // shifted twice.
    HDC contexts[2] = {p.port->dc, p.port->refDC != p.port->dc ? p.port->refDC : nullptr};
    for (HDC dc : contexts) {
        if (!dc) continue;
        OffsetClipRgn(dc, ox, oy);
        // The shifted clip is cut back to the box taken at the start, so a moving origin cannot
        // open up area outside it.
        IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    }
}

// Pattern opcodes 0x12..0x14: the pattern, then an RGB colour (dither
// patterns) or a pattern pixel map, which is passed over.
Pattern PixPattern(PictPlayer& p) {
    const int16_t type = PictWord(p);
    const Pattern pattern = ReadPattern(p);
    // Both forms begin with a type and a plain 8-byte pattern, and that plain pattern is what gets
    // used. The rest is read past by type so that the next opcode is found.
    if (type == 2) {
        PictSkip(p, 6);
    } else {
        PictSkipPatternPixelMap(p);
    }
    return pattern;
}

// Takes unscaled picture coordinates. The count is a single byte, so at most 255 characters go
// through the scratch area.
void Text(PictPlayer& p, int16_t h, int16_t v) {
    const uint8_t count = PictByte(p);
    PictRead(p, p.work->scratch, count);
    // Remembered before the suppression test, because the relative text opcodes 0x29 to 0x2B add
    // to this position even when this text was not drawn.
    p.work->textH = h;
    p.work->textV = v;
    if (PictSuppressed(p) || p.reader == PictReader::Ended) return;
    // Text is drawn at its own position, and the pen returns afterwards so that a following line
    // still starts where the last one ended.
    const Point pen = p.port->pnLoc;
    ML_MoveTo(p.port, PictX(p, h), PictY(p, v));
    ML_DrawText(p.port, p.work->scratch, 0, count);
    ML_MoveTo(p.port, PointH(pen), PointV(pen));
}

void LineTo(PictPlayer& p, int16_t h, int16_t v) {
    // Kept in picture units: opcode 0x23 adds its offsets here, so rounding errors do not build up
    // along a chain of short lines.
    p.work->lineH = h;
    p.work->lineV = v;
    if (PictSuppressed(p)) {
        // The pen moves even when nothing is drawn, so the first line after suppression ends
        // starts at the right place.
        ML_MoveTo(p.port, PictX(p, h), PictY(p, v));
    } else {
        ML_LineTo(p.port, PictX(p, h), PictY(p, v));
    }
}

void Line(PictPlayer& p, int16_t fromH, int16_t fromV, int16_t h, int16_t v) {
    ML_MoveTo(p.port, PictX(p, fromH), PictY(p, fromV));
    LineTo(p, h, v);
}

// ---- Shapes -----------------------------------------------------------------------

enum Verb : int { kFrame, kPaint, kErase, kInvert, kFill };

void RectVerb(PictPlayer& p, int verb, const Rect& r) {
    using Call = void (*)(GrafPtr, const Rect*);
    static constexpr Call kCalls[] = {ML_FrameRect, ML_PaintRect, ML_EraseRect, ML_InvertRect};
    // kFill is 4 and lies past the four-entry table, so it must be sorted out before the table is
    // indexed. RunOpcode lets through only verbs 0 to 4; the other verb functions rely on the same
    // rule.
    if (verb == kFill) {
        ML_FillRect(p.port, &r, &p.work->fillPattern);
    } else {
        kCalls[verb](p.port, &r);
    }
}

void RoundRectVerb(PictPlayer& p, int verb, const Rect& r) {
    using Call = void (*)(GrafPtr, const Rect*, int16_t, int16_t);
    static constexpr Call kCalls[] = {ML_FrameRoundRect, ML_PaintRoundRect, ML_EraseRoundRect,
                                      ML_InvertRoundRect};
    const int16_t w = p.work->ovalWidth, h = p.work->ovalHeight;
    // Without any corner rounding the shape is a plain rectangle. Only both being zero counts.
    if (w == 0 && h == 0) {
        RectVerb(p, verb, r);
    } else if (verb == kFill) {
        ML_FillRoundRect(p.port, &r, w, h, &p.work->fillPattern);
    } else {
        kCalls[verb](p.port, &r, w, h);
    }
}

void OvalVerb(PictPlayer& p, int verb, const Rect& r) {
    using Call = void (*)(GrafPtr, const Rect*);
    static constexpr Call kCalls[] = {ML_FrameOval, ML_PaintOval, ML_EraseOval, ML_InvertOval};
    if (verb == kFill) {
        ML_FillOval(p.port, &r, &p.work->fillPattern);
    } else {
        kCalls[verb](p.port, &r);
    }
}

void ArcVerb(PictPlayer& p, int verb, const Rect& r, int16_t start, int16_t arc) {
    using Call = void (*)(GrafPtr, const Rect*, int16_t, int16_t);
    static constexpr Call kCalls[] = {ML_FrameArc, ML_PaintArc, ML_EraseArc, ML_InvertArc};
    if (verb == kFill) {
        ML_FillArc(p.port, &r, start, arc, &p.work->fillPattern);
    } else {
        kCalls[verb](p.port, &r, start, arc);
    }
}

// Rectangle-based shapes: 0x30.. rectangles, 0x40.. round rectangles,
// 0x50.. ovals, 0x60.. arcs; the "same" forms (low nibble 8..C) reuse the
// last rectangle. A suppressed shape moves the pen to its bottom-right.
void RectShape(PictPlayer& p, uint16_t op) {
    // The low three bits are the verb in both forms: 0x32 and 0x3A both give 2, erase. Bit 3 marks
    // the form that reuses the rectangle, which is stored already scaled and shared by all four
    // shape families.
    const int verb = op & 7;
    if (!(op & 8)) p.work->lastRect = PictScaled(p, PictRect(p));
    int16_t start = 0, arc = 0;
    // Arcs carry their two angles in the reusing form as well. They are read before any return,
    // and they are not scaled.
    if ((op & 0xF0) == 0x60) {
        start = PictWord(p);
        arc = PictWord(p);
    }
    const Rect r = p.work->lastRect;
    // A rectangle or angle made of filler bytes must not be drawn.
    if (p.reader == PictReader::Ended) return;
    if (PictSuppressed(p)) {
        ML_MoveTo(p.port, r.right, r.bottom);
        return;
    }
    switch (op & 0xF0) {
        case 0x30:
            RectVerb(p, verb, r);
            break;
        case 0x40:
            RoundRectVerb(p, verb, r);
            break;
        case 0x50:
            OvalVerb(p, verb, r);
            break;
        default:
            ArcVerb(p, verb, r, start, arc);
            break;
    }
}

// A polygon turned into the toolbox's record in a movable global block:
// the size word, the scaled bounds, then the scaled points as 32-bit h, v.
void Polygon(PictPlayer& p, int verb) {
    // The size counts itself (2 bytes), the bounds (8) and 4 bytes for each point, so 22 means
    // three points. Anything below 10 cannot hold the bounds and is skipped.
    const auto size = static_cast<uint16_t>(PictWord(p));
    if (size < 10) {
        // The size word has been read already, hence the 2 less. The test keeps the unsigned
        // subtraction from wrapping for sizes 0 and 1.
        PictSkip(p, size > 2 ? size - 2u : 0u);
        return;
    }
    const Rect bounds = PictScaled(p, PictRect(p));
    const size_t points = (size - 10u) / 4;
    // The record's size word has 16 bits, while a point grows from 4 bytes in the data to two
    // 32-bit numbers. Points that no longer fit are dropped from the record but still read below.
    const size_t kept =
        std::min<size_t>(points, (0xFFFF - kPolygonHeaderBytes) / kPolygonPointBytes);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kPolygonHeaderBytes + kept * kPolygonPointBytes);
    auto* bytes = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    // Starts at the present pen position, so a suppressed polygon without points leaves the pen
    // where it was.
    int32_t lastH = PointH(p.port->pnLoc), lastV = PointV(p.port->pnLoc);
    for (size_t i = 0; i < points; ++i) {
        const int16_t v = PictWord(p), h = PictWord(p);
        lastH = PictX(p, h);
        lastV = PictY(p, v);
        // Reading goes on without a block or beyond the kept points: the data must be consumed,
        // and the last point is where a suppressed polygon leaves the pen.
        if (!bytes || i >= kept) continue;
        const int32_t xy[2] = {lastH, lastV};
        std::memcpy(bytes + kPolygonHeaderBytes + i * kPolygonPointBytes, xy, sizeof xy);
    }
    // One to three bytes that do not make up a whole point still belong to the opcode.
    PictSkip(p, (size - 10u) % 4);
    if (bytes) {
        const auto word = static_cast<uint16_t>(kPolygonHeaderBytes + kept * kPolygonPointBytes);
        std::memcpy(bytes, &word, 2);
        std::memcpy(bytes + 2, &bounds, sizeof bounds);
        GlobalUnlock(block);
    }
    if (p.reader == PictReader::Ended || !block) {
        if (block) GlobalFree(block);
        return;
    }
    if (PictSuppressed(p)) {
        ML_MoveTo(p.port, static_cast<int16_t>(lastH), static_cast<int16_t>(lastV));
    } else if (verb == kFill) {
        ML_FillPoly(p.port, block, &p.work->fillPattern);
    } else {
        using Call = void (*)(GrafPtr, HGLOBAL);
        static constexpr Call kCalls[] = {ML_FramePoly, ML_PaintPoly, ML_ErasePoly, ML_InvertPoly};
        kCalls[verb](p.port, block);
    }
    // The block remains this function's own through the drawing call, so it is freed here
    // whichever branch ran.
    GlobalFree(block);
}

void Region(PictPlayer& p, int verb) {
    // Read before the suppression test so that the region's data is always consumed. The returned
    // handle is owned here and deleted below. Unlike the other shapes, a suppressed region leaves
    // the pen alone.
    HRGN region = PictShapeRegion(p);
    if (!region) return;
    if (!PictSuppressed(p)) {
        using Call = void (*)(GrafPtr, HRGN);
        static constexpr Call kCalls[] = {ML_FrameRgn, ML_PaintRgn, ML_EraseRgn, ML_InvertRgn};
        if (verb == kFill) {
            ML_FillRgn(p.port, region, &p.work->fillPattern);
        } else {
            kCalls[verb](p.port, region);
        }
    }
    DeleteObject(region);
}

// HeaderOp (0x0C00): an extended header names the source rectangle.
void Header(PictPlayer& p) {
    // Both branches consume 24 bytes: 2 + 22 here, or 2 + 10 + 8 + 4 for the extended form.
    if (PictWord(p) != -2) {
        PictSkip(p, 22);
        return;
    }
    PictSkip(p, 10);
    const Rect source = PictRect(p);
    PictSkip(p, 4);
    // Replaces the frame as the source of all later scaling. The destination stays the same, so
    // the new rectangle is stretched over the whole of it.
    p.x0 = source.left;
    p.y0 = source.top;
    p.srcW = source.right - source.left;
    p.srcH = source.bottom - source.top;
}

// Opcodes not drawn: their data is skipped by the length rules.
void SkipReserved(PictPlayer& p, uint16_t op) {
    // An opcode that matches no range below carries no data as far as the player is concerned, and
    // nothing is skipped.
    const auto in = [op](uint16_t a, uint16_t b) { return op >= a && op <= b; };
    if (in(0x35, 0x37) || in(0x45, 0x47) || in(0x55, 0x57)) {
        // These lengths mirror the drawn forms: 8 bytes for a rectangle, 12 for a rectangle with
        // two angles, 4 for the angles alone.
        PictSkip(p, 8);
    } else if (in(0x65, 0x67)) {
        PictSkip(p, 12);
    } else if (in(0x6D, 0x6F)) {
        PictSkip(p, 4);
    } else if (in(0x75, 0x77) || in(0x85, 0x87)) {
        const auto size = static_cast<uint16_t>(PictWord(p));
        PictSkip(p, size > 2 ? size - 2u : 0u);
    } else if (in(0x24, 0x27) || op == 0x2E || op == 0x2F || in(0x92, 0x97) || in(0x9C, 0x9F) ||
               in(0xA2, 0xAF)) {
        PictSkip(p, static_cast<uint16_t>(PictWord(p)));
    } else if (in(0xD0, 0xFE) || op >= 0x8100) {
        // Made unsigned before it widens to 64 bits; a negative long would otherwise turn into an
        // enormous length by sign extension.
        PictSkip(p, static_cast<uint32_t>(PictLong(p)));
    } else if (in(0x0100, 0x7FFF)) {
        // The high byte gives the length in words: 0x0200 has 4 bytes of data. Header's 24 bytes
        // for 0x0C00 follow the same rule.
        PictSkip(p, 2u * (op >> 8));
    }
}

void Version(PictPlayer& p) {
    const uint8_t version = PictByte(p);
    if (version == 2) {
        // Play switches to two-byte opcodes from the next round on. Until then opcodes are single
        // bytes, so the usual start 00 11 02 FF runs as a no-operation, then this opcode with
        // version 2 and one byte to skip.
        p.work->version2 = 1;
        PictSkip(p, 1);
    } else if (version >= 3) {
        PictEnd(p);
    }
}

// Every case has to consume exactly its opcode's data, drawn or not, since nothing else marks
// where the next opcode begins. Known opcodes return from the switch; shape families and skipped
// opcodes are sorted out by range below it.
void RunOpcode(PictPlayer& p, uint16_t op) {
    GrafPtr port = p.port;
    PictWorkArea& w = *p.work;
    switch (op) {
        case 0x00:
            return;
        case 0x01:
            PictClipRegion(p);
            return;
        case 0x02: {
            const Pattern pattern = ReadPattern(p);
            ML_BackPat(port, &pattern);
            return;
        }
        case 0x03:
            // An id missing from the map becomes font 1, or 0 for id 0, so a picture with unknown
            // fonts still gets text.
            ML_TextFont(port, PictFontsFind(w.fonts, PictWord(p)));
            return;
        case 0x04:
            ML_TextFace(port, PictByte(p));
            return;
        case 0x05:
            ML_TextMode(port, PictWord(p));
            return;
        case 0x06:
            port->spExtra = PictLong(p);
            return;
        case 0x07: {
            const int16_t v = PictWord(p), h = PictWord(p);
            ML_PenSize(port, PictSizeH(p, h), PictSizeV(p, v));
            return;
        }
        case 0x08:
            PenMode(p);
            return;
        case 0x09: {
            const Pattern pattern = ReadPattern(p);
            ML_PenPat(port, &pattern);
            return;
        }
        case 0x0A:
            w.fillPattern = ReadPattern(p);
            return;
        case 0x0B: {
            const int16_t v = PictWord(p), h = PictWord(p);
            // Uses MulDiv directly, not PictSizeH, so a small corner may shrink to 0;
            // RoundRectVerb then draws a plain rectangle if both are 0.
            w.ovalWidth = static_cast<int16_t>(MulDiv(h, p.dstW, p.srcW));
            w.ovalHeight = static_cast<int16_t>(MulDiv(v, p.dstH, p.srcH));
            return;
        }
        case 0x0C:
            Origin(p);
            return;
        case 0x0D:
            // Stored unscaled, so that a later ratio opcode can work out the size afresh.
            w.textSize = PictWord(p);
            ApplyTextSize(p);
            return;
        case 0x0E:
            ML_ForeColor(port, PictLong(p));
            return;
        case 0x0F:
            ML_BackColor(port, PictLong(p));
            return;
        case 0x10:
            w.ratioNumV = PictWord(p);
            w.ratioNumH = PictWord(p);
            w.ratioDenV = PictWord(p);
            w.ratioDenH = PictWord(p);
            ApplyTextSize(p);
            return;
        case 0x11:
            Version(p);
            return;
        case 0x12: {
            const Pattern pattern = PixPattern(p);
            ML_BackPat(port, &pattern);
            return;
        }
        case 0x13: {
            const Pattern pattern = PixPattern(p);
            ML_PenPat(port, &pattern);
            return;
        }
        case 0x14:
            w.fillPattern = PixPattern(p);
            return;
        case 0x15:
        case 0x16:
            PictSkip(p, 2);
            return;
        case 0x1A: {
            const RGBColor c = ReadRGB(p);
            ML_RGBForeColor(port, &c);
            return;
        }
        case 0x1B: {
            const RGBColor c = ReadRGB(p);
            ML_RGBBackColor(port, &c);
            return;
        }
        case 0x1D:
        case 0x1F:
            PictSkip(p, 6);
            return;
        case 0x20: {
            const int16_t v0 = PictWord(p), h0 = PictWord(p), v1 = PictWord(p), h1 = PictWord(p);
            Line(p, h0, v0, h1, v1);
            return;
        }
        case 0x21: {
            const int16_t v = PictWord(p), h = PictWord(p);
            LineTo(p, h, v);
            return;
        }
        case 0x22: {
            const int16_t v = PictWord(p), h = PictWord(p);
            // Offsets are signed bytes, -128 to 127: with h at 100, a byte of 0xFB ends the line
            // at 95.
            const auto dh = static_cast<int8_t>(PictByte(p));
            const auto dv = static_cast<int8_t>(PictByte(p));
            Line(p, h, v, static_cast<int16_t>(h + dh), static_cast<int16_t>(v + dv));
            return;
        }
        case 0x23: {
            // Read into variables first, because the order in which function arguments are
            // evaluated is unspecified and could swap the two bytes.
            const auto dh = static_cast<int8_t>(PictByte(p));
            const auto dv = static_cast<int8_t>(PictByte(p));
            LineTo(p, static_cast<int16_t>(w.lineH + dh), static_cast<int16_t>(w.lineV + dv));
            return;
        }
        case 0x28: {
            const int16_t v = PictWord(p), h = PictWord(p);
            Text(p, h, v);
            return;
        }
        case 0x29:
            // Text offsets are unsigned, unlike line offsets, so these opcodes move only right or
            // down by 0 to 255.
            Text(p, static_cast<int16_t>(w.textH + PictByte(p)), w.textV);
            return;
        case 0x2A:
            Text(p, w.textH, static_cast<int16_t>(w.textV + PictByte(p)));
            return;
        case 0x2B: {
            const uint8_t dh = PictByte(p), dv = PictByte(p);
            Text(p, static_cast<int16_t>(w.textH + dh), static_cast<int16_t>(w.textV + dv));
            return;
        }
        case 0x2C:
            PictFontName(p);
            return;
        case 0x2D:
            PictSkip(p, 10);
            return;
        case 0x90:
        case 0x91:
        case 0x98:
        case 0x99:
            // The odd opcode of each pair has a mask region between the transfer mode and the
            // rows.
            PictPixelMap(p, op & 1);
            return;
        case 0x9A:
        case 0x9B:
            // Four more bytes stand before the map in these two opcodes; the rest has the same
            // layout.
            PictSkip(p, 4);
            PictPixelMap(p, op & 1);
            return;
        case 0xA0:
            ML_PicComment(port, PictWord(p), 0, nullptr);
            return;
        case 0xA1: {
            PictWord(p);
            PictSkip(p, static_cast<uint16_t>(PictWord(p)));
            return;
        }
        case 0x0C00:
            Header(p);
            return;
        default:
            break;
    }
    const uint16_t verb = op & 0x0F;
    // Verbs 0 to 4 in either form are drawable. Low digits such as 5 or 13 go to SkipReserved
    // instead, which keeps the verb tables in range.
    if (op >= 0x30 && op <= 0x6F && (verb <= 4 || (verb >= 8 && verb <= 12))) {
        RectShape(p, op);
    } else if (op >= 0x70 && op <= 0x74) {
        Polygon(p, op & 7);
    } else if (op >= 0x80 && op <= 0x84) {
        Region(p, op & 7);
    } else {
        SkipReserved(p, op);
    }
}

// The clip box: a picture port's clip region's box, else the reference
// context's, in printer units on a scaled printer.
Rect ClipBox(GrafPtr port) {
    RECT box{};
    if (port->portKind == kPicturePort) {
        GetRgnBox(port->clipRgn, &box);
    } else {
        GetClipBox(port->refDC, &box);
    }
    if (port->portKind == kPrinterPort && (port->scaleShiftH || port->scaleShiftV)) {
        // Shifting multiplies by a power of two: with a shift of 2 an edge at 100 becomes 400.
        box.left <<= port->scaleShiftH;
        box.right <<= port->scaleShiftH;
        box.top <<= port->scaleShiftV;
        box.bottom <<= port->scaleShiftV;
    }
    return Rect{static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
                static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom)};
}

// Runs after the port has been saved, since it overwrites the port's pen, text and colour
// settings; RestorePort undoes that.
void StartState(PictPlayer& p, const Rect& destination) {
    PictWorkArea& w = *p.work;
    GrafPtr port = p.port;
    w.clipBox = ClipBox(port);
    w.version2 = 0;
    PictFontsStart(w.fonts);
    w.textSize = 0;
    // Ratios of 1/1 let ApplyTextSize work, without dividing by zero, in a picture that never sets
    // a ratio.
    w.ratioNumH = w.ratioNumV = w.ratioDenH = w.ratioDenV = 1;
    w.textH = w.textV = w.lineH = w.lineV = 0;
    w.suppressed = 1;
    w.fillPattern = kBlackPattern;
    w.ovalWidth = w.ovalHeight = 0;
    w.lastRect = Rect{0, 0, 0, 0};
    w.destination = destination;
    ML_BackPat(port, &kWhitePattern);
    ML_MoveTo(port, destination.left, destination.top);
    ML_PenSize(port, 1, 1);
    ML_PenMode(port, kPatCopy);
    ML_PenPat(port, &kBlackPattern);
    ML_TextFont(port, 0);
    ML_TextFace(port, 0);
    ML_TextMode(port, 1);
    ML_TextSize(port, 0);
    ML_ForeColor(port, kBlackColor);
    ML_BackColor(port, kWhiteColor);
    port->spExtra = 0;
}

void Play(PictPlayer& p) {
    while (p.reader != PictReader::Ended) {
        // Looked up anew each round, because the version opcode may just have changed the opcode
        // size.
        const bool two = p.work->version2 != 0;
        const uint16_t op = two ? static_cast<uint16_t>(PictWord(p)) : PictByte(p);
        // 0xFF ends a picture in both versions. A reader procedure cannot report that its data ran
        // out, so there the end has to come from an opcode.
        if (p.reader == PictReader::Ended || op == 0xFF) break;
        RunOpcode(p, op);
        // Version-2 opcodes start at even positions. The count includes the 10 header bytes; a
        // text opcode 0x28 with 4 characters takes 2 + 4 + 1 + 4 = 11 bytes, so one padding byte
        // follows.
        if (p.work->version2 && (p.bytesRead & 1)) PictSkip(p, 1);
    }
}

// The port record and context state of before the call come back; the
// objects the picture selected give back the references the port held.
void RestorePort(PictPlayer& p) {
    GrafPtr port = p.port;
    const GrafPort& saved = p.work->savedPort;
    // Noted before the record is copied back, which would overwrite the only mention of the
    // objects the picture selected.
    const HGDIOBJ drawn[3] = {port->pen, port->font, port->brush};
    const HGDIOBJ kept[3] = {saved.pen, saved.font, saved.brush};
    constexpr CacheKind kinds[3] = {CacheKind::Pens, CacheKind::Fonts, CacheKind::Brushes};
    std::memcpy(port, &saved, sizeof *port);
    for (int i = 0; i < 3; ++i)
        if (drawn[i] != kept[i]) AdjustCachedObject(kinds[i], kept[i], 1);
    // Has to come before the releases below: the context must let go of the picture's objects
    // first, as GDI does not delete an object that is still selected.
    RestorePortState(port);
    for (int i = 0; i < 3; ++i)
        if (drawn[i] != kept[i] && drawn[i]) ReleaseCachedObject(kinds[i], drawn[i]);
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API OSErr ML_DrawPicture(GrafPtr port, Handle pict, const Rect* destination) {
    uint32_t size = 0;
    // The handle is tested before it is dereferenced, and an emptied one counts as nil too.
    if (!pict || MemGetHandleSize(pict, &size) != noErr || !*pict) return nilHandleErr;
    if (port->clipDirty) ResetWinClipRgn(port);
    Ptr area = nullptr;
    if (MemNewPtr(&area, sizeof(PictWorkArea), 0) != noErr) {
        if (port->clipNesting != 0) DesetWinClipRgn(port);
        return memFullErr;
    }
    // p.data points straight into the block, so the block must not move while the picture plays.
    MemSetHandleLock(pict, 1);
    PictPlayer p{};
    p.port = port;
    p.work = reinterpret_cast<PictWorkArea*>(area);
    p.data = reinterpret_cast<const uint8_t*>(*pict);
    p.size = size;
    p.reader = PictReader::Handle;
    // The size word and frame come from the handle even when a reader procedure supplies
    // everything after them.
    PictWord(p);  // the picture size: ignored
    const Rect frame = PictRect(p);
    p.work->frame = frame;
    p.x0 = frame.left;
    p.y0 = frame.top;
    p.srcW = frame.right - frame.left;
    p.srcH = frame.bottom - frame.top;
    p.X0 = destination->left;
    p.Y0 = destination->top;
    p.dstW = destination->right - destination->left;
    p.dstH = destination->bottom - destination->top;
    const auto* procs = static_cast<const DrawingProcs*>(port->procs);
    // If the header was already cut short the reader stays Ended, Play runs no opcode, and the
    // call still returns noErr.
    if (procs && procs->entries[1] && p.reader != PictReader::Ended) {
        p.reader = PictReader::Procs;
        p.procsReader = reinterpret_cast<PictDataReader>(procs->entries[1]);
    }
    // The context state and the port record are saved before clipNesting is cleared and StartState
    // changes the port. The copy thus holds the caller's nesting count, which RestorePort brings
    // back for the test at the end.
    SavePortState(port);
    std::memcpy(&p.work->savedPort, port, sizeof *port);
    port->clipNesting = 0;
    StartState(p, *destination);
    Play(p);
    RestorePort(p);
    MemSetHandleLock(pict, 0);
    // Only after RestorePort, which still reads the saved port record from this area.
    MemDisposePtr(area);
    if (port->clipNesting != 0) DesetWinClipRgn(port);
    return noErr;
}
