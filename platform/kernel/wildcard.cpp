// Case-insensitive '*' and '?' matching of cp1252 names.
#include "kernel/wildcard.h"

#include "text/case_fold.h"

namespace plat {
namespace {

// Plain '*' / '?' matching. On a mismatch after a '*', that star takes one
// more character and matching resumes; only the last star needs revisiting.
bool Match(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || FoldCase(p[pi]) == FoldCase(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern.ends_with(".*")) {
        if (Match(pattern, name)) return true;
        return name.find('.') == std::string_view::npos &&
               Match(pattern.substr(0, pattern.size() - 2), name);
    }
    if (pattern.ends_with('.')) {
        while (pattern.ends_with('.')) pattern.remove_suffix(1);
        return name.find('.') == std::string_view::npos && Match(pattern, name);
    }
    return Match(pattern, name);
}

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace plat
