// The metric cache inside the library: styles looked up per device, entries
// held by the measure contexts reading them, and the measuring of a font on
// a port that fills an entry.
#pragma once

#include <cstdint>

#include "toolbox/text_measure.h"

namespace text {

// A device as the cache tells them apart: the port kind (0 window, 1 picture,
// 2 printer) and its resolution, so two printers of different resolution
// never share widths.
struct DeviceId {
    int16_t kind;
    int32_t dpiX;
    int32_t dpiY;
    friend bool operator==(const DeviceId&, const DeviceId&) = default;
};
DeviceId DeviceOf(GrafPtr port);

// An entry's reading: its index (-1 when the style could not be cached: no
// cache, or every entry held), widths and metrics.
struct Measured {
    int entry;
    const Fixed* widths;
    const FontMetrics* metrics;
};
// The cached measurement of a usable style (text::Usable) on the port,
// measuring it into a free or the least recently used unheld entry on a miss.
Measured LookUp(GrafPtr port, const RunStyle& style);
// A held entry is never replaced; holds are counted.
void Hold(int entry);
void Drop(int entry);

// Measures the port's font at the face byte and size into metrics and 257
// widths (the port's font, face and size are left at what was measured).
void MeasureFont(GrafPtr port, int16_t font, uint8_t face, int16_t size, FontMetrics& metrics,
                 Fixed* widths);
// Fills an entry for the style (all steps: half sizes, double underline,
// blanks under word underline, small capitals, case), the port's font,
// face and size restored afterwards.
void MeasureStyle(GrafPtr port, const RunStyle& style, FontMetrics& metrics, Fixed* widths);

}  // namespace text

namespace text {

// The width in pixels of bytes [0, count) in the port with the face word:
// the port's own width without extended flags (or when the cache cannot
// hold the style), else the cached widths summed and rounded once; never
// below 0.
int16_t StyleWidth(GrafPtr port, uint16_t face, const uint8_t* text, int32_t count);

}  // namespace text
