// cp1252 <-> UTF-8 at the Linux boundary (internal to the platform layer).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Every cp1252 byte has a UTF-8 form (the five unassigned bytes map to the
// C1 controls of the same value, so the round trip is lossless).
std::string Cp1252ToUtf8(std::string_view text);

// Characters cp1252 cannot hold become `unrepresentable` ('\0': dropped).
std::string Utf8ToCp1252(std::string_view text, char unrepresentable = '?');

}  // namespace plat
