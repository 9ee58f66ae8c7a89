// Writing field values into an instance's current record: the value
// checked and converted, the record put in edit, the field's previous value
// saved once per edit in the revert buffer, the value written (short, long
// or styled), and the processing that follows a change. Container fields
// hold the key of a stored object (kind 2) whose use count is kept.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/flavor_lists.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"

// Decides on a failed check: leaves the code, sets it to 0 (accept the
// value anyway) or to 1 (revert the field).
using ErrorCallBack = void (*)(FieldRefRecord* ref, int16_t* error);

// Values of at most this many plain bytes are stored as the entry's value.
constexpr int32_t kShortValueMax = 255;

// A container value: an object key (at most 5 bytes, length-prefixed) of
// a document, or of no file.
struct ContainerReference {
    DocumentRecord* document = nullptr;
    std::array<uint8_t, 6> key{};
};

// 0 or an error code; with validate the entry checks run, else only the
// conversion to the field's file formats. The call-back may be none.
int16_t StoreFieldValue(RelationInstance* instance, FieldRefRecord* ref, FieldValueAccessor* value,
                        uint8_t validate, ErrorCallBack callBack);
int16_t CheckAndConvertValue(RelationInstance* instance, FieldRefRecord* ref,
                             FieldValueAccessor* value, ErrorCallBack callBack);
int16_t WriteFieldValue(RelationInstance* instance, FieldRefRecord* ref, FieldValueAccessor* value);

// Positions *slot on the node the value key is written in (the globals
// node for a global field, else the record's working copy, the record put
// in edit) and saves the previous value; 201, 200 or 101. *saved tells
// whether the value had already been saved.
int16_t BeginFieldWrite(RelationInstance* instance, FieldRefRecord* ref, const uint8_t* key,
                        slots::Slot* slot, uint8_t* saved);
// Ends the write: 0, or the end of the record's edit refusing its commit.
int16_t EndFieldWrite(RelationInstance* instance, FieldRefRecord* ref, const uint8_t* key,
                      slots::Slot slot);
// 0, or the error of the file's write (10200: the file cannot grow), or
// no memory.
int16_t WriteStoredValue(DocumentRecord* document, slots::Slot node, const uint8_t* key,
                         FieldValueAccessor* value);
void FieldChanged(RelationInstance* instance, FieldRefRecord* ref, int16_t* error, uint8_t flag);

// 0, or 301 when a container's old reference could not be counted again
// (the field keeps its current value).
int16_t RevertFieldValue(RelationInstance* instance, FieldRefRecord* ref);
// One saved value copied back into the node; fieldList is unused (-128).
// False, the field left as it is, when the restored container reference's
// use could not be counted (the count lock given up at the question).
bool RestoreFieldValue(RelationInstance* instance, slots::Slot revert, slots::Slot node,
                       slots::Slot fieldList, const uint8_t* key);

// key: none or empty clears the field.
int16_t SetContainerReference(RelationInstance* instance, FieldRefRecord* ref, const uint8_t* key,
                              uint8_t addUse);
// 2 when an object of another file cannot be read.
int16_t WriteContainerValue(RelationInstance* instance, FieldRefRecord* ref,
                            const ContainerReference& reference);
// The flavours become a new object of the field's file.
int16_t StoreContainerObject(RelationInstance* instance, FieldRefRecord* ref, FlavorList* scrap);
