// The kernel's start-up calls: the error mode and the handle count.
#include <atomic>

#include "kernel/resets.h"
#include "win/start_up.h"

namespace {
std::atomic<UINT> errorMode{0};
// A fresh machine is a fresh process: mode 0.
const plat::ResetRegistration kErrorModeReset{plat::ResetStage::Settings, [] { errorMode = 0; }};
}  // namespace

extern "C" {

UINT WINAPI SetErrorMode(UINT uMode) {
    return errorMode.exchange(uMode);
}

UINT WINAPI SetHandleCount(UINT uNumber) {
    return uNumber;
}

}  // extern "C"
