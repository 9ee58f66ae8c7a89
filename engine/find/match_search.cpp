// Substring search with a skip table (the Horspool method): the text is
// stepped through by the distance from the last occurrence of the window's
// last character in the needle to the needle's end, so that long values are
// scanned with few comparisons.
#include <cstring>

#include "find/find_internal.h"

namespace engine {

SkipSearch::SkipSearch(const uint8_t* needle, size_t n) : needle_(needle, needle + n) {
    for (size_t& s : shift_) s = n;
    for (size_t i = 0; i + 1 < n; ++i) shift_[needle[i]] = n - 1 - i;
}

bool SkipSearch::In(const uint8_t* text, size_t n) const {
    const size_t m = needle_.size();
    if (m == 0) return true;
    if (n < m) return false;
    const uint8_t* needle = needle_.data();
    const uint8_t last = needle[m - 1];
    for (size_t at = 0; at + m <= n; at += shift_[text[at + m - 1]]) {
        if (text[at + m - 1] == last && std::memcmp(text + at, needle, m - 1) == 0) return true;
    }
    return false;
}

}  // namespace engine
