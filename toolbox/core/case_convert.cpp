// Case conversion and case tests through the CONV 1 and CONV 2 tables, and
// the two routines that carry the text engine's font tables across case.
#include "core/intl_tables.h"
#include "toolbox/intl_text.h"

namespace {

constexpr unsigned char kNonBreakingSpace = 0xCA;

// Title case: upper after a blank, a control character or a non-breaking
// space, lower elsewhere.
const unsigned char* TableOf(int16_t mode, unsigned char previous) {
    if (mode == kCaseTitle)
        return (previous <= 0x20 || previous == kNonBreakingSpace) ? tb::UpperCaseTable()
                                                                   : tb::LowerCaseTable();
    return mode == kCaseLower ? tb::LowerCaseTable() : tb::UpperCaseTable();
}

unsigned char Convert(unsigned char c, unsigned char previous, int16_t mode) {
    const unsigned char e = TableOf(mode, previous)[c];
    return e ? e : c;
}

}  // namespace

QXTOOLS_API unsigned char OIUToCase(unsigned char c, unsigned char previous, int32_t,
                                    int16_t mode) {
    return Convert(c, previous, mode);
}

QXTOOLS_API int32_t OIUChangeCase(unsigned char* text, int32_t length, unsigned char previous,
                                  int32_t, int16_t mode) {
    for (int32_t i = 0; i < length; ++i) {
        text[i] = Convert(text[i], previous, mode);
        previous = text[i];
    }
    return length;
}

QXTOOLS_API Boolean OIUIsCase(unsigned char c, int32_t, int16_t mode) {
    const unsigned char* table = mode == kCaseLower ? tb::LowerCaseTable() : tb::UpperCaseTable();
    return table[c] != 0 && table[c] == c;
}

QXTOOLS_API void OIUFoldCaseTable(const int32_t* source, int32_t* destination, int16_t mode) {
    const unsigned char* table = mode == kCaseLower ? tb::LowerCaseTable() : tb::UpperCaseTable();
    for (int c = 0; c < 256; ++c) {
        const unsigned char e = table[c];
        if (e != 0 && e != c) destination[c] = source[e];
    }
}

QXTOOLS_API void OIUCopyBlankEntries(const int32_t* source, int32_t* destination) {
    for (int c = 0; c <= 0x20; ++c) destination[c] = source[c];
    destination[kNonBreakingSpace] = source[kNonBreakingSpace];
}
