// Start-up shared by the fuzz targets over the record layer: a fresh
// platform root, the memory zone, the record layer's state and the engine.
// Aborts when the engine does not start, since no input could then mean
// anything.
#pragma once

#include <cstdlib>

#include "app/shell/engine_start.h"
#include "app/shell/test_reset.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "toolbox/memory.h"

inline void StartRecordsLayerForFuzz() {
    plat::ResetForTest(MakeFuzzRoot());
    MemInitZone();
    ResetRecordsLayerForTest();
    StartEngine();
    if (LastEngineError != 0) std::abort();
}
