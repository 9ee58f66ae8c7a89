// The arithmetic of a document window's view, free of windows: the zoom
// steps, coordinates held in 16 bits, the clamping of scroll deltas, the wheel's steps, the drag
// auto-scroll acceleration and the book of the status area (where its
// slider stands, which position a slider offset or a track click means,
// how a typed number is taken).
//
// Units: scroll values and deltas in pixels, 32-bit; zoom in percent.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

// A coordinate held in the 16 bits of a point or rectangle.
inline int16_t Clamp16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The zoom levels in percent, smallest first.
inline constexpr std::array<int16_t, 8> kZoomLevels = {25, 50, 75, 100, 150, 200, 300, 400};
// The largest zoom: 400, or 200 when the large-screen preference is on and
// the screen has more than 72 pixels per logical inch.
int16_t LargestZoom(bool largeScreenPreference, int32_t pixelsPerInch);
// The next level below or above a zoom (which need not be a level); the
// zoom itself when already at 25 or at the largest.
int16_t ZoomOutFrom(int16_t zoom);
int16_t ZoomInFrom(int16_t zoom, int16_t largest);

// A delta that keeps value + delta inside 0 ... maximum.
int32_t ClampScrollDelta(int32_t value, int32_t maximum, int32_t delta);
// A scroll value pulled into 0 ... maximum (a negative maximum counts as 0).
int32_t ClampScrollValue(int32_t value, int32_t maximum);

// Wheel units of one notch.
inline constexpr int32_t kWheelNotch = 120;
// The notches a wheel delta completes, with what is left of it kept in
// *kept across calls (a turn the other way starts again); the sign of the
// completed notches (positive: turned away from the user).
struct WheelSteps {
    int32_t count = 0;
    bool away = false;
};
WheelSteps TakeWheelSteps(int32_t* kept, int32_t delta);

// Drag auto-scroll along one axis: the overshoot beyond the inset edge
// (signed, 0 inside), the step limit (3, or 6 with the faster key) and the
// acceleration (0 ... 15). Pixels to scroll, signed like the overshoot.
int32_t AutoScrollAxisDelta(int32_t overshoot, int32_t stepLimit, int32_t extra);
// The acceleration of ticks past the planned next scroll: their third,
// limited to 0 ... 15.
int32_t AutoScrollExtra(int32_t ticksPast);

// The book: how far the slider's top moves down its track for a position
// of a total (0 when total <= 1); trackHeight is the track's height and
// sliderRoom 6 x the status scale, both in pixels. 64-bit inside: totals
// of billions of records do not overflow.
int32_t BookSliderOffset(int32_t position, int32_t total, int32_t trackHeight, int32_t sliderRoom);
// The position a slider offset in the track means, for a travel (track
// height less slider height) in pixels: 1 ... total.
int32_t BookPositionAtOffset(int32_t offset, int32_t total, int32_t travel);
// Whether the upper page (back) and the lower page (forward) show lines.
struct BookPages {
    bool upper = false;
    bool lower = false;
};
BookPages BookPageLines(int32_t position, int32_t total);

// The number box: at most 8 digits.
inline constexpr size_t kNumberBoxDigits = 8;
// What a digit typed into the box does: refused (a beep) when the text
// outside the selection already holds 8 characters.
bool NumberBoxTakesDigit(const std::string& text, size_t selectionStart, size_t selectionEnd);
// The position a typed text goes to: its leading digits as a number
// (nothing: 0), clamped to 1 ... total.
int32_t NumberBoxPosition(const std::string& text, int32_t total);

// The Mode menu's items: Browse 1, Find 2, Layout 3, Preview 4.
int16_t ModeMenuItem(uint8_t mode);
