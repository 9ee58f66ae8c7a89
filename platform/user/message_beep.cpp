// MessageBeep: no speaker on this machine; the host counts the beeps.
#include "plat/ui_input.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/sound.h"

namespace plat {

unsigned MessageBeepCount() {
    user::Lock lock(user::TheTable().mu);
    return user::Ui().beeps;
}

}  // namespace plat

extern "C" BOOL WINAPI MessageBeep(UINT) {
    plat::user::Lock lock(plat::user::TheTable().mu);
    ++plat::user::Ui().beeps;
    return TRUE;
}
