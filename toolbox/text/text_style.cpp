// The two forms of a text style, the face word's exclusive pairs, and the
// reduction of a run's colour to a classic colour constant.
#include "toolbox/text_measure.h"

const FaceExclusion kFaceExclusions[9] = {
    {kFaceUnderline, kWordUnderline | kDoubleUnderline},
    {kWordUnderline, kFaceUnderline | kDoubleUnderline},
    {kDoubleUnderline, kFaceUnderline | kWordUnderline},
    {kFaceCondense, kFaceExtend},
    {kFaceExtend, kFaceCondense},
    {kSuperscript, kSubscript},
    {kSubscript, kSuperscript},
    {kAllCaps, kAllLowerCase},
    {kAllLowerCase, kAllCaps},
};

uint16_t SetFaceBits(uint16_t face, uint16_t set) {
    const bool title = (set & kTitleCase) == kTitleCase;
    for (const FaceExclusion& e : kFaceExclusions) {
        if (!(set & e.bit)) continue;
        if (title && (e.bit & kTitleCase)) continue;
        face = uint16_t(face & ~e.clears);
    }
    return uint16_t(face | set);
}

RunStyle ToRunStyle(const TextStyle& s) {
    return {s.font, s.size, s.face, s.colour.red, s.colour.green, s.colour.blue};
}

TextStyle ToTextStyle(const RunStyle& s) {
    return {s.font, s.face, s.size, {s.red, s.green, s.blue}};
}

namespace {

constexpr int32_t kBlack = 33, kWhite = 30;
// Indexed by the top bits of red (4), green (2) and blue (1).
constexpr int32_t kStandardColours[8] = {kBlack, 409, 341, 273, 205, 137, 69, kWhite};
constexpr uint32_t kLightFrom = 0x7700;

}  // namespace

int32_t ReducedColour(uint16_t red, uint16_t green, uint16_t blue, bool standardColours) {
    if (standardColours)
        return kStandardColours[(red >> 15) << 2 | (green >> 15) << 1 | blue >> 15];
    const uint32_t light = blue / 8u + green / 2u + red / 4u + red / 16u;
    return light < kLightFrom ? kBlack : kWhite;
}
