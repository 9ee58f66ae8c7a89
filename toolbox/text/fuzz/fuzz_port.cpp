// The text fuzz targets' machine and port.
#include "fuzz_port.h"

#include <cstdlib>

#include "fuzz_target.h"
#include "plat/control.h"
#include "toolbox/font_table.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "win/gdi.h"
#include "win/modules.h"

namespace {

GrafPort gPortRecord;
// Static, since ML_QTEInit is handed this pointer's address and callers use the port after
// StartTextFuzzing returns.
GrafPtr gCurrent = nullptr;

}  // namespace

GrafPtr StartTextFuzzing(int width, int height) {
    plat::ResetForTest(MakeFuzzRoot());
    WriteSeedsIfAsked();
    if (MemInitZone() != noErr || DrawingSupportStart() != noErr) std::abort();
    QDrawCacheInit();
    // A library that fails to load is passed over, unlike the failures that abort here.
    if (HMODULE resources = LoadLibraryA("QXRSRC.DLL")) SetQXToolsResourceInstance(resources);
    InitFonts();
    HDC memory = CreateCompatibleDC(nullptr);
    // A new memory DC holds only a one-pixel bitmap, so a real one is selected before the port
    // opens; a failed CreateBitmap makes SelectObject fail too.
    if (!memory || !SelectObject(memory, CreateBitmap(width, height, 1, 32, nullptr))) std::abort();
    gPortRecord.dc = memory;
    gPortRecord.portKind = kWindowOrDevicePort;
    gPortRecord.portRect = {0, 0, int16_t(width), int16_t(height)};
    gCurrent = ML_OpenPort(&gPortRecord);
    // Also loads the case tables.
    ML_QTEInit(&gCurrent, nullptr, nullptr, 1, 0);
    return gCurrent;
}
