// A fresh machine for a test.
#include "gdi/gdi_objects.h"
#include "kernel/paths.h"
#include "ole/ole_state.h"
#include "plat/control.h"
#include "plat/net.h"
#include "plat/sound.h"
#include "plat/ui_input.h"
#include "registry/settings_reset.h"

namespace plat {

void ResetForTest(const std::string& linuxDir) {
    SetCRoot(linuxDir);
    ResetDriveMap();
    ResetDriveKinds();
    ResetNetworkShares();
    ResetUi();
    ResetInput();
    ResetCurrentDirectory();
    UseTestClock(0, 0, 0);
    SetWindowsKind(WindowsKind::NT4);
    TakeDebugOutput();
    LimitAtomTable();
    DropRegistryState();
    DropProfileState();
    ResetFileFaults();
    gdi::DropObjects();
    ole::ForgetOleState();
    ResetWaveDevices();
    ResetSockets();
}

}  // namespace plat
