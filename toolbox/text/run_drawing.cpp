// Drawing one run with the extended flags: raised or lowered, case changed
// on a copy, small capitals and word underline in pieces, lines for
// strike-through, small-capital underline and double underline; turned
// about its frame at 900, 1800 and 2700. The pen ends on the baseline the
// run started from.
#include <algorithm>
#include <cstring>
#include <vector>

#include "text/face_rules.h"
#include "text/metric_cache.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "toolbox/text_measure.h"
#include "win/gdi.h"

namespace text {
namespace {

// Piece offsets and lengths are passed to the port as 16-bit values, so longer runs are cut to
// this.
constexpr int32_t kMaxRun = 32767;
constexpr int16_t kOpaqueMode = 0, kBackgroundColourMode = 3;

// Positions of the run's own frame turned about the port's rectangle.
class Turn {
  public:
    Turn(const Rect& frame, int16_t angle) : frame_(frame) {
        const int a = angle % 3600;
        // A negative remainder is brought into 0 to 3599, so -900 becomes 2700. An angle that is
        // no quarter turn keeps plain positions, yet Turned() stays true and the text is still
        // drawn at its angle.
        quarter_ = a < 0 ? a + 3600 : a;
        turned_ = quarter_ != 0;
        if (quarter_ % 900) quarter_ = 0;
    }
    bool Turned() const { return turned_; }
    // Sideways (900, 2700): a horizontal line of the run is vertical.
    bool Sideways() const { return quarter_ == 900 || quarter_ == 2700; }
    void MoveTo(GrafPtr port, int32_t x, int32_t y) const {
        // In a frame with left and top 0 and bottom 100, the run position (10, 20) at 900 becomes
        // h 20, v 90. Moving along the run then goes up the port.
        const int32_t dx = x - frame_.left, dy = y - frame_.top;
        int32_t h = x, v = y;
        switch (quarter_) {
            case 900:
                h = frame_.left + dy, v = frame_.bottom - dx;
                break;
            case 1800:
                h = frame_.right - dx, v = frame_.bottom - dy;
                break;
            case 2700:
                h = frame_.right - dy, v = frame_.top + dx;
                break;
            default:
                break;
        }
        ML_MoveTo(port, int16_t(h), int16_t(v));
    }
    void LineTo(GrafPtr port, int32_t x, int32_t y) const {
        // The end point is needed in port coordinates, so the pen is moved there by MoveTo and
        // read back, then returned to where it was before the line is drawn.
        Point from;
        ML_GetPen(port, &from);
        MoveTo(port, x, y);
        Point to;
        ML_GetPen(port, &to);
        ML_MoveTo(port, PointH(from), PointV(from));
        ML_LineTo(port, PointH(to), PointV(to));
    }

  private:
    Rect frame_;
    int quarter_ = 0;
    bool turned_ = false;
};

// The run's bytes as drawn: a converted copy for case changes and small
// capitals, in a block that may be refused (then the caller's bytes are
// drawn as they are).
class DrawnText {
  public:
    DrawnText(const uint8_t* text, int32_t count, uint16_t face) : bytes_(text) {
        // kTitleCase serves as the mask for all three case changes, so it has to contain the bits
        // of kAllCaps and kAllLowerCase.
        const uint16_t caseBits = face & kTitleCase;
        if (!caseBits && !(face & kSmallCaps)) return;
        Ptr copy = nullptr;
        if (MemNewPtr(&copy, uint32_t(count), 0) != noErr || !copy) return;
        copy_ = reinterpret_cast<uint8_t*>(copy);
        std::memcpy(copy_, text, size_t(count));
        if (caseBits == kAllCaps) OIUChangeCase(copy_, count, 0, 0, kCaseUpper);
        if (caseBits == kAllLowerCase) OIUChangeCase(copy_, count, 0, 0, kCaseLower);
        if (caseBits == kTitleCase) OIUChangeCase(copy_, count, 0, 0, kCaseTitle);
        if (face & kSmallCaps) {
            small_.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i) {
                const uint8_t upper = OIUToCase(copy_[i], 0, 0, kCaseUpper);
                // Worked out after any case change. In "Ab" the A stays full size, while b is
                // stored as B and marked small. Under all capitals no letter is left to mark.
                small_[size_t(i)] = upper != copy_[i] && OIUIsCase(copy_[i], 0, kCaseLower);
                copy_[i] = upper;
            }
        }
        bytes_ = copy_;
    }
    ~DrawnText() {
        if (copy_) MemDisposePtr(reinterpret_cast<Ptr>(copy_));
    }
    // Two objects holding the same block would both dispose of it.
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;

    const uint8_t* Bytes() const { return bytes_; }
    // The marks are empty without small capitals and also when the copy was refused. Each byte
    // then counts as full size.
    bool Small(int32_t i) const { return !small_.empty() && small_[size_t(i)]; }

