// Style modes, toggling and continuity.
#include "text/style_modes.h"

#include <algorithm>

namespace text {
namespace {

// The bits setting `given` clears: each bit's exclusive partners, all
// capitals and all lower case kept together when both are given.
uint16_t ExcludedBy(uint16_t given) {
    const bool title = (given & kTitleCase) == kTitleCase;
    uint16_t cleared = 0;
    for (const FaceExclusion& e : kFaceExclusions) {
        if (!(given & e.bit)) continue;
        if (title && (e.bit & kTitleCase)) continue;
        cleared = uint16_t(cleared | e.clears);
    }
    return cleared;
}

// The given bits already present are noted before exclusions are cleared; toggle drops those and
// sets the rest. For bits without exclusions or case rules, toggling 0x03 on a face of 0x01 finds
// 0x01 present and returns 0x02.
uint16_t ChangedFace(uint16_t face, uint16_t given, bool toggle) {
    if (given == 0) return 0;
    uint16_t present = uint16_t(face & given);
    // Title case is both case bits together, so one of them alone does not count as present:
    // toggling it on a title-case face leaves that bit set instead of clearing it.
    if ((present & kTitleCase) && (face & kTitleCase) == kTitleCase)
        present = uint16_t(present & ~kTitleCase);
    face = uint16_t(face & ~ExcludedBy(given));
    if (!toggle) return uint16_t(face | given);
    return uint16_t((face & ~present) | (given & ~present));
}

}  // namespace

RunStyle ChangedStyle(const RunStyle& style, const RunStyle& values, int16_t mode) {
    RunStyle s = style;
    if (mode & kModeFont) s.font = values.font;
    // Adding wins when both size bits are set. The sum is formed in 32 bits, so 32000 + 1000 is
    // held at 32767 instead of wrapping.
    if (mode & kModeAddSize)
        s.size = int16_t(std::clamp<int32_t>(s.size + values.size, INT16_MIN, INT16_MAX));
    else if (mode & kModeSize)
        s.size = values.size;
    if (mode & kModeColour) {
        s.red = values.red;
        s.green = values.green;
        s.blue = values.blue;
    }
    if (mode & (kModeFace | kModeToggle))
        s.face = ChangedFace(s.face, values.face, (mode & kModeToggle) != 0);
    return s;
}

void Continuity::Add(const RunStyle& next) {
    sameFont_ = sameFont_ && next.font == first_.font;
    sameSize_ = sameSize_ && next.size == first_.size;
    sameColour_ = sameColour_ && next.red == first_.red && next.green == first_.green &&
                  next.blue == first_.blue;
    allPlain_ = allPlain_ && next.face == 0;
    uint16_t face = next.face;
    // Without this, title case followed by a run with just one of its bits would report that bit
    // as common, though the two runs look different. Both bits are dropped instead.
    if ((face & kTitleCase) != (face_ & kTitleCase)) face = uint16_t(face & ~kTitleCase);
    face_ = uint16_t(face_ & face);
}

RunStyle Continuity::Style() const {
    RunStyle s = first_;
    s.face = face_;
    return s;
}

int16_t Continuity::ContinuousMode(int16_t requested) const {
    // A plain first style is continuous only if every later one is plain too; a styled first needs
    // at least one face bit left in common.
    const bool faceContinuous = first_.face == 0 ? allPlain_ : face_ != 0;
    int16_t kept = requested;
    if (!sameFont_) kept = int16_t(kept & ~kModeFont);
    if (!sameSize_) kept = int16_t(kept & ~(kModeSize | kModeAddSize));
    if (!sameColour_) kept = int16_t(kept & ~kModeColour);
    if (!faceContinuous) kept = int16_t(kept & ~(kModeFace | kModeToggle));
    return kept;
}

int16_t RangeMode(int16_t mode, uint16_t givenFace, uint16_t commonFace) {
    // With mode 0x24 and no shared bit the result is 0x06: size stays, toggle gives way to setting
    // the face.
    if (!(mode & kModeToggle) || (givenFace & commonFace)) return mode;
    return int16_t((mode & ~kModeToggle) | kModeFace);
}

}  // namespace text
