// Comparison of Macintosh text through the system's comparison of Windows
// ANSI text.
#include <cstring>

#include "files/mac_win_table.h"
#include "files/os_services.h"
#include "win/string_compare.h"

namespace engine {
namespace {

// A run mapped to Windows ANSI and ended with a 0 byte.
struct AnsiText {
    char text[256];
    AnsiText(const uint8_t* run, int n) {
        if (n < 0) n = 0;
        if (n > 255) n = 255;
        for (int i = 0; i < n; ++i) text[i] = static_cast<char>(kMacToWin[run[i]]);
        text[n] = '\0';
    }
};

}  // namespace

int CompareText(const uint8_t* a, int na, const uint8_t* b, int nb, bool caseSensitive) {
    const AnsiText x(a, na), y(b, nb);
    return caseSensitive ? lstrcmpA(x.text, y.text) : lstrcmpiA(x.text, y.text);
}

bool EqualText(const uint8_t* a, int na, const uint8_t* b, int nb, bool caseSensitive) {
    return CompareText(a, na, b, nb, caseSensitive) == 0;
}

bool EqualPStrNoCase(const uint8_t* a, const uint8_t* b) {
    return EqualText(a + 1, a[0], b + 1, b[0], false);
}

bool EqualRunsNoCase(const uint8_t* a, int na, const uint8_t* b, int nb) {
    return EqualText(a, na, b, nb, false);
}

}  // namespace engine
