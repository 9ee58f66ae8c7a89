// Record notices of shared files. The host tells the other participants of
// a file about every record created, changed or deleted; each participant
// keeps one pending change per record in its document's third slot (under
// catalogue key 200, the value one code byte) and takes the changes over in
// short steps: its list of all records, its counts, found set and sort
// order, its cached record nodes, its windows and the plug-ins.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/files/sharing.h"

// The notices are kNoticeRecordCreated to kNoticeDeleteEnded
// (files/sharing.h); each leaves its code as the pending change.

// A step runs at most once every kSyncInterval ticks (over all documents)
// and takes over changes for at most kSyncSlice ticks.
constexpr uint32_t kSyncInterval = 240;
constexpr uint32_t kSyncSlice = 60;

// Records one notice (code 1 to 6) for the record key (a one-component
// path) and marks the document's changes as waiting. A record created and
// deleted before it was taken over leaves no entry; a change to a record
// created meanwhile, or to one deleted meanwhile, keeps the earlier code.
void NoteSharedRecordChange(DocumentRecord* document, uint8_t code, const uint8_t* recordKey);
// One step: nothing within kSyncInterval ticks of the last; otherwise the
// pending changes in key order until none is left (the waiting mark is then
// cleared) or kSyncSlice ticks have passed. The sharing poll runs after
// each change.
void SyncSharedRecords(DocumentRecord* document);

void ApplyRecordAdded(DocumentRecord* document, const uint8_t* recordKey);
void ApplyRecordChanged(DocumentRecord* document, const uint8_t* recordKey);
void ApplyRecordDeleted(DocumentRecord* document, const uint8_t* recordKey);

// Called by the window code when it sets a document up (opening 1) and when
// it lets it go (0). Setting up starts with nothing pending, copies the
// global values into the fifth slot and reserves the working level once.
// 0, or 301 when the user gave up waiting for the lock under which the
// copy's container values are counted (the document is set up; its copy
// holds no uses then).
int16_t SetDocumentRecordState(DocumentRecord* document, uint8_t opening);
// With copy, the global values (K3/K8) go from the second slot into the
// fifth; the container objects they name gain a use (copy) or lose the
// uses the copy gained. False when the count lock was given up.
bool CopyGlobalsNode(DocumentRecord* document, uint8_t copy);
// Once per writable one-slot document: the working level K2/K3 is grown by
// two records of kWorkingRecordBytes zero bytes and emptied again, so that
// the file holds room for it, and every file is flushed.
void ReserveWorkingLevel(DocumentRecord* document);
constexpr size_t kWorkingRecordBytes = 494;

// Tests: no step has run yet.
void ResetSharedRecordSyncForTest();
