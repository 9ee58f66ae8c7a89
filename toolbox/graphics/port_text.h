// What the text calls share (internal to QXTOOLS): the font realisation,
// the small bitmap font rule, condensed and extended spacing, faked bold and
// a run prepared for drawing or measuring.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"
#include "win/gdi_text.h"

namespace graphics {

// The scale of a small bitmap font (text size / (ascent + descent) of the
// metrics), or 0 when the rule does not apply: a size above 7 points, a
// printer port, a TrueType or font-manager face, or a vector font.
GRAPHICS_INTERNAL Fixed SmallFontScaleOf(GrafPtr port, const TEXTMETRICA& metrics);
// Pixels added to every character for condensed (negative) or extended text,
// from the font's average character width; 0 for other faces. Condense wins.
GRAPHICS_INTERNAL int32_t ExtraSpacing(GrafPtr port, int32_t averageWidth);
// Brings the port's selected font up to date with its text settings.
GRAPHICS_INTERNAL void RealiseFont(GrafPtr port);
// The escapement of fonts realised from now on (tenths of a degree).
GRAPHICS_INTERNAL void SetTextAngle(int16_t angle);
// The run in Windows ANSI when the port maps text (a single-byte set), as
// a copy: the caller's bytes are never written.
GRAPHICS_INTERNAL std::string WindowsText(GrafPtr port, const uint8_t* bytes, int32_t count);
// The text's extent on the context (the older extent call under Win32s).
GRAPHICS_INTERNAL SIZE Extent(HDC dc, const std::string& text);

// A run ready to draw or measure: bold cleared for its lifetime when it must
// be faked, the font realised, the reference context's metrics read, the
// small-font scale and the extra spacing known, the text in Windows ANSI.
class PreparedText {
  public:
    PreparedText(GrafPtr port, const uint8_t* bytes, int32_t count);
    ~PreparedText();
    PreparedText(const PreparedText&) = delete;
    PreparedText& operator=(const PreparedText&) = delete;

    // The width the measuring calls report, for an extent of the text.
    int32_t Width(SIZE extent) const;

    GrafPtr port;
    bool fakedBold;
    TEXTMETRICA metrics;
    Fixed scale;    // small bitmap font, else 0
    int32_t extra;  // condensed or extended spacing, else 0
    std::string text;
};

}  // namespace graphics
