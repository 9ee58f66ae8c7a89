// The entry checks of a field: a strict data type, a range, unique or
// existing values, membership of a value list, a validation calculation
// and "not empty". The value-level checks run when a value is stored; the
// record-level ones (the fields listed under catalogue key 22) when a
// record is committed. Every failure goes through the caller's error
// call-back, which keeps the code, sets it to 0 (accept the value) or to 1
// (revert the field).
//
// Thread: the program's main thread only (the hook state is global).
#pragma once

#include <cstdint>

#include "app/records/field_options.h"
#include "app/records/field_writes.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"

// The bits of a field's validation word (options2 of its summary).
using field_options::kValidateCalculation;
using field_options::kValidateExisting;
using field_options::kValidateNotEmpty;
using field_options::kValidateRange;
using field_options::kValidateStrictType;
using field_options::kValidateUnique;
using field_options::kValidateValueList;

// Error codes of the checks.
enum : int16_t {
    kOutOfRange = 503,
    kNotUnique = 504,
    kNotExisting = 505,
    kNotInValueList = 506,
    kValidationFalse = 507,
    kEmptyValue = 509,
};

int16_t CheckValueType(RelationInstance* instance, FieldRefRecord* ref, FieldValueAccessor* value,
                       ErrorCallBack callBack);
int16_t ValidateFieldValue(RelationInstance* instance, FieldRefRecord* ref,
                           FieldValueAccessor* value, ErrorCallBack callBack);
// True when the field has no validation calculation.
bool ValidationCalcIsTrue(RelationInstance* instance, FieldRefRecord* ref, ErrorCallBack callBack);
// The read hook of a validation calculation: the field under validation
// reads as the value being validated.
bool ValidationValueHook(RelationInstance* holder, FieldRefRecord* ref, FieldValueAccessor* value,
                         int16_t* error);
// recordKey: the record's key (unused beyond the instance's own).
int16_t ValidateRecordFields(RelationInstance* instance, const uint8_t* recordKey,
                             ErrorCallBack callBack);
void CallErrorCallBack(FieldRefRecord* ref, int16_t* error, ErrorCallBack callBack);
