// Short (8.3) names of long names (internal to the platform layer).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The stored name (UTF-8) in the Linux folder dir whose short form is
// name (cp1252, any case); false when none is.
bool FindByShortName(const std::string& dir, std::string_view name, std::string& stored);

}  // namespace plat
