// Text styles and their measurement: the 12-byte text style and its
// in-memory form, the face word with its extended flags, a process-wide
// cache of four measured styles, the five exported width and drawing calls,
// and the drawing of one styled run (superscript, subscript, small capitals,
// case changes, word and double underline, strike-through) at an angle.
//
// Text is in the Macintosh character set. Widths are Fixed (16.16) and
// become whole pixels only when a caller asks for pixels: the sum of a run's
// widths is rounded once (add one half, drop the fraction).
//
// Every call measures and draws in the port that the program's current-port
// variable names at the time of the call (the PortRef recorded by
// ML_QTEInit); with no variable recorded, or none current, widths are 0 and
// nothing is drawn.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"

#define TEXT_INTERNAL __attribute__((visibility("default")))

// ---- Styles ---------------------------------------------------------------------
// The text style as it crosses the interface and sits in style scraps:
// font number (an index of the font table), face word, size in points,
// colour.
struct TextStyle {
    int16_t font;
    uint16_t face;
    int16_t size;
    RGBColor colour;
};
static_assert(sizeof(TextStyle) == 12);
static_assert(offsetof(TextStyle, face) == 2 && offsetof(TextStyle, size) == 4 &&
              offsetof(TextStyle, colour) == 6);

// The face word: the port's face in the high byte, the extended flags in the
// low byte.
enum : uint16_t {
    kFaceBold = 0x0100,
    kFaceItalic = 0x0200,
    kFaceUnderline = 0x0400,
    kFaceOutline = 0x0800,
    kFaceShadow = 0x1000,
    kFaceCondense = 0x2000,
    kFaceExtend = 0x4000,

    kStrikeThrough = 0x0001,
    kSmallCaps = 0x0002,
    kSuperscript = 0x0004,
    kSubscript = 0x0008,
    kAllCaps = 0x0010,        // alone
    kAllLowerCase = 0x0020,   // alone
    kTitleCase = 0x0030,      // both case bits
    kWordUnderline = 0x0040,  // blanks are not underlined
    kDoubleUnderline = 0x0080,

    kExtendedFlags = 0x00FF,
    kAnyUnderline = kFaceUnderline | kWordUnderline | kDoubleUnderline,
};

// Face bits that exclude each other: setting `bit` clears `clears`.
struct FaceExclusion {
    uint16_t bit;
    uint16_t clears;
};
TEXT_INTERNAL extern const FaceExclusion kFaceExclusions[9];
// The face word with the bits of `set` turned on, each first clearing the
// bits it excludes; all capitals and all lower case set together (title
// case) do not clear each other.
TEXT_INTERNAL uint16_t SetFaceBits(uint16_t face, uint16_t set);

// The in-memory style of the style tables, run arrays and the metric cache.
// Equal only when all six values are: the colour takes part, also in the
// cache.
struct RunStyle {
    int16_t font;
    int16_t size;
    uint16_t face;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    friend bool operator==(const RunStyle&, const RunStyle&) = default;
};
TEXT_INTERNAL RunStyle ToRunStyle(const TextStyle& style);
TEXT_INTERNAL TextStyle ToTextStyle(const RunStyle& style);

// A measured style, all Fixed. Leading is the font's external leading; the
// plain ascent and descent are the font's before superscript, subscript or
// double underline changed them.
struct FontMetrics {
    Fixed ascent;
    Fixed descent;
    Fixed leading;
    Fixed widMax;
    Fixed plainAscent;
    Fixed plainDescent;
    Fixed reserved[4];  // zero
};

// Where the calls draw: the program's current-port variable (read at every
// call), whether colours are set as RGB (nonzero) or reduced to the classic
// constants (0), and the option value the last OTBDrawStringPtr gave.
struct PortRef {
    GrafPtr* current;
    int16_t colour;
    int16_t option;
    GrafPtr Port() const { return current ? *current : nullptr; }
};
// The PortRef made from what ML_QTEInit recorded.
TEXT_INTERNAL PortRef SubsystemPortRef();

// ---- The metric cache ----------------------------------------------------------
// Four entries, each a style measured on one device (its kind and
// resolution): the metrics and 257 widths (codes 0-255, then one
// double-byte character of the font's code set). QTEInit allocates it and
// QTEShutdown releases it; without it (or with all four entries held) the
// width calls measure like the port itself.
enum : int { kMetricCacheEntries = 4, kWidthEntries = 257 };

// Allocates the cache with every entry free (nothing when it exists); false
// when memory runs out.
TEXT_INTERNAL bool AllocateMetricCache();
// Frees it. No MeasureContext may be alive.
TEXT_INTERNAL void ReleaseMetricCache();

