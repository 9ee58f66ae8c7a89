// Paragraph styles, tab stops and paragraph scraps: the records that carry
// a paragraph's margins, indent, justification, spacing and tab stops across
// the interface and into stored text, and the utilities over them that need
// no editor (the text ruler, the layout code and the conversion of older
// files call them).
//
// ParaStyle, a 272-byte record (a caller's block; the calls read and write
// it field by field in the machine's order, big-endian once swapped for
// storage):
//   0   2    reserved: never read, kept as it is
//   2   28   the ParaSpacing block:
//        2  left margin, Fixed pixels from the destination's left edge
//        6  first-line indent, Fixed (added to the left margin; may be < 0)
//       10  right margin, Fixed pixels from the destination's right edge
//       14  line spacing, Fixed
//       18  space before, Fixed
//       22  space after, Fixed
//       26  justification, int16: 0 left, 1 centred, -1 right, 2 full
//       28  units, int16: bits 0-3 the line spacing's, 4-7 the space
//           before's, 8-11 the space after's (kParaUnit...)
//   30  2    tab count, int16, 0 to 20; in the machine's order also when
//            stored
//   32  240  20 TabStop records, the used ones first, rising by position
//
// ParaScrap, a handle (machine order in memory, big-endian when stored):
//   0   2    element count (int16)
//   2   2    total tab stops of all elements (int16)
//   4        the elements, each 34 + 12 x n bytes:
//        0  start offset of the paragraph run (int32)
//        4  the 28 ParaSpacing bytes
//       32  tab count n (int16)
//       34  n TabStop records
//
// Untrusted records are read safely: a tab count outside 0..20 reads as the
// tabs that fit (at most 20, none when negative), tabs out of position
// order are sorted, a kind outside 0..3 reads as left. A scrap is used only
// when its element count, every element (whole inside the handle, 0..20
// tabs), its total tab count and its starts (0 first, then rising) agree;
// one that fails counts as no scrap.
//
// Fixed products saturate at the largest Fixed of their sign; a line height
// is 1 to 32767 pixels.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

constexpr uint32_t kParaStyleSize = 272;
constexpr uint32_t kParaSpacingSize = 28;
constexpr uint32_t kParaSpacingAt = 2;  // the ParaSpacing block inside a ParaStyle
constexpr int16_t kParaStyleMaxTabs = 20;

// A tab stop, 12 bytes, as it sits in a ParaStyle and a scrap element.
struct TabStop {
    int16_t kind;       // kTabLeft ... kTabOnCharacter
    int16_t leader;     // 0 none, else the character repeated over the tab's space
    int16_t alignment;  // kTabOnCharacter: the character, its low byte
    int16_t reserved;
    Fixed position;  // pixels from the destination's left edge
    friend bool operator==(const TabStop&, const TabStop&) = default;
};
static_assert(sizeof(TabStop) == 12);

enum : int16_t { kTabLeft = 0, kTabRight = 1, kTabCentred = 2, kTabOnCharacter = 3 };

// Units of the spacing values: line spacing in lines (a multiple of the
// line's height) or points (a height); spaces before and after in lines
// (times the line unit) or points; inches and centimetres converted at the
// scale.
enum : int16_t { kParaUnitLines = 0, kParaUnitPoints = 1, kParaUnitInches = 2, kParaUnitCm = 3 };

// Which spacing value QTEGetSpacingInfo and QTESetSpacingInfo address.
enum : int16_t { kSpacingLine = 0, kSpacingBefore = 1, kSpacingAfter = 2 };

// Maps a length for a zoomed view: zoom(reference, value).
typedef Fixed (*QTEZoomProc)(intptr_t reference, Fixed value);

// ---- Spacing ------------------------------------------------------------------------
// value in pixels: unit 0 times the line unit, 2 times scale, 3 times
// scale / 2.54; every other unit unchanged. The editor's scale is 72.0.
QXTOOLS_API Fixed ConvertToPixels(Fixed value, int16_t unit, Fixed scale);
// which 0 line spacing, 1 space before, 2 space after (another which: 0,
// unit 0). convert set: converted at 72.0 when its unit needs it (line
// spacing: inches and centimetres; the spaces: any unit but points). The
// value's unit goes to *unit when unit is given.
QXTOOLS_API Fixed QTEGetSpacingInfo(int16_t which, Boolean convert, int16_t* unit,
                                    const void* paraSpacing);