  private:
    const uint8_t* bytes_;
    uint8_t* copy_ = nullptr;
    std::vector<bool> small_;
};

// Coordinates are those of the unturned run, and DrawLine turns them. The line includes the pixel
// at to, which is why callers pass the right edge less 1.
struct Line {
    int32_t from;
    int32_t to;
    int32_t y;
    int16_t thickness;
};

void DrawLine(GrafPtr port, const Turn& turn, const Line& line) {
    // A run without width gives to = from - 1 and draws no line.
    if (line.to < line.from) return;
    const int16_t t = std::max<int16_t>(line.thickness, 1);
    // The thickness lies across the line, so it becomes the pen's width when the line turns
    // vertical.
    if (turn.Sideways())
        ML_PenSize(port, t, 1);
    else
        ML_PenSize(port, 1, t);
    turn.MoveTo(port, line.from, line.y);
    turn.LineTo(port, line.to, line.y);
}

int32_t PrinterScaled(GrafPtr port, int32_t pixels) {
    if (port->portKind != kPrinterPort) return pixels;
    const HDC dc = port->refDC ? port->refDC : port->dc;
    // Distances are counted at 72 to the inch. On a 300 dpi printer, 1 becomes 4 and 3 becomes 12
    // after the division drops its fraction.
    return pixels * GetDeviceCaps(dc, LOGPIXELSX) / 72;
}

}  // namespace
}  // namespace text

using namespace text;

int32_t DrawStyledRun(GrafPtr port, const StyledRun& run) {
    const int32_t count = std::clamp<int32_t>(run.count, 0, kMaxRun);
    const uint16_t word = run.face;
    const Turn turn(run.frame, run.angle);
    PenState pen;
    ML_GetPenState(port, &pen);
    // Text mode, size and face are kept apart from the pen state and restored one by one at the
    // end.
    const int16_t savedMode = port->txMode, savedSize = port->txSize;
    const uint8_t savedFace = port->txFace;

    const DrawnFace drawn = DrawnFaceOf(word, run.size);
    // With an ascent of 12, superscript goes up 6 and subscript down 3. If both bits are set,
    // superscript wins.
    int32_t baseline = run.v;
    if (word & kSuperscript)
        baseline -= run.ascent / 2;
    else if (word & kSubscript)
        baseline += run.ascent / 4;

    const DrawnText text(run.text, count, word);
    const bool smallCaps = word & kSmallCaps;
    const bool wordUnderline = word & kWordUnderline;
    // White text drawn in the background colour: its lines clear too.
    if (port->txMode == kBackgroundColourMode) ML_PenMode(port, kPatBic);

    // Blanks between underlined words draw nothing but in opaque mode: they
    // are stepped over by their cached widths (the underline's own), which
    // spares two font changes a word.
    const Measured blanks = wordUnderline && port->txMode != kOpaqueMode
                                ? LookUp(port, Usable({port->txFont, run.size, word, 0, 0, 0}))
                                : Measured{-1, nullptr, nullptr};

    std::vector<Line> lines;
    int32_t x = run.h;
    // The run is cut where small and full-size letters meet and, under word underline, where words
    // and blanks meet: "Hi you" gives "Hi", the blank and "you". With neither flag the whole run
    // is one piece.
    for (int32_t first = 0; first < count;) {
        const bool small = text.Small(first);
        const bool blank = IsBlank(text.Bytes()[first]);
        int32_t end = first + 1;
        while (end < count && (!smallCaps || text.Small(end) == small) &&
               (!wordUnderline || IsBlank(text.Bytes()[end]) == blank))
            ++end;
        const int16_t n = int16_t(end - first);
        if (blank && blanks.widths) {
            // The sum is 16.16 fixed point, and adding 0x8000 rounds it to the nearest pixel: 5.5
            // becomes 6. Only x moves, as the next piece places the pen itself.
            x += int32_t((SumWidths(blanks.widths, word, text.Bytes() + first, n) + 0x8000) >> 16);
            first = end;
            continue;
        }
        uint8_t face = drawn.face;
        // Without small capitals the port's own underline is switched on for words and off for
        // blanks. With them, each word gets a queued line instead.
        if (wordUnderline && !smallCaps)
            face = blank ? uint8_t(face & ~kPortUnderline) : uint8_t(face | kPortUnderline);
        ML_TextFace(port, face);
        ML_TextSize(port, small ? SmallCapsSize(drawn.size) : drawn.size);
        turn.MoveTo(port, x, baseline);
        int32_t advance;
        // Turned text need not move the pen along h, so its advance is measured. Otherwise the
        // advance is the distance the pen went from x, which depends on MoveTo having just put it
        // there.
        if (turn.Turned()) {
            ML_DrawAngleText(port, text.Bytes(), int16_t(first), n, run.angle);
            advance = ML_TextWidth(port, text.Bytes(), int16_t(first), n);
        } else {
            ML_DrawText(port, text.Bytes(), int16_t(first), n);
            advance = PointH(port->pnLoc) - x;
        }
        if (wordUnderline && smallCaps && !blank)
            lines.push_back({x, x + advance - 1, baseline + 1, 1});
        x += advance;
        first = end;
    }

    const int16_t size = drawn.size;
    if (word & kStrikeThrough) {
        // The thickness is a twelfth of the size, but at least 1. With size 24, ascent 20, descent
        // 6 and baseline 100, the step is 2 and the line is at 100 + 6 - 13 - 2 = 91. The baseline
        // used here already includes any superscript or subscript shift.
        const int32_t step = size / 12;
        int32_t y;
        if (word & kSuperscript)
            y = baseline + (size < 12 ? -1 : 1) - run.ascent / 4 - step;
        else if (word & kSubscript)
            y = baseline + (size < 12 ? -2 : 2) - run.ascent / 4 - step;
        else
            y = baseline + run.descent - (run.ascent + run.descent) / 2 - step;
        lines.push_back({run.h, x - 1, y, int16_t(std::max(step, 1))});
    }
    // One line under the whole run, blanks included, at the same height as the word lines above.
    if (smallCaps && (word & kFaceUnderline)) lines.push_back({run.h, x - 1, baseline + 1, 1});
    if (word & kDoubleUnderline) {
        lines.push_back({run.h, x - 1, baseline + PrinterScaled(port, 1), 1});
        lines.push_back({run.h, x - 1, baseline + PrinterScaled(port, 3), 1});
    }
    // Lines wait until the text is done, because those for the whole run need the final x and
    // drawing them changes the pen's size and place.
    for (const Line& line : lines) DrawLine(port, turn, line);

    // The saved state goes back first, since it would undo the final move. That move uses run.v
    // and not the shifted baseline, so the next run starts level.
    ML_SetPenState(port, &pen);
    turn.MoveTo(port, x, run.v);
    ML_TextMode(port, savedMode);
    ML_TextSize(port, savedSize);
    ML_TextFace(port, savedFace);
    return x - run.h;
}

