// Finds: a field's index built on first use, one criterion or value looked
// up through a field's index, and a document's find requests run into a
// found set.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/index_matches.h"
#include "app/slots/slots.h"
#include "engine/file_layer.h"

struct DocumentRecord;

// Results of the calls below (other than the engine's find results).
enum : int16_t {
    kFindRunDone = 0,
    kFindRunCancelled = 1,
    kFindNoDocument = 100,
    kFindRunFailed = 400,
    kFieldCannotBeIndexed = 3153,
};

// Builds the index of the field of the document whose first slot is the
// slot, showing progress on the given display or on one of its own.
// 0 (also when it was indexed already), 1 cancelled (also when the user
// gave up waiting for the index lock), 100, 3153.
int16_t BuildFieldIndex(slots::Slot slot, const uint8_t* fieldKey, ProgressRef progress);

// A criterion (operation kFindOperation) or a value (the match modes 0 to
// 4 of LocalMatch) of the field looked up into the level of the result slot
// (a guest's host finds, and its level is copied down; for a guest, none
// asks only for the answer), the field's index built first when it has
// none yet. recordKey: modes 0 to 4 (kReturnedKeyRoom + 1 bytes), or none.
// The engine's find result; 6 when an index build was cancelled, 3 when it
// failed.
uint8_t FindOrMatch(slots::Slot slot, uint8_t operation, const uint8_t* text,
                    const uint8_t* fieldKey, uint8_t* recordKey, slots::Slot result,
                    ProgressRef progress);

// Whether another record than recordKey holds the value (length-prefixed)
// as a whole in the field: 1 no other record, 2 another one does, 0 could
// not tell (an empty value, a field that cannot be searched). participant:
// the host participant the lookup is made for, 0 for this copy's own.
uint8_t ValueExistsInIndex(slots::Slot slot, const uint8_t* value, const uint8_t* fieldKey,
                           uint16_t participant, const uint8_t* recordKey);

// A value matched as a whole: flags 1 the nearest lower value when none
// equals it, 2 the nearest higher, else the equal ones. recordKey receives
// the first record found. 0 found, 3000 none.
int16_t MatchValueWithMode(slots::Slot slot, const uint8_t* value, const uint8_t* fieldKey,
                           uint16_t participant, uint8_t flags, uint8_t* recordKey);

// Runs the find requests (sub-levels of the level of the requests slot)
// into the level of the result slot. 0, 1 cancelled, 400 when a criterion
// failed or no request held a criterion.
int16_t RunFindRequests(DocumentRecord* document, slots::Slot requests, slots::Slot result);
