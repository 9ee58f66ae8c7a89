// SDL's scancodes as Windows virtual keys (positions of a US keyboard).
#pragma once

#include <SDL.h>

namespace qxsdl {

struct VirtualKey {
    int vk = 0;  // 0: a key Windows has no virtual key for
    bool extended = false;
};

VirtualKey VirtualKeyOf(SDL_Scancode scancode);

}  // namespace qxsdl
