// Talking back to the host program (internal to the engine): error reports
// through the error call-back and the progress display through the
// AssistsCallbacks record (both installed at start-up, engine/file_layer.h).
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "engine/file_layer.h"

namespace engine {

// Error numbers reported to the host.
enum : int16_t {
    kErrNoFreeHandle = 10023,
    kErrBlockRead = 10198,
    kErrBlockWrite = 10199,
    kErrFileFull = 10200,
    kErrDeletePath = 10201,
    kErrSetPtrPath = 10202,
    kErrGetPtrPath = 10204,
    kErrPutPath = 10205,
    kErrBlockZero = 10207,
    kErrNoBufferForRead = 10208,
    kErrNoBufferForNew = 10209,
    kErrFindTree = 10221,
};

// Passes the error to the host's call-back, unless none is installed or the
// report comes from inside the call-back itself (it is then dropped). spec
// is the concerned file's, or null.
ENGINE_INTERNAL void ReportToHost(int16_t error, const FileSpec* spec);

// The progress calls, in the order of the record; each does nothing (and
// updateProgress answers "go on") while no record is installed.
ENGINE_INTERNAL void StartProgress(ProgressRef* out, uint8_t busyKind, int16_t dialogId,
                                   int32_t current, int32_t maximum);
ENGINE_INTERNAL void EndProgress(ProgressRef* ref);
ENGINE_INTERNAL bool UpdateProgress(ProgressRef ref, int32_t current);
ENGINE_INTERNAL void SetProgressRange(ProgressRef ref, int32_t current, int32_t maximum);
ENGINE_INTERNAL void SetProgressText(ProgressRef ref, int16_t item, int16_t listId, int16_t index);
// ^0 is the file's name (the FileSpec's first field), ^1 to ^3 empty.
ENGINE_INTERNAL void SetProgressFileName(ProgressRef ref, const FileSpec* spec);
ENGINE_INTERNAL HWND GetProgressWindow(ProgressRef ref);

// The main window given at start-up (owner of windows shown while a
// shortcut is resolved).
HWND MainWindow();

}  // namespace engine
