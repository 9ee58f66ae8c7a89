// UTF-8 script text to the cp1252 bytes the compiled resources hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qxrc {

// The cp1252 form of UTF-8 text; nullopt when the text is not valid UTF-8 or
// holds a character cp1252 cannot represent. The five bytes cp1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) are reached by the C1 controls of
// the same value, as the platform layer maps them.
std::optional<std::string> Utf8ToCp1252(std::string_view text);

}  // namespace qxrc
