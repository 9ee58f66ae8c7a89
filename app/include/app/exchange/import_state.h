// Whether an import runs (set by the import layer while it reads a file).
//
// Thread: the program's main thread only.
#pragma once

bool ImportRunning();
void SetImportRunning(bool running);
