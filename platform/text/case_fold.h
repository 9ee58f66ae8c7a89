// Case-insensitive comparison of cp1252 names (registry keys and values, ini
// sections and keys), folding letters to upper case as Windows does for them:
// ASCII letters, the Latin-1 letters and the cp1252 pairs Š/š, Œ/œ, Ž/ž, Ÿ/ÿ
// (internal to the platform layer).
#pragma once

#include <string>
#include <string_view>

namespace plat {

char FoldCase(char c);
std::string FoldCase(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);
bool LessNoCase(std::string_view a, std::string_view b);

}  // namespace plat
