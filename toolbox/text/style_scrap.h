// The "styl" style scrap: how text styles enter and leave an editor (the
// clipboard, stored field values, layout text). In memory a handle in the
// machine's order:
//
//   offset      size  field
//   0           2     element count n (int16)
//   2 + 20 i    4     start offset of the run (int32)
//   +4          2     line height: ascent + descent + leading, rounded
//   +6          2     ascent, rounded
//   +8          2     font number
//   +10         2     face word
//   +12         2     size
//   +14         6     red, green, blue (uint16)
//
// Stored, every field is big-endian (SwapStyleScrap), so the face word's
// first byte is the port face and its second the extended flags. The
// clipboard's companion type "xSTY" (two bytes holding 256) says the
// extended flags are meant; without it they are cleared (QTEClearXStyle).
//
// Every scrap is untrusted: nothing is read past its handle, and
// ReadStyleScrap checks one before its runs are used.
#pragma once

#include <cstdint>
#include <vector>

#include "text/style_modes.h"
#include "toolbox/text_measure.h"
#include "toolbox/types.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

constexpr int32_t kStyleScrapHead = 2;
constexpr int32_t kStyleElementSize = 20;
constexpr int32_t kMaxScrapElements = 32767;  // the count is 16 bits
constexpr int16_t kDamagedStyleData = 6;      // the editor's error for a scrap that fails

// Bytes of a scrap of n elements.
constexpr int64_t StyleScrapBytes(int64_t n) {
    return kStyleScrapHead + kStyleElementSize * n;
}

// The element count the handle really holds: its stored count when the
// elements fit, else -1.
int32_t StyleScrapCount(Handle scrap);

// Element i's fields. The size reads as 12 when it is 0 or below.
struct StyleElement {
    int32_t start;
    int16_t height;
    int16_t ascent;
    RunStyle style;
};
StyleElement ReadStyleElement(Handle scrap, int32_t i);
// Writes element j (the handle holds it): the style with its measured
// ascent and descent + leading, rounded.
void WriteStyleElement(Handle scrap, int32_t j, int32_t start, const RunStyle& style, Fixed ascent,
                       Fixed descentLeading);

// The rule for the starts of either scrap form, element by element: a
// start below 0 or not above the one before fails the scrap; a first start
// above 0 is mended to 0; runs starting at or past the text's length are
// left out (the first always stays).
class ScrapStarts {
  public:
    explicit ScrapStarts(int32_t textLength) : textLength_(textLength) {}
    // False when the scrap fails; else start mended and keep set.
    bool Take(int32_t index, int32_t& start, bool& keep);
    bool Mended() const { return mended_; }

  private:
    int32_t textLength_;
    int32_t previous_ = -1;
    bool mended_ = false;
};

// A scrap's runs as they may be used for a text of textLength bytes:
// starts relative to the text, the first at 0, rising strictly, each below
// textLength (those at or past it dropped). damaged: the scrap failed the
// check (its elements run past the handle, a count below 0, a start below
// 0 or not rising) and must not be used, or it was mended (its first start
// was above 0 and its first run now begins at 0).
struct ScrapRuns {
    std::vector<StyleElement> runs;
    bool damaged = false;
    bool usable = true;
};
ScrapRuns ReadStyleScrap(Handle scrap, int32_t textLength);

// Applies the values by the mode to every element; with remeasure and a
// mode touching font, face or size, heights and ascents are measured again
// on the current port.
void ApplyToStyleScrap(Handle scrap, const RunStyle& values, int16_t mode, bool remeasure);

// QTEClearXStyle: every face word loses its extended flags, sizes of 0 or
// below become 12.
void ClearExtendedFlags(Handle scrap);

// The pending style's scrap: one element at start 0 (false when the handle
// cannot be sized).
bool MakePendingScrap(Handle scrap, const RunStyle& style);

// Measures the style on the subsystem's port: ascent and descent + leading
// (both 0 without a port).
void MeasureRunStyle(const RunStyle& style, Fixed& ascent, Fixed& descentLeading);

// direction 0: machine order to stored (big-endian) order; any other value
// the reverse. The count is read in machine order; elements past the
// handle are left alone.
void SwapStyleScrap(Handle scrap, int16_t direction);

}  // namespace text

#pragma GCC visibility pop
