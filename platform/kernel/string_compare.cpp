// lstrcmpA and lstrcmpiA: three-level comparison of cp1252 text.
#include "win/string_compare.h"

#include <array>
#include <cstring>

#include "text/case_fold.h"

namespace plat {
namespace {

// Sort weights of one byte: primary (the letter without accent or case; digits
// and other characters), secondary (0 for a plain letter, else its own
// upper-case code, so that accented forms follow the plain one in code
// order), tertiary (1 for a capital letter).
struct Weights {
    unsigned short primary;
    unsigned char secondary;
    unsigned char tertiary;
};

// Base letters of the upper-case cp1252 letters 0xC0 to 0xDF ('-' for none).
constexpr char kLatin1Base[] = "AAAAAAACEEEEIIIIDNOOOOO-OUUUUYTS";

char BaseLetter(unsigned char upper) {
    if (upper >= 'A' && upper <= 'Z') return static_cast<char>(upper);
    if (upper >= 0xC0 && upper <= 0xDF) return kLatin1Base[upper - 0xC0];
    switch (upper) {
        case 0x8A:  // Š
            return 'S';
        case 0x8C:  // Œ
            return 'O';
        case 0x8E:  // Ž
            return 'Z';
        case 0x9F:  // Ÿ
            return 'Y';
        case 0x83:  // ƒ
            return 'F';
        default:
            return '-';
    }
}

const std::array<Weights, 256> kWeights = [] {
    std::array<Weights, 256> t{};
    std::array<bool, 256> hasSmall{};
    for (int b = 0; b < 256; ++b) {
        const auto up = static_cast<unsigned char>(FoldCase(static_cast<char>(b)));
        if (up != b) hasSmall[up] = true;
    }
    for (int b = 0; b < 256; ++b) {
        const auto up = static_cast<unsigned char>(FoldCase(static_cast<char>(b)));
        const char base = BaseLetter(up);
        Weights& w = t[b];
        if (base != '-') {
            w.primary = static_cast<unsigned short>(0x200 + (base - 'A'));
            w.secondary = up == base ? 0 : up;
            w.tertiary = up == b && hasSmall[b] ? 1 : 0;
        } else if (b >= '0' && b <= '9') {
            w.primary = static_cast<unsigned short>(0x100 + (b - '0'));
        } else {
            w.primary = static_cast<unsigned short>(b);
        }
    }
    return t;
}();

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// One level: the texts' weights of that level in order; the first
// difference decides, then the shorter text.
template <class Level>
int CompareLevel(const unsigned char* a, size_t na, const unsigned char* b, size_t nb,
                 Level level) {
    const size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i)
        if (int d = level(kWeights[a[i]]) - level(kWeights[b[i]])) return Sign(d);
    return Sign(static_cast<int>(na > nb) - static_cast<int>(na < nb));
}

int Compare(const char* s1, const char* s2, bool withCase) {
    if (!s1 || !s2) return Sign(static_cast<int>(s1 != nullptr) - static_cast<int>(s2 != nullptr));
    const auto* a = reinterpret_cast<const unsigned char*>(s1);
    const auto* b = reinterpret_cast<const unsigned char*>(s2);
    const size_t na = std::strlen(s1), nb = std::strlen(s2);
    if (int r = CompareLevel(a, na, b, nb, [](const Weights& w) { return int(w.primary); }))
        return r;
    if (int r = CompareLevel(a, na, b, nb, [](const Weights& w) { return int(w.secondary); }))
        return r;
    if (!withCase) return 0;
    return CompareLevel(a, na, b, nb, [](const Weights& w) { return int(w.tertiary); });
}

}  // namespace
}  // namespace plat

extern "C" int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
    return plat::Compare(lpString1, lpString2, true);
}

extern "C" int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
    return plat::Compare(lpString1, lpString2, false);
}