// Stores the value and its unit (low four bits); a negative line spacing
// is stored as its absolute value. Only the value's four bytes and the
// units word are written.
QXTOOLS_API void QTESetSpacingInfo(Fixed value, int16_t which, int16_t unit, void* paraSpacing);
// A line of natural height after line spacing: lines (unit 0) multiply it
// (exactly 1.0 leaves it), any other unit is the height itself, rounded;
// 1 to 32767 pixels.
QXTOOLS_API int16_t QTEAdjustSpaceLeading(const void* paraSpacing, int16_t height);

// ---- Tab stops ------------------------------------------------------------------------
// Inserts the tab by position; one at the same position is replaced. The
// index used, or -1 when 20 tabs are present and the position is new (the
// record unchanged).
QXTOOLS_API int16_t QTEAddTab(void* paraStyle, const TabStop* tab);
// Removes tab index and closes the gap; an index outside the tabs: nothing.
QXTOOLS_API void QTERemoveTab(int16_t index, void* paraStyle);
// Replaces tab index: in place when the position is unchanged, else
// removed and added again by position. The new index, -1 for an index
// outside the tabs (nothing changed).
QXTOOLS_API int16_t QTEReplaceTab(int16_t index, const TabStop* tab, void* paraStyle);

// ---- Comparing ----------------------------------------------------------------------
// The six Fixed, justification, units, tab count and every used tab equal.
QXTOOLS_API Boolean QTEEqualParaStyle(const void* a, const void* b);
// No tabs, margins, indent, spaces or units, the given justification, and
// line spacing 1.0 (doubled 0) or 2.0 (doubled 1); another doubled: false.
QXTOOLS_API Boolean QTEIsDefaultParaStyle(const void* paraStyle, int16_t justification,
                                          int16_t doubled);
// One element, no tabs at all, its spacing the default in the same sense.
QXTOOLS_API Boolean QTEIsDefaultParaScrap(Handle paraScrap, int16_t justification, int16_t doubled);
// Paragraph modes (QTESetParaStyle, QTEContinuousParaStyle and this call):
// 1 justification, 2 line spacing, 4 space before, 8 space after (each
// with its unit), 0x10 left margin, 0x20 right margin, 0x40 indent, 0x80
// tabs; with 0x80 the high byte 0x80 means all tabs and their count,
// another high byte the tab at that index. *mode keeps the attributes the
// same in every element of the scrap and in the style (the top bit never
// stays); true when no requested attribute was dropped. A scrap that fails
// its check, or no style: false, *mode 0.
QXTOOLS_API Boolean QTEIsEqualParaScrap(Handle paraScrap, const void* paraStyle, int16_t* mode);

// ---- Scraps and styles ----------------------------------------------------------------
// The first element's spacing and tabs into the style (its reserved word
// kept); a scrap that fails its check gives the default style.
QXTOOLS_API void QTEParaScrapToParaStyle(Handle paraScrap, void* paraStyle);
// The handle becomes a one-element scrap (start 0) holding the style;
// false when it cannot be sized (nothing written).
QXTOOLS_API Boolean QTEParaScrapFromParaStyle(Handle paraScrap, const void* paraStyle);
// Margins, indent, line spacing and spaces not in lines, and every tab
// position become zoom(reference, value); nothing without a procedure, a
// reference or a record (or a scrap that fails its check).
QXTOOLS_API void QTEZoomParaStyle(QTEZoomProc zoom, intptr_t reference, void* paraStyle);
QXTOOLS_API void QTEZoomParaScrap(QTEZoomProc zoom, intptr_t reference, Handle paraScrap);

// ---- Byte order ---------------------------------------------------------------------
// Swaps the six Fixed, justification and units, and each tab the count
// names (a count past 20 as 20, below 0 as none: nothing past the 272
// bytes is touched); the reserved word and the count keep their order.
QXTOOLS_API void QTESwapParaStyle(void* paraStyle);
// direction 0: native to stored order; otherwise stored to native. Counts
// are read in the machine's order; elements that would run past the
// handle's size are left alone.
QXTOOLS_API void QTESwapParaScrap(Handle paraScrap, int16_t direction);
