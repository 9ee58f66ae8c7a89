// Zoom steps, scroll clamping, wheel notches, auto-scroll speed and the
// book's arithmetic.
#include "app/docwindow/view_arithmetic.h"

#include <algorithm>
#include <cstdlib>

#include "app/files/document_record.h"

int16_t LargestZoom(bool largeScreenPreference, int32_t pixelsPerInch) {
    // Both conditions are needed for 200: with the preference set, 96 pixels per inch gives 200,
    // while 72 gives the last level of the table.
    return largeScreenPreference && pixelsPerInch > 72 ? 200 : kZoomLevels.back();
}

int16_t ZoomOutFrom(int16_t zoom) {
    if (zoom <= kZoomLevels.front()) return zoom;
    // The largest level below the zoom.
    for (size_t i = kZoomLevels.size(); i-- > 1;)
        if (zoom > kZoomLevels[i - 1] && zoom <= kZoomLevels[i]) return kZoomLevels[i - 1];
    return kZoomLevels[kZoomLevels.size() - 2];
}

int16_t ZoomInFrom(int16_t zoom, int16_t largest) {
    if (zoom >= largest) return zoom;
    for (int16_t level : kZoomLevels)
        if (zoom < level) return std::min(level, largest);
    // Reached when the zoom is at or past the last level of the table but still below the limit:
    // the step then goes to the limit itself.
    return largest;
}

int32_t ClampScrollDelta(int32_t value, int32_t maximum, int32_t delta) {
    // The sum is made in 64 bits, so a huge delta cannot wrap round and pass the tests. At value
    // 90 of 100 a delta of 30 comes back as 10, and one of -120 as -90.
    const int64_t to = int64_t(value) + delta;
    if (to > maximum) return int32_t(int64_t(maximum) - value);
    if (to < 0) return -value;
    return delta;
}

int32_t ClampScrollValue(int32_t value, int32_t maximum) {
    // A negative maximum counts as 0, which also keeps the bounds of std::clamp in order.
    return std::clamp(value, 0, std::max(maximum, 0));
}

WheelSteps TakeWheelSteps(int32_t* kept, int32_t delta) {
    // Turning the wheel the other way drops the part of a notch kept so far, so the new direction
    // starts from nothing.
    if ((*kept > 0 && delta < 0) || (*kept < 0 && delta > 0)) *kept = 0;
    // Far beyond any real wheel message; keeps the sum inside 32 bits.
    *kept = int32_t(std::clamp<int64_t>(int64_t(*kept) + delta, -(1 << 24), 1 << 24));
    WheelSteps steps;
    steps.count = std::abs(*kept / kWheelNotch);
    // The direction is taken before the remainder replaces the sum: after exactly one notch the
    // remainder is 0 and would no longer tell it.
    steps.away = *kept > 0;
    *kept %= kWheelNotch;
    return steps;
}

int32_t AutoScrollAxisDelta(int32_t overshoot, int32_t stepLimit, int32_t extra) {
    if (overshoot == 0) return 0;
    // The extra is added after the limit, so the speed can exceed stepLimit: an overshoot of -30
    // with limit 16 and extra 5 gives -21.
    const int32_t speed = std::min(std::abs(overshoot), stepLimit) + extra;
    return overshoot < 0 ? -speed : speed;
}

int32_t AutoScrollExtra(int32_t ticksPast) {
    return std::clamp(ticksPast / 3, 0, 15);
}

int32_t BookSliderOffset(int32_t position, int32_t total, int32_t trackHeight, int32_t sliderRoom) {
    if (total <= 1) return 0;
    const int64_t p = std::clamp(position, 1, total);
    const int64_t room = std::max(trackHeight - sliderRoom, 0);
    // Adding total / 2 rounds to the nearest pixel. Position 3 of 5 with 100 pixels of room gives
    // (2 * 100 + 2) / 4 = 50.
    return int32_t(((p - 1) * room + total / 2) / (int64_t(total) - 1));
}

int32_t BookPositionAtOffset(int32_t offset, int32_t total, int32_t travel) {
    if (total <= 1 || travel <= 0) return std::max(total, 1);
    const int64_t at = std::clamp(offset, 0, travel);
    // The way back from BookSliderOffset, rounded too: offset 50 of 100 with 5 records gives (50 *
    // 4 + 50) / 100 + 1 = 3.
    const int64_t position = (at * (int64_t(total) - 1) + travel / 2) / travel + 1;
    return int32_t(std::min<int64_t>(position, total));
}

BookPages BookPageLines(int32_t position, int32_t total) {
    return BookPages{position > 1, position < total};
}

bool NumberBoxTakesDigit(const std::string& text, size_t selectionStart, size_t selectionEnd) {
    const size_t start = std::min(selectionStart, text.size());
    const size_t end = std::clamp(selectionEnd, start, text.size());
    // Selected characters do not count, since the digit takes their place: a full box still
    // accepts a digit while part of its text is selected.
    return text.size() - (end - start) < kNumberBoxDigits;
}

int32_t NumberBoxPosition(const std::string& text, int32_t total) {
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at each digit keeps a long row of digits from overflowing. Text without a
        // leading digit leaves 0, which becomes position 1 below.
        n = std::min<int64_t>(n * 10 + (c - '0'), INT32_MAX);
    }
    return int32_t(std::clamp<int64_t>(n, 1, std::max(total, 1)));
}

int16_t ModeMenuItem(uint8_t mode) {
    switch (mode) {
        case kModeFind:
            return 2;
        case kModeLayout:
            return 3;
        case kModePreview:
            return 4;
        default:
            return 1;
    }
}