namespace {

constexpr int32_t kBlackConstant = 33, kWhiteConstant = 30;
constexpr int16_t kTextOr = 1;
constexpr int kLeaderBatch = 32;

}  // namespace

void SetUpRunPort(const PortRef& ref, const RunStyle& style, bool standardColours) {
    GrafPtr port = ref.Port();
    if (!port) return;
    const RunStyle usable = Usable(style);
    const DrawnFace drawn = DrawnFaceOf(usable.face, usable.size);
    // The port is only told about values that differ from what it already has.
    if (port->txFont != usable.font) ML_TextFont(port, usable.font);
    if (port->txFace != drawn.face) ML_TextFace(port, drawn.face);
    if (port->txSize != drawn.size) ML_TextSize(port, drawn.size);
    const int32_t reduced = ReducedColour(style.red, style.green, style.blue, standardColours);
    if (ref.colour) {
        ML_BackColor(port, reduced == kBlackConstant ? kWhiteConstant : kBlackConstant);
        const RGBColor rgb{style.red, style.green, style.blue};
        ML_RGBForeColor(port, &rgb);
    } else {
        ML_ForeColor(port, reduced);
        ML_BackColor(port, kWhiteConstant);
        // DrawStyledRun looks for this mode and then draws its lines with the clearing pen as
        // well. ResetRunPort puts the text mode back.
        if (reduced == kWhiteConstant) ML_TextMode(port, kBackgroundColourMode);
    }
}

void ResetRunPort(GrafPtr port) {
    ML_TextMode(port, kTextOr);
    ML_TextFace(port, 0);
    ML_PenNormal(port);
    // An all-zero pattern is white. Font and size are not reset here, and SetUpRunPort compares
    // them afresh for the next run.
    const Pattern white{};
    ML_BackPat(port, &white);
    ML_ForeColor(port, kBlackConstant);
    ML_BackColor(port, kWhiteConstant);
}

void FillWithLeader(GrafPtr port, uint8_t character, uint16_t face, int32_t width) {
    const int32_t each = StyleWidth(port, face, &character, 1);
    // The test also guards the division below against a character without width.
    if (each <= 0 || width <= 0) return;
    uint8_t batch[kLeaderBatch];
    std::memset(batch, character, sizeof batch);
    // Only whole characters are drawn: a width of 100 with 7 for each gives 14 copies and leaves 2
    // over. 70 copies go out as 32, 32 and 6, each batch starting where the pen stopped. The port
    // must already be set to the face that was measured.
    for (int32_t copies = width / each; copies > 0; copies -= kLeaderBatch)
        ML_DrawText(port, batch, 0, int16_t(std::min(copies, kLeaderBatch)));
}
