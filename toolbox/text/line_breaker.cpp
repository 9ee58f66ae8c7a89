// The line breaker. Widths are summed in 16.16 in 64 bits; a line's width
// is rounded once at the end.
#include "text/line_breaker.h"

#include <algorithm>

#include "text/metric_cache.h"
#include "text/para_spacing.h"
#include "text/tab_rules.h"
#include "toolbox/fixed.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"

namespace text {
namespace {

constexpr uint8_t kTab = 9, kReturn = 13, kBlank = 32;
constexpr int kPrinterDevice = 2;

int16_t Held16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int64_t RoundFixed(int64_t v) {
    return (v + 0x8000) >> 16;
}

// The widths of one run at a time, and the tallest metrics met.
class RunReader {
  public:
    explicit RunReader(const Editor& e) : e_(e), context_(e.portRef) {}

    // Moves to the run holding offset i (runs are visited in order);
    // true when the run changed.
    bool Enter(int32_t i) {
        if (i < runEnd_ && run_ >= 0) return false;
        const int32_t count = e_.styles.RunCount();
        if (count == 0) {
            run_ = 0;
            runEnd_ = INT32_MAX;
            Use(StyleBefore(e_, 0), nullptr);
            return true;
        }
        run_ = e_.styles.FindRun(i);
        runEnd_ = run_ + 1 < count ? e_.styles.RunAt(run_ + 1).start : INT32_MAX;
        const auto& entry = e_.styles.EntryAt(e_.styles.RunAt(run_).entry);
        Use(entry.style, &entry);
        return true;
    }
    // Takes the metrics of a style for an empty line.
    void Touch(const RunStyle& style) { Use(style, nullptr); }

    // Character i's width; previous is the byte before it (title case).
    Fixed Width(uint8_t c, uint8_t previous) const {
        if (!widths_) return 0;
        if ((face_ & kTitleCase) == kTitleCase) c = OIUToCase(c, previous, 0, kCaseTitle);
        return widths_[c];
    }
    bool Italic() const { return (face_ & kFaceItalic) != 0; }
    Fixed HalfWidest() const { return widest_ / 2; }
    uint8_t CharSet() const { return charSet_; }
    int16_t Ascent() const { return Held16(ascent_); }
    int16_t Natural() const { return Held16(natural_); }

  private:
    void Use(const RunStyle& style, const TextRuns::Entry* entry) {
        face_ = style.face;
        charSet_ = GetCharSet(style.font);
        Fixed ascent = 0, rest = 0;
        widths_ = nullptr;
        widest_ = 0;
        if (context_.SetStyle(style)) {
            widths_ = context_.Widths();
            const FontMetrics& m = *context_.Metrics();
            ascent = m.ascent;
            rest = m.descent + m.leading;
            widest_ = m.widMax;
        } else if (entry) {
            ascent = entry->ascent;
            rest = entry->descentLeading;
        }
        ascent_ = std::max<int64_t>(ascent_, RoundFixed(ascent));
        natural_ = std::max<int64_t>(natural_, RoundFixed(int64_t(ascent) + rest));
    }
    const Editor& e_;
    MeasureContext context_;
    int32_t run_ = -1;
    int32_t runEnd_ = 0;
    const Fixed* widths_ = nullptr;
    uint16_t face_ = 0;
    uint8_t charSet_ = 0;
    Fixed widest_ = 0;
    int64_t ascent_ = 0;
    int64_t natural_ = 0;
};

// The state of one line being broken. Committed text runs to commitEnd
// (the last break opportunity); pending blanks follow it, then the pending
// word up to the current character.
struct Builder {
    int64_t committed = 0;
    int32_t commitEnd = 0;
    int64_t committedOwed = 0;  // overhang the last committed character owes
    int64_t blanks = 0;
    int32_t blankCount = 0;
    int64_t word = 0;
    int32_t wordCount = 0;
    int64_t owed = 0;
    bool inBlanks = false;
    bool breakPossible = false;
    uint8_t flags = 0;

