// Events handed to the plug-ins that asked for them: 0 a record created,
// 1 a record changed, 2 records deleted (each with the document and the
// record's key). No plug-in is loaded yet, so every event is only kept in
// order for tests to read.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/records/plugin_services.h"

struct DocumentRecord;

// The events are kPluginRecordCreated to kPluginRecordsDeleted
// (records/plugin_services.h), which the record layer sends through there.

struct PluginEvent {
    int16_t event = 0;
    DocumentRecord* document = nullptr;
    std::vector<uint8_t> value;  // the record key as given (length-prefixed), or empty
    int32_t number = 0;          // the value of an event that carries a number
};

// value: a length-prefixed key, or none.
void SendPluginEvent(int16_t event, DocumentRecord* document, const uint8_t* value);

// An event whose value is a number (6: the file's plug-in sharing switched
// on, -1, or off, 0).
void SendPluginNumberEvent(int16_t event, DocumentRecord* document, int32_t number);

// Tests: the events sent since the last clear (the newest 512 at least),
// and a call made after each one is kept (none by default; cleared with
// the events).
const std::vector<PluginEvent>& PluginEventLog();
void ClearPluginEventLog();
void SetPluginEventObserver(void (*observer)(const PluginEvent& event));

// The plug-ins' idle call at a level (1: from the sharing layer's polling
// step); only counted until plug-ins can be loaded.
void SendPluginIdle(int16_t level);
uint32_t PluginIdleCalls();
