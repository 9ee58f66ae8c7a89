// Loops over the records of a set: a caller's routine called for every
// record (or for every record related to each), with a progress display;
// the subtraction of one record list from another, omitting records from
// the found set, and the flag entry a record's node may hold.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "engine/file_layer.h"

// Called with the instance standing on a record: 0 goes on, 1 stops the
// loop (as a cancel), any other code is kept and counted as a failure while
// the loop goes on.
using RecordRoutine = int16_t (*)(RelationInstance* instance, void* argument);

// Options of RunRecordLoop.
enum : uint8_t {
    kLoopShowProgress = 0x01,
    kLoopKeyOrder = 0x02,              // even when the set is sorted
    kLoopDirect = 0x04,                // edits written directly (always for a local file)
    kLoopRecordWideDependents = 0x08,  // recalculated once after the loop
    kLoopNoRecalc = 0x10,              // dependent fields are not recalculated
    kLoopProgressAtOnce = 0x20,
    kLoopInheritPath = 0x40,  // related sets take over the instance's level path
};

// Runs the routine over the records of the set at path (or, with a
// relationship key, over the records related to each of them): the last
// kept error code (1 when stopped or cancelled, -1 when no instance could
// be opened, else 0) and the count of failed records (0 after a stop).
int16_t RunRecordLoop(DocumentRecord* document, const uint8_t* path, const uint8_t* relation,
                      int16_t progressDialog, uint8_t options, RecordRoutine routine,
                      void* argument, int32_t* failed);
// RunRecordLoop over the records related to the source's current record
// (the rows of a portal); -1 when the related set cannot be opened.
int16_t RunRelatedRecordLoop(RelationInstance* source, const uint8_t* relation,
                             int16_t progressDialog, uint8_t options, RecordRoutine routine,
                             void* argument, int32_t* failed);
// The walk of RunRecordLoop over an instance without a current record (it
// starts before the first). Without keepCount *remaining falls by one for
// every record of the instance; *error and *failed as RunRecordLoop's.
void WalkRecords(RelationInstance* instance, const uint8_t* relation, uint8_t keyOrder,
                 uint8_t keepCount, RecordRoutine routine, void* argument, ProgressRef progress,
                 int16_t* error, int32_t* remaining, int32_t* failed);

// List b of document e becomes the keys of list a of document d that it
// does not hold (a copy of a when b is missing or empty); a is unchanged.
void SubtractRecordList(DocumentRecord* d, const uint8_t* a, DocumentRecord* e, const uint8_t* b);
// Takes n records, from the instance's current one on, out of the found set
// (made from the list of all records first when the instance reads that);
// the instance ends on the record after them, or before them at the end.
void OmitRecords(RelationInstance* instance, int32_t n);

// The flag entry (catalogue key 0) of the current record's node: set or
// cleared (with toggle, the opposite of what it is): whether it is set
// afterwards (false without a node).
bool SetRecordFlagEntry(RelationInstance* instance, uint8_t toggle, uint8_t on);
bool HasRecordFlagEntry(RelationInstance* instance);
