// The message-filter hook chain as the system's modal loops use it
// (internal to the platform layer; SetWindowsHookExA in win/hooks.h fills it).
#pragma once

#include "win/hooks.h"

namespace plat::user {

// Passes a message a modal loop took to the WH_MSGFILTER hooks with the
// loop's MSGF_ code (MSGF_MENU, MSGF_DIALOGBOX, MSGF_SCROLLBAR, MSGF_SIZE).
// True: a hook swallowed it and the loop must skip it. A hook may change
// the message in place (say into WM_CANCELMODE); the loop then acts on what
// it became.
bool FilterMessage(MSG& m, int code);

// Forgets every hook (a fresh window manager).
void ClearHooks();

}  // namespace plat::user
