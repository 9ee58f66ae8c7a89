// Symbols a module defines itself (internal to the platform layer).
#pragma once

#include "win/types.h"

namespace plat {

// Address of the named symbol when the module itself defines it (not one of
// its dependencies); nullptr otherwise. hModule nullptr means the program.
void* ModuleSymbol(HMODULE hModule, const char* name);

}  // namespace plat
