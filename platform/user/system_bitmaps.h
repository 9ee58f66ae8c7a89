// The system's bitmaps, drawn when loaded.
#pragma once

#include "win/gdi.h"

namespace plat::user {

// A new bitmap of the OBM_ id `name`, or NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND for a name that is none.
HBITMAP LoadSystemBitmap(LPCSTR name);

}  // namespace plat::user
