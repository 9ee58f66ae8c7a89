// The wave devices on SDL's audio devices (plat/sound.h).
#pragma once

namespace qxsdl {

// Puts SDL's output and capture devices in the place of the headless ones;
// with no sound system there are none.
void StartSound();
// Every stream closed, the headless devices back.
void StopSound();

}  // namespace qxsdl