// A style set into a context is looked up in the cache and its entry is
// held: while the context reads it, no other style replaces that entry (a
// miss takes a free entry, else the least recently used one not held). When
// all four are held the style cannot be set (SetStyle answers false and the
// context has no widths).
class TEXT_INTERNAL MeasureContext {
  public:
    explicit MeasureContext(PortRef portRef);
    ~MeasureContext();
    MeasureContext(const MeasureContext&) = delete;
    MeasureContext& operator=(const MeasureContext&) = delete;

    // Measures the style on the current port when the cache lacks it.
    bool SetStyle(const RunStyle& style);
    const RunStyle& Style() const { return style_; }
    const Fixed* Widths() const { return widths_; }  // null without a style
    const FontMetrics* Metrics() const { return metrics_; }
    const PortRef& Ref() const { return ref_; }

  private:
    void Release();
    PortRef ref_;
    RunStyle style_{};
    const Fixed* widths_ = nullptr;
    const FontMetrics* metrics_ = nullptr;
    int entry_ = -1;
};

// The sum of the widths of bytes [0, count), mapped by title case first when
// the face says so (each character by the one before it); 16.16.
TEXT_INTERNAL int64_t SumWidths(const Fixed* widths, uint16_t face, const uint8_t* text,
                                int32_t count);

// ---- Runs ----------------------------------------------------------------------
// The classic colour constant a run colour is drawn in: by the top bits of
// red, green and blue under the standard-colour option, else black or white
// by luminance.
TEXT_INTERNAL int32_t ReducedColour(uint16_t red, uint16_t green, uint16_t blue,
                                    bool standardColours);
// Sets the port up for a run of the style: font, face and size (changed only
// where they differ), the colours as the PortRef wants them; white text
// without RGB colour draws in mode 3. ResetRunPort restores text mode 1,
// face 0, the normal pen, the white background pattern, black on white.
TEXT_INTERNAL void SetUpRunPort(const PortRef& ref, const RunStyle& style, bool standardColours);
TEXT_INTERNAL void ResetRunPort(GrafPtr port);

// One run to draw. (h, v) is the left end of the baseline in the run's own
// (unturned) frame; ascent and descent are the line's. At an angle that is
// not a multiple of 3600 the text is drawn turned, and for 900, 1800 and
// 2700 every position is turned about `frame` (the rectangle as the port
// sees it).
struct StyledRun {
    const uint8_t* text;
    int32_t count;  // at most 32767 are drawn
    uint16_t face;
    int16_t size;  // the run's full size
    int16_t ascent;
    int16_t descent;
    int16_t h;  // start
    int16_t v;
    Rect frame;
    int16_t angle;
};
// Draws the run in the port's font and colours with its extended flags; the
// pen ends at the end of the text on the starting baseline. The caller's
// text is never written. Returns the run's width in pixels.
TEXT_INTERNAL int32_t DrawStyledRun(GrafPtr port, const StyledRun& run);

// Repeats the character to cover `width` pixels from the pen, 32 copies at
// a time; nothing when the character is 0 or fewer pixels wide.
TEXT_INTERNAL void FillWithLeader(GrafPtr port, uint8_t character, uint16_t face, int32_t width);

// ---- Exported calls --------------------------------------------------------------
// Marks every cache entry free; the program calls it when the font table
// changes.
QXTOOLS_API void InitMetricCache(void);
// Widths in pixels in the current port's font and size with the face word.
// A face word without extended flags measures like the port itself (its own
// face); any other through the cache with {port font, port size, face word,
// black}.
QXTOOLS_API int16_t OTBCharWidth(int16_t character, const uint16_t* face);
QXTOOLS_API int16_t OTBStringWidth(ConstStr255Param string, const uint16_t* face);
QXTOOLS_API int16_t OTBTextWidth(const void* text, int16_t first, int16_t count,
                                 const uint16_t* face);
// Ascent, descent, widest character and leading of the style, rounded.
QXTOOLS_API void OTBGetFontInfo(const uint16_t* face, int16_t info[4]);
// Draws one line in the rectangle: justification 0 and 2 left, -1 right,
// any other centred; the baseline at top + ascent; under any underline
// trailing blanks and returns are left out. With the clip flag the drawing
// is clipped to the rectangle grown by 1 pixel left, 128 up and 1 (printer
// 127) right, 127 more for right justification. `option` is kept with the
// port reference; `unused` is not read.
QXTOOLS_API void OTBDrawStringPtr(ConstStr255Param string, const Rect* rect, int16_t justification,
                                  int16_t lineHeight, int16_t ascent, const uint16_t* face,
                                  int16_t font, int16_t clip, int16_t option, int32_t unused);
