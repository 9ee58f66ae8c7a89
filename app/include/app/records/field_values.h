// Reading field values of a relationship instance's current record: stored
// values (short, long, styled), globals, calculations evaluated on demand,
// summaries, container references, and the guest's record cache.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/flavor_lists.h"
#include "app/records/record_layer_state.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"

// Copies of record nodes a guest keeps before its cache is purged.
constexpr int16_t kRecordCacheLimit = 150;
// Error codes of the reads.
constexpr int16_t kNoRelatedRecord = 101;
constexpr int16_t kFieldNotReadable = 202;
constexpr int16_t kValueNotAKey = 3000;

int16_t GetFieldValue(RelationInstance* instance, FieldRefRecord* ref, FieldValueAccessor* value);
// From the node the slot is positioned on.
void ReadStoredFieldValue(DocumentRecord* document, slots::Slot slot, const uint8_t* key,
                          FieldValueAccessor* value);
// Stored values of many records read in turn, for a pass over a set: each
// record's node found once and kept for the record's further fields and
// repetitions. Read answers as GetFieldValue would for a data field or
// stored calculation of the instance's own record, or false, delivering
// nothing, wherever GetFieldValue must answer instead (a related or
// unreadable field, a read hook, a guest's cached copy, a record in edit
// or not in the file, a long value). Held for one pass, over which the
// records do not change.
class StoredValueReader {
  public:
    StoredValueReader() = default;
    ~StoredValueReader();
    StoredValueReader(const StoredValueReader&) = delete;
    StoredValueReader& operator=(const StoredValueReader&) = delete;
    bool Read(RelationInstance* instance, const FieldRefRecord* ref, FieldValueAccessor* value);
    // The field's next stored repetition after the reference's in the
    // instance's record, in *repetition with *later true; false where the
    // caller must look the general way.
    bool NextRepetition(RelationInstance* instance, const FieldRefRecord* ref, int16_t* repetition,
                        bool* later);

  private:
    bool StandOnRecord(RelationInstance* instance, const FieldRefRecord* ref);

    slots::Slot node_ = slots::kNoSlot;
    slots::Slot file_ = slots::kNoSlot;      // the file node_ stands in
    std::array<uint8_t, 256> nodeRecord_{};  // the record node_ stands on
};
// part: a layout part index, or -1 to take it from the field's layout object.
int16_t GetSummaryFieldValue(RelationInstance* instance, FieldRefRecord* ref, int16_t part,
                             uint8_t flag, FieldValueAccessor* value);
// The instance to read the field from: the instance itself, or one opened
// on its related set (the caller closes it when it differs).
int16_t RelatedInstanceFor(RelationInstance* instance, FieldRefRecord* ref,
                           RelationInstance** related);
// The field's value key in the node (buffer: 256 bytes); for a find request
// a related field's key is its whole qualified reference.
uint8_t* ValueKey(const RelationInstance* instance, const FieldRefRecord* ref, uint8_t* buffer);
// Positions the slot on the current record's value node (kNoSlot: tells
// only whether it exists).
bool FindRecordNode(RelationInstance* instance, slots::Slot slot, uint8_t forceCopy);
void PurgeRecordCache(DocumentRecord* document);
// A guest's copy of the record's node goes, to be read again from the host
// on its next use; the file's own node is never touched. The slots standing
// in it are forgotten.
void DropCachedRecordNode(DocumentRecord* document, const uint8_t* recordKey);
// key: 256 bytes.
int16_t GetContainerReference(RelationInstance* instance, FieldRefRecord* ref,
                              DocumentRecord** document, uint8_t* key);
// GetContainerReference, then the stored object (kind 2) read whole into
// the list; -1 when it cannot be read.
int16_t ReadContainerObject(RelationInstance* instance, FieldRefRecord* ref, uint8_t* key,
                            FlavorList* object);
// The value of the next Container field of the current record after the
// field key (the first with restart), then of the global Container fields;
// fieldKey (256 bytes) and name (256 bytes) receive it. False at the end.
bool NextRecordContainerName(RelationInstance* instance, uint8_t* fieldKey, uint8_t* name,
                             uint8_t restart);
// 0xFFFF when the record has no count.
uint16_t RecordModCount(RelationInstance* instance);
