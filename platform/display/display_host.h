// The display's hooks into the message loop, the keyboard and the clipboard
// (internal to the platform layer). Each does nothing while the display is
// headless.
#pragma once

#include <optional>
#include <string>

#include "win/types.h"

namespace plat::display {

// Whether the calling thread shows the screen and takes the desktop's events.
bool Serves();
// Whether the desktop's keyboard repeats keys (the clock's repeats stop).
bool RepeatsKeys();
// A message loop with nothing to do: shows what changed (at most 60 times a
// second) and waits for the desktop's events, at most `ticks` when given.
void Wait(std::optional<DWORD> ticks);
// A look at the queue that found nothing: takes the desktop's waiting
// events; false when the calling thread does not serve the display.
bool Poll();
// Something was queued for `thread`: a wait on it ends.
void WakeFor(unsigned thread);

// The program closed the clipboard after changing it.
void ProgramChangedClipboard();
// The program is about to open the clipboard: the desktop's text first.
void BeforeProgramOpensClipboard();

// The characters the desktop's keyboard made with a key-down (cp1252),
// when they differ from the key's own; the key-down is named by its virtual
// key and time.
std::optional<std::string> TakeTypedCharacters(int virtualKey, DWORD time);

}  // namespace plat::display
