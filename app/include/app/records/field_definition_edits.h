// The end of a Define Fields run on stored data: the pending-change records
// of the third slot (K253/F) settled, and the value work of every changed
// field done in one pass over the records: values removed (containers
// released), texts made one line, fields re-indexed. The same removals
// finish what a run left behind when the file is opened again.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/slots/slots.h"

// The record routines' argument: the document, a slot on the pending level
// and whether any record work is pending. The routines keep the pending
// records they act on in memory for the length of the pass.
struct PendingPassArgument {
    DocumentRecord* document = nullptr;
    slots::Slot pending = slots::kNoSlot;
    uint8_t workPending = 0;
    struct Entry {
        std::vector<uint8_t> field;
        std::vector<uint8_t> record;
    };
    std::vector<Entry> entries;  // filled at the first record
    bool loaded = false;
};

// Record routines of the passes: 0, or the error of the record's edit.
int16_t ApplyPendingChangesToRecord(RelationInstance* instance, void* argument);
int16_t RemovePendingValuesFromRecord(RelationInstance* instance, void* argument);

// The field's value and every repetition of it removed from the record (the
// globals' node for class 5); a container's stored objects released.
void RemoveFieldValues(DocumentRecord* document, const uint8_t* field, RelationInstance* instance,
                       uint8_t fieldClass, uint8_t type);
// The field's value and repetitions cut to their first 255 characters with
// every return a blank.
void ConvertFieldToOneLine(DocumentRecord* document, const uint8_t* field,
                           RelationInstance* instance, uint8_t fieldClass);

// Define Fields begins: exclusive access to the definitions, the pending
// level made. False when the dialog may not open (the user was told).
bool BeginFieldDefinitionEdit(DocumentRecord* document);
// The next pending record of the level (the field's key in field, the
// record in record) settled against the field's current definition;
// *hasChanges 0 when the field is back where it started. False at the end.
bool NextPendingChange(DocumentRecord* document, slots::Slot pending, uint8_t* field,
                       uint8_t* record, uint8_t* hasChanges);
// Define Fields ends: every pending change carried out, the value work in
// one pass over the records (dialog 286), the pending level dropped.
void FinishFieldDefinitionEdit(DocumentRecord* document);
// Summary fields whose result type changed get it stored.
void UpdateSummaryResultTypes(DocumentRecord* document);

// At the end of opening a document: the value removals of a pending level
// a previous run left behind (only of fields whose values a finished run
// would have removed), then the level dropped.
void ApplyPendingValueRemovals(DocumentRecord* document);
