// The state of one run of the Recover command, which the repair steps of its
// second pass read and write, and the calls the steps share.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/slots.h"

struct RecoveryRun {
    slots::Slot newFile = slots::kNoSlot;       // the new file, at its top level
    slots::Slot fieldLimits = slots::kNoSlot;   // in the work level Flds
    slots::Slot libraryUses = slots::kNoSlot;   // in the work level Lib
    slots::Slot libraryItems = slots::kNoSlot;  // in K31/K5 of the new file
    bool aborted = false;
    int32_t recordsFound = 0;
    int32_t layoutsFound = 0;
    int32_t scriptsFound = 0;
};

// Progress of the repair steps; RecoverStep sets aborted when the user cancels.
void RecoverStage(RecoveryRun& run, int16_t step, int32_t maximum);
void RecoverStep(RecoveryRun& run, int32_t current);

// Whether the value (length-prefixed) names an existing object of K31,
// counting the use in Lib (source 0 records, 1 layouts).
bool CountLibraryUse(RecoveryRun& run, const uint8_t* value, int source);
// Whether a value as SlotNext gives it is a level.
bool IsLevelEntry(const uint8_t* value);

// The Lib entry of an object: uses by record values and by layout objects,
// stored as two 32-bit numbers, big-endian.
struct LibraryUses {
    int32_t records = 0;
    int32_t layouts = 0;
};
LibraryUses ReadLibraryUses(RecoveryRun& run, const uint8_t* name);
