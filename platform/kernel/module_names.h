// Module names as Win32 calls take them (internal to the platform layer).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Whether the name carries a folder or drive ('\', '/' or ':').
bool HasFolder(std::string_view name);

// The name with ".DLL" added when its file name has no extension; a trailing
// '.' means "no extension" and is dropped.
std::string WithDefaultExtension(std::string_view name);

}  // namespace plat
