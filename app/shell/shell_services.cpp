// The start-up screen state and the dialling mode.
#include "app/shell/shell_services.h"

#include <cstring>

#include "app/files/documents.h"
#include "app/shell/application.h"
#include "app/support/app_preferences.h"
#include "app/support/cursors.h"
#include "app/support/memory_calls.h"
#include "app/support/numerics_calls.h"
#include "app/support/port_stack.h"
#include "app/support/settings_calls.h"
#include "app/support/toolbox_context.h"
#include "engine/file_layer.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "win/windows.h"

namespace {

// Looks after the single screen state record and decides whether dialling is left to the system.
// InitScreenState uses FrameWindow and ResourceInstance, so both must be set by then;
// DisposeScreenState is its counterpart and clears the region's handle, so a second call does no
// harm.
constexpr int kSmallFontDpi = 96;
constexpr uint16_t kWindowsNT4 = 0x0400;

}  // namespace

ScreenStateRecord& ScreenState() {
    static ScreenStateRecord state;
    return state;
}

void InitScreenState() {
    ScreenStateRecord& s = ScreenState();
    s.invalidNumber = NaN(kNaNInvalidNumber);
    BuildCursorKindTable(ResourceInstance);
    HDC dc = GetDC(FrameWindow);
    // Up to 96 dots per inch counts as class 1, anything above, such as 120, as class 2.
    s.screenFontClass = GetDeviceCaps(dc, LOGPIXELSX) <= kSmallFontDpi ? 1 : 2;
    ReleaseDC(FrameWindow, dc);
    if (!s.scratchRegion) s.scratchRegion = NewRgn();
    ResetCursorStack();
    SetCursorKind(kWatchKind);
    Ports().stack = PortStack{};
}

void DisposeScreenState() {
    ScreenStateRecord& s = ScreenState();
    if (s.scratchRegion) DisposeRgn(s.scratchRegion);
    s.scratchRegion = nullptr;
}

bool UseSystemDialing() {
    const ApplicationFlagsRecord& f = ApplicationFlags();
    if (f.win32s || PrefFlag(kPrefOwnDialing)) return false;
    // Windows NT before 4.0 is refused; other systems pass, whatever their version number.
    return !(f.windowsNT && f.windowsVersion < kWindowsNT4);
}
