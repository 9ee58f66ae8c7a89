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
    // A stored length-prefixed field of at most `room` characters.
    void PutField(const uint8_t* field, int room) {
        const int n = field[0] < room ? field[0] : room;
        for (int i = 1; i <= n; ++i) Put(field[i]);
    }
    void PutDecimal(int64_t v);
    void PutTwoDigits(int64_t v);  // v mod 100, with a leading zero

  private:
    unsigned char* out_;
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
