// Small helpers shared by the text conversions (internal to the engine).
#pragma once

#include <cstdint>
#include <string_view>

namespace intl {

constexpr unsigned char kNbsp = 0xCA;

inline bool IsBlank(unsigned char c) {
    return c == ' ' || c == kNbsp;
}
inline bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Builds a length-prefixed string in a caller's 256-byte buffer; characters
// beyond 255 are dropped, so no record, however built, overruns the buffer.
class PStrWriter {
  public:
    explicit PStrWriter(unsigned char* out) : out_(out) { out_[0] = 0; }

    void Put(unsigned char c) {
        if (out_[0] < 255) out_[++out_[0]] = c;
    }
    void Put(std::string_view s) {
        for (char c : s) Put(static_cast<unsigned char>(c));
    }
    void PutDecimal(int64_t v);

  private:
    unsigned char* out_;
};

// Writes a short text (formatted dates and times: at most 21 characters)
// straight into a caller's 256-byte buffer. The length is kept aside and
// written by Finish, so the characters go out as plain byte stores. Callers
// read all their inputs before the first Put, so an output buffer that
// overlaps an input record changes nothing.
class ShortTextWriter {
  public:
    explicit ShortTextWriter(unsigned char* out) : out_(out) {}

    void Put(unsigned char c) { out_[++len_] = c; }
    // v mod 100 as two digits, v >= 0.
    void PutTwoDigits(unsigned v) {
        const char* d = kTwoDigits + 2 * (v % 100);
        out_[len_ + 1] = static_cast<unsigned char>(d[0]);
        out_[len_ + 2] = static_cast<unsigned char>(d[1]);
        len_ += 2;
    }
    // v in decimal without leading zeros, v < 100000.
    void PutDecimal(unsigned v) {
        const int digits = v >= 10000 ? 5 : v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
        for (int i = digits; i > 0; --i, v /= 10)
            out_[len_ + i] = static_cast<unsigned char>('0' + v % 10);
        len_ += digits;
    }
    void PutRun(const unsigned char* s, int n) {
        for (int i = 0; i < n; ++i) out_[++len_] = s[i];
    }
    void Finish() { out_[0] = static_cast<unsigned char>(len_); }

  private:
    static constexpr char kTwoDigits[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    unsigned char* out_;
    int len_ = 0;
};

// Reads a text: its length and its characters.
struct PStrView {
    explicit PStrView(const unsigned char* p) : n(p[0]), s(p + 1) {}
    int n;
    const unsigned char* s;
};

// Case-insensitive equality of two runs of Macintosh text.
bool SameTextNoCase(const unsigned char* a, int na, const unsigned char* b, int nb);

// Today's date from the local clock.
struct CivilDate {
    int year;
    int month;
    int day;
};
CivilDate Today();

}  // namespace intl
