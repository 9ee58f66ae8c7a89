// Events the program hands to the plug-ins that asked for them (event 2:
// records deleted, with the record's key, or none when every record went).
// Until plug-ins are loaded, each event is kept in a log that tests read.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/files/documents.h"

enum : int16_t { kPluginEventRecordsDeleted = 2 };

struct PluginEvent {
    int16_t event = 0;
    DocumentRecord* document = nullptr;
    std::array<uint8_t, 16> recordKey{};  // length-prefixed; empty for none
};

// recordKey: a key path of at most 15 bytes, or none.
void SendPluginEvent(int16_t event, DocumentRecord* document, const uint8_t* recordKey);

// Tests: the events sent since the log was last cleared, oldest first.
const std::vector<PluginEvent>& PluginEventLog();
void ClearPluginEventLog();
