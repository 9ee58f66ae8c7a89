// Creating records through a relationship instance: in the document's own
// set (new and duplicated records), as find requests or records kept
// inside a level, and as a record related to the current record of the
// source instance. The new record becomes current, already in edit; the
// caller's EndRecordEdit writes and indexes it. Temporary key lists of the
// third slot (K202/n, K19/n) are made here too.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/slots/slots.h"

// The source's match value cannot make a related record.
constexpr int16_t kMatchValueNeeded = 510;

// A request-mode instance gets CreateInlineRecord, any other
// CreateStoredRecord; on success with endEdit, EndRecordEdit (and its
// answer).
int16_t CreateRecord(RelationInstance** instance, uint8_t duplicate, uint8_t endEdit);
// 0, 200 without the create privilege or on a read-only file, -1 when the
// duplicate's copy of the instance cannot be made (the key is given back),
// 301 when the user gave up waiting for the file's lock.
int16_t CreateStoredRecord(RelationInstance** instance, uint8_t duplicate);
int16_t CreateInlineRecord(RelationInstance** instance, uint8_t duplicate);
// 0, 407 (the relationship's match fields do not resolve), 510, or the
// error of the creation.
int16_t CreateRelatedRecord(RelationInstance* instance);
// The source record's values into the copy; the copied container
// references' uses were counted before the copy's record was made.
void CopyRecordContents(RelationInstance* source, RelationInstance* copy);

// K202/n of the third slot, n its level's next serial; slot stands in it.
// path: 256 bytes.
void NewTempList(DocumentRecord* document, uint8_t* path, slots::Slot slot);
void NewObjectScanLevel(DocumentRecord* document, uint8_t* path);
void DeleteObjectScanLevel(DocumentRecord* document, const uint8_t* path);
