// Wildcard patterns of FindFirstFileA (internal to the platform layer).
#pragma once

#include <string_view>

namespace plat {

// Whether a cp1252 name matches a pattern, case-insensitively. '*' matches
// any run of characters, '?' exactly one. A pattern ending in ".*" also
// matches the name without an extension ("*.*" matches every name, "DATA.*"
// matches "DATA"); a pattern ending in '.' matches only names without one
// ("*." matches "README", not "READ.ME").
bool MatchesWildcard(std::string_view pattern, std::string_view name);

bool HasWildcards(std::string_view text);

}  // namespace plat
