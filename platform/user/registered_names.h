// Names registered for numbers of the range 0xC000..0xFFFF (internal to the
// platform layer). Window messages and clipboard formats share the range, so
// one name gives one number whichever call registers it.
#pragma once

#include <optional>
#include <string>

#include "win/types.h"

namespace plat::user {

// The name's number, the same whatever its case; 0 with
// ERROR_INVALID_PARAMETER for an empty name, ERROR_NOT_ENOUGH_MEMORY when
// the range is used up.
UINT RegisterName(LPCSTR name);
// The name as first registered, or nullopt for a number not registered.
std::optional<std::string> RegisteredName(UINT id);

}  // namespace plat::user
