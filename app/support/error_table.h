// The error reporter's table: one row per code, what the alert shows and
// whether a running script records the code.
//
// Thread: any (constant data).
#pragma once

#include <cstdint>

namespace errors {

// Where ^0 to ^3 come from.
enum class Text : uint8_t {
    kCaller,               // the alert's own text with the caller's parameter texts
    kEntry,                // ^0 = the string-list entry, ^1 to ^3 empty
    kEntryIn1,             // ^0 empty, ^1 = the entry, ^2 and ^3 empty
    kLockHolder,           // ^0 = the lock holder's name, ^1 to ^3 empty
    kSubjectField,         // ^0 = the error subject field's name
    kSubjectRelationship,  // ^0 = the subject field's relationship name
    kImportFile,           // ^0 = the imported file, ^1 = the entry
    kNumberedString,       // ^0 = numbered string `index`; none: no alert
    kShowField,            // no alert: the subject field is shown instead
};

// When a running script records the code (codes below 3000 only).
enum class Record : uint8_t {
    kAlways,
    kUnlessExportDialog,  // not while an Export Records step shows its dialog
    kOnlyWithoutDialog,   // only while the step performs without dialog
};

// When the alert is shown.
enum class Show : uint8_t {
    kAlways,
    kNoScript,  // only while no script runs
    kOnce,      // not again until another warning of the kind was shown
};

struct ErrorRow {
    int16_t code;
    int16_t alert;  // 0: none
    int8_t icon;    // icon kind (alerts.h)
    Text text = Text::kCaller;
    int16_t list = 0, index = 0;
    Record record = Record::kAlways;
    Show show = Show::kAlways;
};

// The row of a code; null for a code without one.
const ErrorRow* FindErrorRow(int16_t code);

// A code without a row: the general alert with list 620.5, ^0 the code.
constexpr int16_t kGeneralAlert = 9999, kTallAlert = 10000;
constexpr int16_t kUnknownCodeList = 620, kUnknownCodeIndex = 5;

}  // namespace errors
