// The layout drawer's state that the services beside it read, least form:
// what the drawing is for (printing, samples, field names, no data), the
// record and portal row being drawn, the print counters and the job's
// start, the single-replacement flag and the current band; the objects
// that carry drawing contexts and the rotation state of text objects; and
// the screen's colour depth.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct RelationInstance;

struct DrawerState {
    bool printing = false;                  // printing or previewing
    bool samples = false;                   // field objects show sample values
    bool fieldNames = false;                // field objects show their names
    bool noData = false;                    // fields show nothing
    RelationInstance* record = nullptr;     // the record being drawn
    RelationInstance* portalRow = nullptr;  // inside a portal row: its record
    int32_t portalRowNumber = 0;            // 1 the first row; 0 outside portals
    int32_t recordNumber = 0;               // of the current record (1 the first)
    int32_t portalRecordNumber = 0;         // of the portal row's record
    int32_t printPage = 0;                  // the page counter while printing
    int32_t printRecord = 0;                // the record counter while printing
    uint32_t jobStart = 0;                  // the print job's start, seconds since 1904
    bool singleReplacement = false;         // text symbols: stop after one
    int32_t bandTop = 0;                    // the current band; height 0: none
    int32_t bandHeight = 0;
    const void* context = nullptr;  // the current drawing context
};

DrawerState& Drawer();
void ResetDrawerStateForTest();

// Object kinds the drawer's services tell apart.
enum : uint8_t { kDrawnTextObject = 1, kDrawnContextObject = 2 };

// What the drawer keeps of an object it draws: its kind; for kind 2 its
// two stored contexts; for a text object its rotation (tenths of a
// degree), the offset value its frame measuring reads (signed), the copy of
// its style's flags word and its two frame-side flags.
struct DrawnObject {
    uint8_t kind = 0;
    const void* contexts[2] = {};
    int32_t angle = 0;
    int16_t offset = 0;
    uint16_t savedFlags = 0;
    uint8_t frameVertical = 0;
    uint8_t frameHorizontal = 0;
};

// Bits per pixel times planes of the current port's device context.
int16_t ScreenColorDepth();
