// Length-prefixed strings to zero-ended text and back. Source and
// destination may overlap (the in-place forms do).
#include <cstring>

#include "toolbox/strings.h"

QXTOOLS_API char* PtoCstr(unsigned char* source, char* destination) {
    char* out = destination ? destination : reinterpret_cast<char*>(source);
    const size_t n = source[0];
    std::memmove(out, source + 1, n);
    out[n] = '\0';
    return out;
}

QXTOOLS_API unsigned char* CtoPstr(char* source, unsigned char* destination) {
    unsigned char* out = destination ? destination : reinterpret_cast<unsigned char*>(source);
    const size_t n = strnlen(source, 255);
    std::memmove(out + 1, source, n);
    out[0] = static_cast<unsigned char>(n);
    return out;
}
