// Case-insensitive equality of Macintosh text for the time suffixes.
//
// Stand-in for the engine's text comparison (which maps both runs to Windows
// ANSI and compares them with the system's comparison): until that exists,
// letters are folded in the ASCII range only, and every other byte must match
// exactly.
#include "intl_text.h"

namespace intl {
namespace {

unsigned char Fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

}  // namespace

bool SameTextNoCase(const unsigned char* a, int na, const unsigned char* b, int nb) {
    if (na != nb) return false;
    for (int i = 0; i < na; ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

}  // namespace intl
