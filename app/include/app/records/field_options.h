// The options of a field definition, as the Define Fields family sets them:
// the bits of the summary's two option words, the entry record (kind 7),
// the lookup record (kind 8), the summary record (kind 5) and the rule that
// turns a class and type into the Define Fields type button.
//
// Bit 0 is the least significant bit of a word; words are in memory order
// (the stored summary keeps them big-endian, engine/field_defs.h).
// The names of the option-word bits are the entries of string list 5 in
// the order of the bits (bits 6 and 7 of word 1 unnamed and never set).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/field_defs.h"

namespace field_options {

// ---- Option word 1 (FieldDefSummary::options1) -------------------------------------------

constexpr uint16_t kAutoEnterVariable = 1u << 0;  // creation/modification date, time, name
constexpr uint16_t kAutoEnterSerial = 1u << 1;
constexpr uint16_t kAutoEnterData = 1u << 2;
constexpr uint16_t kAutoEnterCalculation = 1u << 3;
constexpr uint16_t kAutoEnterPrevious = 1u << 4;
constexpr uint16_t kEvaluateAlways = 1u << 5;  // evaluate even when every field is empty
constexpr uint16_t kCannotModifyAuto = 1u << 8;
constexpr uint16_t kRepeating = 1u << 9;  // repetitions in bytes 10-11
constexpr uint16_t kLookup = 1u << 10;
// The auto-enter kinds that enter a value into a new record by themselves.
constexpr uint16_t kAutoEnterOnCreation =
    kAutoEnterVariable | kAutoEnterSerial | kAutoEnterData | kAutoEnterPrevious;

// ---- Option word 2 (FieldDefSummary::options2): validation ------------------------------

constexpr uint16_t kValidateCalculation = 1u << 0;
constexpr uint16_t kValidateValueList = 1u << 1;
constexpr uint16_t kValidateStrict = 1u << 2;  // no override of a failed check
constexpr uint16_t kValidateNotEmpty = 1u << 3;
constexpr uint16_t kValidateUnique = 1u << 4;
constexpr uint16_t kValidateExisting = 1u << 5;
constexpr uint16_t kValidateStrictType = 1u << 6;
constexpr uint16_t kValidateRange = 1u << 7;
constexpr uint16_t kValidateMessage = 1u << 8;
// The validation calculation runs even when the field was not modified
// (cleared by "Validate only if field has been modified").
constexpr uint16_t kValidateAlways = 1u << 9;

// ---- The entry record (kind 7: AutoEnterRecord, app/slots/stored_records.h) ------------

// Auto-enter variable kinds (AutoEnterRecord::variableKind), in the order of
// string list 51.
enum : uint8_t {
    kAutoCreationDate = 0,
    kAutoCreationTime = 1,
    kAutoModificationDate = 2,
    kAutoModificationTime = 3,
    kAutoCreatorName = 4,
    kAutoModifierName = 5,
};
// Kinds that change on every modification of a record.
constexpr bool IsModificationKind(uint8_t kind) {
    return kind == kAutoModificationDate || kind == kAutoModificationTime ||
           kind == kAutoModifierName;
}

// ---- The lookup record (kind 8: LookupRecord, app/records/option_records.h) ------------

// Lookup flags (LookupRecord::flags): none of the first three: do not copy
// when nothing matches.
constexpr uint8_t kLookupNextLower = 1u << 0;
constexpr uint8_t kLookupNextHigher = 1u << 1;
constexpr uint8_t kLookupUseText = 1u << 2;
constexpr uint8_t kLookupCopyEmpty = 1u << 3;

// ---- The summary record (kind 5: SummaryRecord, app/records/option_records.h) -----------

// Summary kinds (SummaryRecord::kind), in the order of string list 3 and the
// dialog's buttons.
enum : uint8_t {
    kSummaryTotal = 1,
    kSummaryAverage = 2,
    kSummaryCount = 3,
    kSummaryMinimum = 4,
    kSummaryMaximum = 5,
    kSummaryDeviation = 6,
    kSummaryFraction = 7,
};

// ---- Type buttons ---------------------------------------------------------------------------

// Entries of string list 2: 1 to 5 the data types, then these.
enum : uint8_t {
    kTypeNameCalculation = 6,
    kTypeNameSummary = 7,
    kTypeNameBoolean = 8,
    kTypeNameGlobal = 9,
};

// The Define Fields type button (its string list 2 entry) of a class and
// type; 0 for no field or a data type out of range.
constexpr uint8_t TypeButton(uint8_t fieldClass, uint8_t type) {
    switch (fieldClass) {
        case kFieldData:
            return type >= kFieldText && type <= kFieldContainer ? type : 0;
        case kFieldStoredCalc:
        case kFieldUnstoredCalc:
            return kTypeNameCalculation;
        case kFieldSummary:
            return kTypeNameSummary;
        case kFieldGlobal:
            return kTypeNameGlobal;
        default:
            return 0;
    }
}

}  // namespace field_options
