// Time text: parsing typed times into a TRec and formatting them back.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/intl.h"
#include "intl/intl_text.h"

namespace {

using intl::IsBlank;
using intl::IsDigit;

// Hours from here on are invalid, however many digits they have.
constexpr int64_t kHourLimit = 32767;
// Typed fields stop growing here (still far above any valid value).
constexpr int64_t kFieldCap = int64_t{1} << 40;

enum Suffix { kNoSuffix, kMorning, kEvening, kHour24 };

// A typed suffix matches a stored one when it is not longer than the stored
// string and equals it without its leading blanks, ignoring case.
bool SuffixMatches(const unsigned char* typed, int n, const uint8_t* stored, int room) {
    const int len = std::min<int>(stored[0], room);
    if (n > len) return false;
    int start = 1;
    while (start <= len && IsBlank(stored[start])) ++start;
    return intl::SameTextNoCase(typed, n, stored + start, len - start + 1);
}

// A separator that is not a digit, a blank, NUL or "-": one that only ever
// plays its own part in a time.
bool PlainSeparator(unsigned char c) {
    return !IsDigit(c) && !IsBlank(c) && c != 0 && c != '-';
}

constexpr TRec kNoTime{kNoHours, 0, 0, kTimeEmpty, 2};

// The common shape of a typed time: one to three runs of 1-9 digits joined by
// a plain time separator and nothing else (no sign, blank, NUL or suffix).
// Parses such a text into `out` as the full scan would (carries, hour limit)
// and returns true; returns false for any other text, leaving `out` alone.
bool ParsePlainTime(const unsigned char* s, int n, unsigned char sep, TRec& out) {
    if (!PlainSeparator(sep)) return false;
    int32_t hms[3] = {0, 0, 0};
    int fields = 0;
    for (int pos = 0;; ++pos, ++fields) {
        const int start = pos;
        int32_t v = 0;
        for (unsigned d; pos < n && (d = s[pos] - 0u - '0') <= 9; ++pos) {
            if (pos - start == 9) return false;
            v = v * 10 + static_cast<int32_t>(d);
        }
        if (pos == start) return false;
        hms[fields] = v;
        if (pos == n) break;
        if (s[pos] != sep || fields == 2) return false;
    }
    // At most 999999999 each: the carries stay within 32 bits.
    if (hms[1] >= 60 || hms[2] >= 60) {
        hms[1] += hms[2] / 60;
        hms[2] %= 60;
        hms[0] += hms[1] / 60;
        hms[1] %= 60;
    }
    if (hms[0] >= kHourLimit) {
        out = kNoTime;
        out.state = kTimeInvalid;
        return true;
    }
    out = TRec{static_cast<int16_t>(hms[0]), static_cast<int16_t>(hms[1]),
               static_cast<int16_t>(hms[2]), kTimeValid, static_cast<uint8_t>(fields)};
    return true;
}

class TimeParser {
  public:
    explicit TimeParser(const unsigned char* text) : in_(text) {}
    TRec Parse(const IntlFormatRec& f);

  private:
    unsigned char At(int i) const { return in_.s[i] == 0 ? ' ' : in_.s[i]; }
    void SkipBlanks() {
        while (pos_ < in_.n && IsBlank(At(pos_))) ++pos_;
    }
    // Digits and the blanks after them; false when there is no digit.
    bool ReadNumber(int64_t& value) {
        const int start = pos_;
        for (value = 0; pos_ < in_.n && IsDigit(At(pos_)); ++pos_)
            value = std::min(value * 10 + (At(pos_) - '0'), kFieldCap);
        const bool any = pos_ > start;
        SkipBlanks();
        return any;
    }

