// The object classes CoCreateInstance can make (internal to the platform
// layer). Each maker gives back the interface asked for, with one reference.
#pragma once

#include "win/com.h"

namespace plat {

HRESULT MakeShellLink(REFIID riid, void** ppv);

}  // namespace plat
