// The host's writes of a record's own keys: its level under catalogue key 5
// and its entry in the list of all records (catalogue key 13), with the
// record count of the file being served.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"

// levelKey: catalogue key 5 and the record key (a path); recordKey: the id
// component as a path of its own.
void HostAddRecordKeys(slots::Slot slot, const uint8_t* levelKey, const uint8_t* recordKey);
// The record's index entries, its list entry and its level; whether its
// level was there (only then the count falls).
bool HostDeleteRecordKeys(slots::Slot slot, const uint8_t* recordKey);