    intl::PStrView in_;
    int pos_ = 0;
};

TRec TimeParser::Parse(const IntlFormatRec& f) {
    uint8_t state = kTimeEmpty;
    bool negative = false;
    int64_t hms[3] = {0, 0, 0};
    uint8_t fields = 0;
    Suffix suffix = kNoSuffix;

    SkipBlanks();
    if (pos_ < in_.n && At(pos_) == '-') {
        negative = true;
        ++pos_;
        SkipBlanks();
    }
    if (ReadNumber(hms[0])) state = kTimeValid;
    while (state == kTimeValid && fields < 2 && pos_ < in_.n && At(pos_) == f.timeSeparator) {
        ++pos_;
        SkipBlanks();
        ++fields;
        if (!ReadNumber(hms[fields])) state = kTimeInvalid;
    }
    if (state == kTimeValid && pos_ < in_.n) {
        const unsigned char* rest = in_.s + pos_;
        const int n = in_.n - pos_;
        if (SuffixMatches(rest, n, f.hour24Suffix, 9))
            suffix = kHour24;
        else if (SuffixMatches(rest, n, f.eveningSuffix, 5))
            suffix = kEvening;
        else if (SuffixMatches(rest, n, f.morningSuffix, 5))
            suffix = kMorning;
        else
            state = kTimeInvalid;
        pos_ = in_.n;
    }

    if (state == kTimeValid) {
        const bool twelveHour = suffix == kMorning || suffix == kEvening;
        if ((twelveHour && hms[0] > 12) || (suffix == kHour24 && hms[0] >= 24) ||
            (negative && suffix != kNoSuffix))
            state = kTimeInvalid;
        hms[1] += hms[2] / 60;
        hms[2] %= 60;
        hms[0] += hms[1] / 60;
        hms[1] %= 60;
        // Checked after the carry too, so that minutes or seconds carried into
        // the hours cannot overflow them.
        if (hms[0] >= kHourLimit) state = kTimeInvalid;
    }
    if (pos_ < in_.n || (in_.n > 0 && in_.s[0] == 0)) state = kTimeInvalid;
    if (state != kTimeValid) {
        TRec bad = kNoTime;
        bad.state = state;
        return bad;
    }

    if (suffix == kMorning && hms[0] >= 12) hms[0] -= 12;
    if (suffix == kEvening && hms[0] < 12) hms[0] += 12;
    const int sign = negative ? -1 : 1;
    TRec out{};
    out.hours = static_cast<int16_t>(sign * hms[0]);
    out.minutes = static_cast<int16_t>(sign * hms[1]);
    out.seconds = static_cast<int16_t>(sign * hms[2]);
    out.fieldsGiven = fields;
    out.state = suffix == kNoSuffix ? kTimeValid : suffix == kHour24 ? kTime24Hour : kTime12Hour;
    return out;
}

}  // namespace

void WINAPI Intl_TimeStrToTRec(const unsigned char* text, TRec* out, const IntlFormatRec* format) {
    if (!ParsePlainTime(text + 1, text[0], format->timeSeparator, *out))
        *out = TimeParser(text).Parse(*format);
}

void WINAPI Intl_TRecToTimeStr(const TRec* time, unsigned char* out, const IntlFormatRec* format) {
    // Everything, the suffix included, is read before the first character is
    // written.
    const TRec t = *time;
    if (t.state > kTimeInvalid) return;
    if (t.state == kTimeInvalid) {
        out[1] = '?';
        out[0] = 1;
        return;
    }
    if (t.state == kTimeEmpty) {
        out[0] = 0;
        return;
    }
    const IntlFormatRec& f = *format;
    const uint8_t sep = f.timeSeparator;
    const bool twelveHourClock = f.twelveHourClock != 0;
    const bool hourZero = f.hourLeadingZero != 0;

    const bool negative = t.hours < 0 || t.minutes < 0 || t.seconds < 0;
    unsigned s = static_cast<unsigned>(std::abs(int{t.seconds}));
    unsigned m = static_cast<unsigned>(std::abs(int{t.minutes})) + s / 60;
    const unsigned h = static_cast<unsigned>(std::abs(int{t.hours})) + m / 60;
    s %= 60;
    m %= 60;

    uint8_t suffix[10];
    int suffixLength = 0;
    if (t.state != kTimeValid) {
        if (!twelveHourClock) {
            std::memcpy(suffix, f.hour24Suffix, sizeof f.hour24Suffix);
            suffixLength = std::min<int>(suffix[0], 9);
        } else {
            std::memcpy(suffix, h < 12 ? f.morningSuffix : f.eveningSuffix, sizeof f.morningSuffix);
            suffixLength = std::min<int>(suffix[0], 5);
        }
    }

    intl::ShortTextWriter w(out);
    if (t.state == kTimeValid) {
        if (negative) w.Put('-');
        w.PutDecimal(h);
    } else {
        unsigned shown = h;
        if (twelveHourClock) {
            if (h >= 13) shown = h - 12;
            if (h == 0) shown = 12;
        }
        if (shown < 10 && hourZero) w.Put('0');
        w.PutDecimal(shown);
    }
    if (t.fieldsGiven >= 1) {
        w.Put(sep);
        w.PutTwoDigits(m);
    }
    if (t.fieldsGiven >= 2) {
        w.Put(sep);
        w.PutTwoDigits(s);
    }
    w.PutRun(suffix + 1, suffixLength);
    w.Finish();
}
