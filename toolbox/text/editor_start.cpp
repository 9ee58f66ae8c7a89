// The editor subsystem's start and end, and what it keeps for the run: the
// program's current-port variable and colour flag (the port reference of
// every measurement and drawing call), the scrap record whose owner window
// the clipboard is opened for, the module whose bitmaps the 3-D painter
// recolours, the pattern list, one scratch region, the smart quotes and the
// metric cache. The case and class tables live with the international text
// calls.
#include "text/editor_start.h"

#include <cstdio>
#include <cstring>

#include "toolbox/intl_text.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "toolbox/text_measure.h"
#include "win/resources.h"

namespace {

struct Subsystem {
    HINSTANCE resourceModule = nullptr;
    ScrapRecord* scrap = nullptr;
    PortRef portRef{nullptr, 0, 0};
    int32_t patternList = 0;
    HRGN scratch = nullptr;
    // Straight, opening and closing single quote, then double.
    uint8_t quotes[6] = {0x27, 0xD4, 0xD5, 0x22, 0xD2, 0xD3};
};
Subsystem gSubsystem;

// Names on the debug output each case or class table the resource library
// lacks (or holds too short).
void ReportMissingTables() {
    struct Table {
        int id;
        DWORD size;
    };
    static constexpr Table kTables[] = {{1, 256}, {2, 256}, {3, 326}};
    HINSTANCE library = GetQXToolsResourceInstance();
    for (const Table& t : kTables) {
        HRSRC info = library ? FindResourceA(library, MAKEINTRESOURCE(t.id), "CONV") : nullptr;
        if (info && SizeofResource(library, info) >= t.size) continue;
        char line[64];
        std::snprintf(line, sizeof line, "QTEInit: resource CONV %d is missing\r\n", t.id);
        OutputDebugStringA(line);
    }
}

}  // namespace

namespace qte {

HINSTANCE ResourceModule() {
    return gSubsystem.resourceModule;
}

const ScrapRecord* Scrap() {
    return gSubsystem.scrap;
}

HWND OwnerWindow() {
    return gSubsystem.scrap ? gSubsystem.scrap->owner : nullptr;
}

int32_t PatternList() {
    return gSubsystem.patternList;
}

const uint8_t* SmartQuotes() {
    return gSubsystem.quotes;
}

void KeepPortOption(int16_t option) {
    gSubsystem.portRef.option = option;
}

}  // namespace qte

PortRef SubsystemPortRef() {
    return gSubsystem.portRef;
}

QXTOOLS_API Boolean ML_QTEInit(GrafPtr* currentPort, ScrapRecord* scrap, HINSTANCE resourceModule,
                               int32_t colourFlag, int32_t patternList) {
    gSubsystem.portRef.current = currentPort;
    gSubsystem.scrap = scrap;
    gSubsystem.resourceModule = resourceModule;
    return QTEInit(colourFlag, patternList);
}

QXTOOLS_API Boolean QTEInit(int32_t colourFlag, int32_t patternList) {
    gSubsystem.portRef.colour = int16_t(colourFlag & 0xFF);
    gSubsystem.patternList = patternList;
    if (!gSubsystem.scratch) gSubsystem.scratch = NewRgn();
    const bool tables = OIULoadTextTables();
    if (!tables) ReportMissingTables();
    uint8_t quotes[6];
    if (OIUGetSmartQuotes(quotes)) std::memcpy(gSubsystem.quotes, quotes, sizeof quotes);
    const bool cache = AllocateMetricCache();
    return Boolean(tables && cache);
}

QXTOOLS_API void QTEShutdown(void) {
    if (gSubsystem.scratch) DisposeRgn(gSubsystem.scratch);
    gSubsystem.scratch = nullptr;
    ReleaseMetricCache();
}
