// EqualString and RelString: comparison of length-prefixed strings in the
// Macintosh manner.
#include <cstring>
#include <initializer_list>

#include "toolbox/intl_text.h"
#include "toolbox/strings.h"
#include "win/char_case.h"
#include "win/debug.h"

namespace {

// A working copy of a length-prefixed string.
struct Copy {
    // Copies the length byte and as many bytes as it counts, at most 256 in all, which is what a
    // Str255 holds. Bytes past the text stay unset.
    explicit Copy(ConstStr255Param s) { std::memcpy(text, s, s[0] + 1u); }
    unsigned char* body() { return text + 1; }
    int length() const { return text[0]; }
    Str255 text;
};

}  // namespace

QXTOOLS_API Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive,
                                Boolean diacSensitive) {
    if (a[0] != b[0]) return false;
    if (a[0] == 0) return true;
    // Case-sensitive comparison is plain byte equality, so diacSensitive plays no part in it.
    if (caseSensitive) return std::memcmp(a + 1, b + 1, a[0]) == 0;
    Copy ca(a), cb(b);
    UpperString(ca.text, diacSensitive);
    UpperString(cb.text, diacSensitive);
    return std::memcmp(ca.body(), cb.body(), ca.length()) == 0;
}

QXTOOLS_API int16_t RelString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive,
                              Boolean diacSensitive) {
    if (!diacSensitive) OutputDebugStringA("RelString not finished");
    Copy ca(a), cb(b);
    // Mapping comes before upper-casing because CharUpperBuffA expects Windows characters. The
    // order returned is therefore that of the Windows codes.
    for (Copy* c : {&ca, &cb}) {
        MapText(c->body(), c->length(), kMapMacToWin, 0);
        if (!caseSensitive)
            CharUpperBuffA(reinterpret_cast<char*>(c->body()), static_cast<DWORD>(c->length()));
    }
    // Only the shared length is compared byte by byte, as unsigned values. If that part is equal
    // the shorter string sorts first: "AB" against "ABC" has common 2 and gives -1.
    const int common = ca.length() < cb.length() ? ca.length() : cb.length();
    for (int i = 0; i < common; ++i) {
        if (ca.body()[i] != cb.body()[i]) return ca.body()[i] < cb.body()[i] ? -1 : 1;
    }
    if (ca.length() == cb.length()) return 0;
    return ca.length() < cb.length() ? -1 : 1;
}
