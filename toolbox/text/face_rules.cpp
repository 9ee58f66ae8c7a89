// The port face and size a face word asks for, and stored values made safe.
#include "text/face_rules.h"

#include <algorithm>

#include "toolbox/font_table.h"

namespace text {
namespace {

// Turns a stored style into values a port can use; DrawnFaceOf repairs the size before halving it,
// so a stored 0 becomes 12 and a superscript of it 7.
constexpr int16_t kDefaultSize = 12;
constexpr int16_t kHalvedExactFrom = 16;
constexpr int16_t kFallbackFont = 1;

}  // namespace

int16_t UsableSize(int16_t size) {
    return size > 0 ? size : kDefaultSize;
}

int16_t HalfSize(int16_t size) {
    // The added 1 keeps size 1 from halving to 0, and 15 and 16 both give 8.
    return int16_t(size < kHalvedExactFrom ? size / 2 + 1 : size / 2);
}

int16_t SmallCapsSize(int16_t size) {
    return std::max<int16_t>(1, int16_t(size - size / 4));
}

DrawnFace DrawnFaceOf(uint16_t faceWord, int16_t size) {
    uint8_t face = uint8_t(faceWord >> 8);
    if (faceWord & kWordUnderline) face |= kPortUnderline;
    // Runs after word underline has added its bit, so small capitals clear that one too.
    if ((faceWord & kSmallCaps) && (faceWord & (kFaceUnderline | kWordUnderline)))
        face = uint8_t(face & ~kPortUnderline);
    size = UsableSize(size);
    if (faceWord & (kSuperscript | kSubscript)) size = HalfSize(size);
    return {face, size};
}

RunStyle Usable(RunStyle style) {
    style.size = UsableSize(style.size);
    uint8_t name[256] = {0};
    GetFontName(style.font, name);
    if (name[0] == 0) style.font = kFallbackFont;
    return style;
}

}  // namespace text
