// The Win32 convention for handing a string out into a caller's buffer
// (internal to the platform layer).
#pragma once

#include <cstring>
#include <string_view>

#include "win/types.h"

namespace plat {

// When the text and its terminator fit in `size` bytes, copies them and
// returns the text's length; otherwise leaves the buffer alone and returns the
// size needed, terminator included.
inline DWORD CopyOut(std::string_view text, char* buffer, DWORD size) {
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace plat
