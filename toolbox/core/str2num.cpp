// Text to number: "I..." is infinity, "N..." a NaN, anything else is read as a
// C floating-point number (so a text that is no number reads as 0).
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/number_bits.h"
#include "toolbox/numerics.h"

QXTOOLS_API void ML_Str2Num(char* work, ConstStr255Param s, double* out) {
    const int length = s[0];
    if (length > 0 && s[1] == 'I') {
        *out = std::numeric_limits<double>::infinity();
        return;
    }
    if (length > 0 && s[1] == 'N') {
        *out = tb::QuietNaN(0);
        return;
    }
    std::memcpy(work, s + 1, length);
    work[length] = '\0';
    tb::ErrnoHold hold;
    *out = std::strtod(work, nullptr);
}
