// Editing a record through a relationship instance: the check that the
// current password may change it, the host's update lock on a shared
// record, the working copy in the document's third slot, nesting, the
// write-back at the outermost end (recalculation, backup, modification
// count, indexes) and reverting from the revert buffer.
//
// Levels: K5/R in the third slot is the working copy of record R in edit;
// K2/K3/R (fifth slot for find requests) its revert buffer, the values its
// changed fields had before their first change; K201/R in the third slot
// marks records created since the file was opened by a password without
// the edit privilege; K252 in a record node holds its modification count
// (5 bytes, the count big-endian at bytes 3-4).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"

// Error codes of edits.
constexpr int16_t kNoPermission = 200;   // the password or the file forbids it
constexpr int16_t kNotModifiable = 201;  // the field may not be modified
constexpr int16_t kRecordInUse = 301;    // another user holds the record

// False for a read-only file; true with the edit privilege, for a record
// created since the file was opened (K201), or for a related record about
// to be created (no current record) when the password may create records
// and the relationship's options allow creation.
bool RecordIsEditable(DocumentRecord* document, const uint8_t* recordKey, uint16_t options);
bool RelationIsEditable(RelationInstance* instance, uint8_t force);

// 0, or 101 (no record), 301 (held elsewhere; ReporterState().lockHolderName names the
// holder), or the error of creating a related record. With nest an edit
// already open counts one more level; without it nothing changes.
int16_t BeginRecordEdit(RelationInstance* instance, uint8_t nest);
// The outermost end commits (CommitRecordChanges) and hands the plug-ins
// event 0 for a new record, 1 for a modified one. The edit ends either way:
// 0, or 301 when the user gave up waiting for the write lock (nothing of
// the edit was written; ReporterState().lockHolderName names the holder).
int16_t EndRecordEdit(RelationInstance* instance);
int16_t CommitRecordChanges(RelationInstance* instance);
// 0, or 301 when a container field's old reference could not be counted
// again (that field keeps its current value; the others are restored).
int16_t RevertRecordEdit(RelationInstance* instance);

void SetRecordModified(RelationInstance* instance);
// The field of the key had no value: an empty entry in the revert buffer.
void AddRevertKey(RelationInstance* instance, const uint8_t* key);
void BackupRecord(RelationInstance* instance);
void BumpModCount(RelationInstance* instance);
void DiscardRevertBuffer(RelationInstance* instance);
