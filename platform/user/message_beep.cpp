// MessageBeep: no speaker on this machine; the host counts the beeps.
#include <atomic>

#include "plat/ui_input.h"
#include "user/ui_state.h"
#include "win/sound.h"

namespace plat {
namespace {

// Counted without the table's lock: a window may beep at every key.
std::atomic<unsigned> beeps{0};

}  // namespace

unsigned MessageBeepCount() {
    return beeps.load(std::memory_order_acquire);
}

namespace user {

void ForgetBeeps() {
    beeps.store(0, std::memory_order_release);
}

}  // namespace user
}  // namespace plat

extern "C" BOOL WINAPI MessageBeep(UINT) {
    plat::beeps.fetch_add(1, std::memory_order_acq_rel);
    return TRUE;
}
