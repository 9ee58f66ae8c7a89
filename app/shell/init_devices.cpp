// InitDevices: the database extension, the font settings and fonts, the
// display's colour, the sound devices, and the engine.
#include <cstring>

#include "app/shell/application.h"
#include "app/shell/engine_start.h"
#include "app/shell/shell_services.h"
#include "app/support/sound_calls.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/font_table.h"
#include "toolbox/sound.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {
constexpr UINT kDatabaseExtensionString = 2081;
// Sizes the load buffer at six characters plus the terminator, so a longer resource string is cut
// to its first six.
constexpr int kExtensionMaxChars = 6;
// String ids of the settings sections seeded here.
constexpr int16_t kTrueTypeSection = 2071, kSubstitutesSection = 2072;
}  // namespace

// The step results are dropped and the function returns true, so a step that fails here does not
// stop start-up.
bool InitDevices() {
    ShellState& s = Shell();
    char extension[kExtensionMaxChars + 1] = "";
    const int length =
        LoadStringA(ResourceInstance, kDatabaseExtensionString, extension, sizeof extension);
    // LoadStringA returns the characters copied without the terminator, so this is a length byte
    // from 0 to 6. A missing string gives 0, an empty Pascal string.
    s.databaseExtension[0] = uint8_t(length);
    std::memcpy(s.databaseExtension + 1, extension, size_t(length));
    (void)Step("SeedSettingsSection 4.0 TrueType", [] { SeedSettingsSection(kTrueTypeSection); });
    (void)Step("SeedSettingsSection 4.0 FontSubstitutes",
               [] { SeedSettingsSection(kSubstitutesSection); });
    (void)Step("InitFonts", InitFonts);
    ApplicationFlagsRecord& f = ApplicationFlags();
    HDC dc = GetDC(FrameWindow);
    // Monochrome means one plane and one bit per pixel together; four planes of one bit still
    // count as colour. InitManagers hands the flag to InitColors.
    f.colourDisplay = !(GetDeviceCaps(dc, PLANES) == 1 && GetDeviceCaps(dc, BITSPIXEL) == 1);
    ReleaseDC(FrameWindow, dc);
    // Cleared here because InitManagers sets them only on some paths: with no network protocol, or
    // no OLE, they must already read 0.
    f.networkClientStarted = f.oleReady = f.dragReady = 0;
    Named("ClearHelpMode");
    // Gives SetSoundCaps a defined value of 0 should the step not reach the assignment.
    int32_t sound = 0;
    (void)Step("WinSoundInit", [&] { sound = WinSoundInit(); });
    SetSoundCaps(sound);
    (void)Step("StartEngine", StartEngine);
    return true;
}
