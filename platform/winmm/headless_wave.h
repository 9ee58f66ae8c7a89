// The headless wave devices (internal to the platform layer): an output that
// keeps what is written for the host, an input that records what the host
// supplied and then silence.
#pragma once

#include "plat/sound.h"

namespace plat::winmm {

WaveBackEnd HeadlessBackEnd(unsigned outputs, unsigned inputs);

}  // namespace plat::winmm
