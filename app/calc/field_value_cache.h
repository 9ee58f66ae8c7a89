// The stored field values the evaluator read for one record, kept so that
// the formulas evaluated for that record read and parse each value once.
//
// What is kept stands only while nothing can have changed it: the same
// instance on the same record in the same edit state, and the engine's
// change stamp (HBChangeStamp) where it stood when the values were read.
// Any write to any local file, a block read into the cache or dropped from
// it, another record, an edit begun or ended: the next look finds nothing.
//
// The references the operands of formulas resolved to are kept the same
// way, while the evaluating document and the change stamp stand (field
// definitions are stored): field references of the document's own fields.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/value_accessors.h"
#include "engine/intl.h"

struct DocumentRecord;
struct FieldRefRecord;
struct RelationInstance;

struct KeptFieldValue {
    DocumentRecord* document = nullptr;  // whose formats the text follows
    uint8_t text[256] = {0};             // length-prefixed
    // The text read as a number of the field's type with `format`.
    bool parsed = false;
    bool read = false;
    double number = 0;
    IntlFormatRec format{};
};

// Whether the reference's value may be kept when read in `from`: a data,
// stored calculation or global field of the instance's own document, read
// outside find requests, from local files and without a read hook.
bool KeepsValueOf(const RelationInstance* from, const FieldRefRecord& ref);
// The value kept for the field and repetition of the reference, or null.
KeptFieldValue* KeptValueOf(const RelationInstance* from, const FieldRefRecord& ref);
// Keeps a value read (length-prefixed text) unless the engine's change
// stamp moved since `stamp`, read just before the read (the read changed
// something: what it gave may not stand). The entry kept, or null.
KeptFieldValue* KeepValue(const RelationInstance* from, const FieldRefRecord& ref, uint32_t stamp,
                          const uint8_t* text, DocumentRecord* document);

// The reference kept for a field operand (length byte and bytes) of the
// document, or null.
const FieldRefRecord* KeptReferenceOf(const DocumentRecord* document, const uint8_t* operand);
// Keeps the reference an operand resolved to: one of a field of the
// document itself (no relationship) that exists, when the stamp (read
// before the resolution) still stands.
void KeepReference(const DocumentRecord* document, const uint8_t* operand, uint32_t stamp,
                   const FieldRefRecord& ref);
