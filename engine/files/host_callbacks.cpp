// The error call-back with its nesting guard, and the progress call-backs.
#include "files/host_callbacks.h"

namespace engine {
namespace {

// Carries errors and progress from the engine to call-backs installed by the host. The pointers
// start out null and are set by OSInitSupport and InitAssistsCallbacks; until then a call does
// nothing or gives a fixed answer. The progress table is tested entry by entry, so a host may fill
// in only part of it.
EngineErrorProc errorProc = nullptr;
HWND mainWindow = nullptr;
const AssistsCallbacks* assists = nullptr;
int16_t reportNesting = 0;  // reports in progress; the call-back runs only at depth 1

const uint8_t kEmpty[2] = {0, 0};

}  // namespace

void ReportToHost(int16_t error, const FileSpec* spec) {
    // A report raised from inside errorProc arrives here with the count at 2 and is dropped, so
    // the call-back is not re-entered.
    ++reportNesting;
    if (errorProc && reportNesting < 2) errorProc(error, spec);
    --reportNesting;
}

void StartProgress(ProgressRef* out, uint8_t busyKind, int16_t dialogId, int32_t current,
                   int32_t maximum) {
    // Without a call-back *out is not written, so it keeps what the caller put there.
    if (assists && assists->startProgress)
        assists->startProgress(out, busyKind, dialogId, current, maximum);
}

void EndProgress(ProgressRef* ref) {
    if (assists && assists->endProgress) assists->endProgress(ref);
}

bool UpdateProgress(ProgressRef ref, int32_t current) {
    // With no call-back the answer is true, as for a nonzero return.
    if (!assists || !assists->updateProgress) return true;
    return assists->updateProgress(ref, current) != 0;
}

void SetProgressRange(ProgressRef ref, int32_t current, int32_t maximum) {
    if (assists && assists->setProgressRange) assists->setProgressRange(ref, current, maximum);
}

void SetProgressText(ProgressRef ref, int16_t item, int16_t listId, int16_t index) {
    if (assists && assists->setProgressText) assists->setProgressText(ref, item, listId, index);
}

void SetProgressFileName(ProgressRef ref, const FileSpec* spec) {
    if (assists && assists->setProgressParamTexts)
        assists->setProgressParamTexts(ref, spec ? FileSpecName(spec) : kEmpty, kEmpty, kEmpty,
                                       kEmpty);
}

HWND GetProgressWindow(ProgressRef ref) {
    return assists && assists->getProgressWindow ? assists->getProgressWindow(ref) : nullptr;
}

HWND MainWindow() {
    return mainWindow;
}

}  // namespace engine

QX_EXPORT void WINAPI InitAssistsCallbacks(const AssistsCallbacks* callbacks) {
    // Only the address is kept, so the table must outlive its use; null turns progress calls off.
    engine::assists = callbacks;
}

QX_EXPORT void WINAPI OSInitSupport(EngineErrorProc proc, HWND window) {
    engine::errorProc = proc;
    engine::mainWindow = window;
}

QX_EXPORT void WINAPI OSStopSupport(void) {}