    int64_t Pending() const { return committed + blanks + word; }
    // Blanks and word join the committed text; a break may fall here.
    void Commit(int32_t at) {
        committed += blanks + word;
        blanks = word = 0;
        blankCount = wordCount = 0;
        commitEnd = at;
        committedOwed = owed;
        breakPossible = true;
    }
};

}  // namespace

ParaStyle ParagraphAt(const Editor& e, int32_t offset) {
    const ParaStyle* style = e.paras.StyleAt(offset);
    return style ? *style : DefaultParaStyle();
}

bool StartsParagraph(const Editor& e, int32_t offset) {
    return offset <= 0 || e.text.Bytes()[offset - 1] == kReturn;
}

LineRecord BreakLine(const Editor& e, int32_t start, int32_t& next) {
    const uint8_t* text = e.text.Bytes();
    const int32_t n = e.text.Length();
    const ParaStyle para = ParagraphAt(e, start);
    const bool firstLine = StartsParagraph(e, start);
    const bool sideways = e.expandOptions & kGrowSideways;
    const int64_t limit = sideways
                              ? (int64_t(e.maximumWidth) - 2) << 16
                              : LineWidth(para, e.destination.left, e.destination.right, firstLine);
    const int64_t origin = int64_t(para.leftMargin) + (firstLine ? para.indent : 0);
    const Fixed rightEdge = Fixed(std::clamp<int64_t>(origin + limit, kFixedMin, kFixedMax));

    RunReader reader(e);
    RunReader segment(e);  // measures a tab's segment without losing the line's run
    Builder b;
    b.commitEnd = start;
    int32_t end = n;
    bool endsParagraph = true;
    uint8_t charSet = 0;
    for (int32_t i = start; i < n; ++i) {
        if (reader.Enter(i)) {
            // A change of code set between runs is a break opportunity.
            if (i > start && reader.CharSet() != charSet && b.wordCount > 0) b.Commit(i);
            charSet = reader.CharSet();
        }
        const uint8_t c = text[i];
        const uint8_t previous = i > 0 ? text[i - 1] : 0;
        if (c == kReturn) {
            if (b.wordCount > 0) b.Commit(i);
            end = i + 1;
            break;
        }
        if (c == kTab) {
            const Fixed x = Fixed(std::clamp<int64_t>(origin + b.Pending(), kFixedMin, kFixedMax));
            TabStop stop = FindTabStop(para, x, rightEdge, firstLine);
            if (stop.position > rightEdge) {
                if (i > start) {
                    b.Commit(i);
                    b.flags |= kLineWrapped;
                    end = i;
                    endsParagraph = false;
                    break;
                }
                stop.position = rightEdge;
            }
            b.Commit(i);
            const int32_t segmentEnd = TabSegmentEnd(text, i + 1, n, stop);
            const Fixed need = TabSegmentNeed(stop, x);
            const Fixed width = SegmentWidth(i + 1, segmentEnd, need, [&](int32_t k) {
                segment.Enter(k);
                return segment.Width(text[k], text[k - 1]);
            });
            b.committed += std::max<Fixed>(TabSpace(stop, x, rightEdge, width), 0);
            b.commitEnd = i + 1;
            b.owed = b.committedOwed = 0;
            b.inBlanks = false;
            b.flags |= kLineHasTab;
            if (stop.kind != kTabLeft || stop.leader != 0) b.flags |= kLineFancyTab;
            continue;
        }
        const Fixed w = reader.Width(c, previous);
        if (c == kBlank) {
            if (!b.inBlanks && b.wordCount > 0) b.Commit(i);
            b.inBlanks = true;
            b.blanks += w;
            ++b.blankCount;
            b.owed = reader.Italic() ? reader.HalfWidest() : std::max<int64_t>(b.owed - w, 0);
            continue;
        }
        const int64_t owes =
            reader.Italic() ? reader.HalfWidest() : std::max<int64_t>(b.owed - w, 0);
        if (i > start && b.Pending() + w + owes > limit) {
            const int32_t wordStart = i - b.wordCount;
            b.flags |= kLineWrapped;
            endsParagraph = false;
            if (b.breakPossible && wordStart > start) {
                end = wordStart;
            } else {
                b.Commit(i);
                end = i;
            }
            break;
        }
        b.inBlanks = false;
        b.word += w;
        ++b.wordCount;
        b.owed = owes;
    }
    if (end == n && b.wordCount > 0) b.Commit(n);
    next = end;

    // Trailing blanks are the pending ones left; they hang past the edge.
    int64_t width = b.committed + b.committedOwed;
    if (sideways && !endsParagraph) width += b.blanks;
    if (DeviceOf(e.portRef.Port()).kind == kPrinterDevice) width += kFixedOne;

    LineRecord r{};
    r.start = start;
    r.width = Held16(RoundFixed(width));
    const bool endsWithReturn = end > start && text[end - 1] == kReturn;
    r.drawn = Held16(end - start - b.blankCount - (endsWithReturn ? 1 : 0));
    r.flags = uint8_t(b.flags | (endsParagraph ? kLineEndsParagraph : 0));
    r.natural = reader.Natural();
    r.ascent = reader.Ascent();
    int64_t height = SpacedLineHeight(para, r.natural);
    if (firstLine && start > 0) {
        const int16_t before = SpaceBeforePixels(para);
        height += before;
        r.ascent = Held16(int64_t(r.ascent) + before);
    }
    if (endsParagraph) height += SpaceAfterPixels(para);
    r.height = Held16(height);
    return r;
}

LineRecord EmptyLine(const Editor& e, int32_t offset) {
    RunReader reader(e);
    const bool empty = e.text.Length() == 0;
    reader.Touch(empty && e.hasPending ? e.pending : StyleBefore(e, offset));
    const ParaStyle para = ParagraphAt(e, offset);
    LineRecord r{};
    r.start = offset;
    r.width = empty ? 0 : -1;
    r.flags = kLineEndsParagraph;
    r.natural = reader.Natural();
    r.ascent = reader.Ascent();
    int64_t height = SpacedLineHeight(para, r.natural);
    if (offset > 0) {
        const int16_t before = SpaceBeforePixels(para);
        height += before;
        r.ascent = Held16(int64_t(r.ascent) + before);
    }
    height += SpaceAfterPixels(para);
    r.height = Held16(height);
    return r;
}

}  // namespace text
