// Deleting records: one record, a list or a found set, in three phases
// under one progress display. The records to delete are marked (K203 of
// each document's third slot); every relationship whose option deletes
// related records marks the related records of the marked ones in its
// target file, and from there further along such relationships (temporary
// lists K202/n); then every open document deletes its marked records. A
// find request or a record kept inside a level is deleted on its own.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/slots/slots.h"
#include "engine/file_layer.h"

// A related file needed by a cascading relationship is missing.
constexpr int16_t kRelatedFileMissing = 411;

// The state the three phases share (zeroed at the start of a delete).
struct DeleteJob {
    std::array<uint8_t, 8> lastKey{};  // the record being deleted
    slots::Slot backupSlot = slots::kNoSlot;
    uint8_t backupValid = 0;    // the document keeps copies of deleted records
    uint8_t otherDocument = 0;  // not the document the delete started from
    ProgressRef progress = nullptr;
    int32_t count = 0;  // records counted to delete, then remaining
    int32_t done = 0;   // records whose deletion failed
    // 0; 1 cancelled; -1 the list to delete is missing; 200; 411.
    int16_t error = 0;
};

// 101 without a current record, 200 without the delete privilege or on a
// read-only file, else the delete's error.
int16_t DeleteCurrentRecord(RelationInstance* instance);
int16_t DeleteRecordList(DocumentRecord* document, const uint8_t* path, int32_t* count);
// *count: the records whose deletion failed (locked by other users).
int16_t DeleteRecordSet(DocumentRecord* document, const uint8_t* path, int32_t* count,
                        uint8_t single);
// Marks the records of the list; true when cascades are to follow, with
// their starting list in cascade (256 bytes).
bool PrepareDelete(DocumentRecord* document, const uint8_t* path, uint8_t* cascade, DeleteJob* job);
void CascadeDelete(DocumentRecord* document, const uint8_t* path, DeleteJob* job);
// Marks the target's records related through the relationship to the
// listed ones; true when it marked any, listed in marked (256 bytes).
bool CollectRelatedForDelete(DocumentRecord* source, DocumentRecord* target, const uint8_t* path,
                             const uint8_t* relation, uint8_t* marked, DeleteJob* job);
void DeleteMarkedRecords(DocumentRecord* document, DeleteJob* job, uint8_t skip);
// 0, or 301 when another user holds the record.
int16_t DeleteOneRecord(RelationInstance* instance, DeleteJob* job);
void DeleteAllRecords(DocumentRecord* document);
int16_t DeleteInlineRecord(RelationInstance* instance);
