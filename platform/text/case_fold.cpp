// Upper-case folding of cp1252 text.
#include "text/case_fold.h"

#include <algorithm>
#include <array>

namespace plat {
namespace {

// Upper-case partner of every cp1252 byte.
constexpr std::array<unsigned char, 256> kUpper = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<unsigned char>(b - 0x20);
    for (int b = 0xE0; b <= 0xFE; ++b)
        if (b != 0xF7) t[b] = static_cast<unsigned char>(b - 0x20);  // à..þ, not ÷
    t[0x9A] = 0x8A;                                                  // š
    t[0x9C] = 0x8C;                                                  // œ
    t[0x9E] = 0x8E;                                                  // ž
    t[0xFF] = 0x9F;                                                  // ÿ
    return t;
}();

unsigned char Up(char c) {
    return kUpper[static_cast<unsigned char>(c)];
}

}  // namespace

char FoldCase(char c) {
    return static_cast<char>(Up(c));
}

std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = FoldCase(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Up(x) == Up(y); });
}

bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Up(x) < Up(y); });
}

}  // namespace plat
