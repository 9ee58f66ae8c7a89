// Whether an import runs (set by the import layer while it reads a file),
// and whether it opens related files.
//
// Thread: the program's main thread only.
#pragma once

bool ImportRunning();
void SetImportRunning(bool running);
// Set while the import opens the related files of the file it reads: the
// files opened then are marked for closing once it is done. Never set yet.
bool ImportRelatedFileFlag();
void SetImportRelatedFileFlag(bool set);
