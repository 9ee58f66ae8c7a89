// Whole-value patterns: "*" any run of characters, "@" exactly one. The
// match keeps only the last "*" it passed and retries from there, so a
// pattern of m elements over a value of n characters takes at most about
// n x m steps, whatever the pattern (no backtracking over earlier runs: a
// later "*" can absorb anything an earlier one would have).
#include "find/find_internal.h"

namespace engine {

bool MatchPattern(const int16_t* pattern, size_t m, const uint8_t* value, size_t n) {
    size_t p = 0;
    size_t v = 0;
    size_t starP = SIZE_MAX;  // the element after the last "*" passed
    size_t starV = 0;         // the value position that "*" was last tried to end at
    while (v < n) {
        if (p < m && (pattern[p] == kPatternOne || pattern[p] == value[v])) {
            ++p;
            ++v;
        } else if (p < m && pattern[p] == kPatternRun) {
            starP = ++p;
            starV = v;
        } else if (starP != SIZE_MAX) {
            p = starP;
            v = ++starV;
        } else {
            return false;
        }
    }
    while (p < m && pattern[p] == kPatternRun) ++p;
    return p == m;
}

Result CompileWholePattern(const uint8_t* text, size_t n, const uint8_t* mapA, Pattern& out) {
    out.clear();
    bool quoted = false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = text[i];
        if (IsFindQuote(c)) {
            if (quoted && i + 1 < n && IsFindQuote(text[i + 1])) {
                out.push_back(mapA[c]);  // a doubled quote inside quotes
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && c == '*') {
            if (out.empty() || out.back() != kPatternRun) out.push_back(kPatternRun);
        } else if (!quoted && c == '@') {
            out.push_back(kPatternOne);
        } else {
            out.push_back(mapA[c]);
        }
    }
    return quoted ? Result(kFindInvalid) : Result();
}

Pattern WordPattern(const uint8_t* word) {
    Pattern p;
    p.reserve(word[0]);
    for (size_t i = 1; i <= word[0]; ++i) {
        const uint8_t b = word[i];
        int16_t element = b;
        if (b == kWildcardRun) element = kPatternRun;
        if (b == kWildcardOne) element = kPatternOne;
        p.push_back(element);
    }
    return p;
}

}  // namespace engine
