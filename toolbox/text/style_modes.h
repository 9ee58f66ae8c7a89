// Changing a text style by a style mode, and the continuity of styles over
// a range: the rules the editor's Style menu and its queries share.
//
// Modes (bits): font, face, size, colour, add the given size, toggle the
// given face bits; kModeAll is font, face, size and colour.
#pragma once

#include <cstdint>

#include "toolbox/text_measure.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

enum : int16_t {
    kModeFont = 0x01,
    kModeFace = 0x02,
    kModeSize = 0x04,
    kModeColour = 0x08,
    kModeAddSize = 0x10,
    kModeToggle = 0x20,
    kModeAll = 0x0F,
};

// Whether the mode changes what a style measures like (font, face or size).
inline bool ModeChangesMetrics(int16_t mode) {
    return (mode & (kModeFont | kModeFace | kModeSize | kModeAddSize | kModeToggle)) != 0;
}

// The style after the mode's values are applied. Face: a given face word of
// 0 makes the face plain; otherwise the bits the given ones exclude are
// cleared, then the given bits are set, or with toggle each given bit is
// flipped. Toggling case bits on a title-case word does not count the case
// bits as present. Sizes added are held in the 16-bit range.
RunStyle ChangedStyle(const RunStyle& style, const RunStyle& values, int16_t mode);

// Continuity over a sequence of styles, fed one at a time from the first.
class Continuity {
  public:
    explicit Continuity(const RunStyle& first) : first_(first), face_(first.face) {}
    void Add(const RunStyle& next);
    // The face bits every style had (case bits dropped where they differed).
    uint16_t Face() const { return face_; }
    // The first style with the common face.
    RunStyle Style() const;
    // The requested mode reduced to the attributes that stayed continuous.
    int16_t ContinuousMode(int16_t requested) const;

  private:
    RunStyle first_;
    uint16_t face_;
    bool sameFont_ = true;
    bool sameSize_ = true;
    bool sameColour_ = true;
    bool allPlain_ = true;
};

// Applying toggle to a range keeps toggle only when the range's common face
// shares a bit with the given face; otherwise the bits are set everywhere.
int16_t RangeMode(int16_t mode, uint16_t givenFace, uint16_t commonFace);

}  // namespace text

#pragma GCC visibility pop
