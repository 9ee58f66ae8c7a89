// Replace Contents: one value written into a field of every record of the
// found set: the field's current contents, a run of serial numbers, or a
// calculation's result per record. The options record, its dialog model
// (dialog 1500), the field's serial options (read and written on the host
// through request 42) and the per-record routines of the record loop.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"
#include "toolbox/types.h"

struct CalculationRecord;

// The options record: a handle of kReplaceOptionsFixed bytes and the
// calculation after them. Stored big-endian as a script step's long value;
// in memory the two 32-bit words are in the machine's order.
namespace replace_options {
constexpr size_t kSpare = 0;          // not used by Replace; kept
constexpr size_t kMode = 1;           // ReplaceMode
constexpr size_t kUpdateSerial = 2;   // 1: the next serial written back to the field
constexpr size_t kEntryOptions = 3;   // 1: initial value and increment from the field
constexpr size_t kIncrement = 4;      // int32, 1 to 32767
constexpr size_t kCalcLength = 8;     // int32, 0 without calculation
constexpr size_t kInitialValue = 12;  // length-prefixed, at most 255 characters
constexpr size_t kCalculation = 268;  // the flat calculation
constexpr size_t kFixedSize = 268;
}  // namespace replace_options

enum ReplaceMode : uint8_t { kReplaceContents = 0, kReplaceSerial = 1, kReplaceCalculated = 2 };

// Outcome codes.
constexpr int16_t kReplaceCancelled = 1;
constexpr int16_t kReplaceNotPossible = 406;
constexpr int16_t kReplaceProgressDialog = 283;
constexpr int32_t kReplaceIncrementMax = 32767;

// Swaps the two 32-bit words (increment, calculation length) between the
// stored order and the machine's.
void SwapHandleLong(Handle options);

// What the field's auto-enter options say about serial numbers.
struct SerialOptions {
    bool hasSerial = false;
    int32_t increment = 1;
    std::array<uint8_t, 256> nextValue{1, '1'};
};

// Defaults, then for a stored Text or Number field with the serial option
// the next value (request 42, read only) and the increment of its
// definition: hasSerial. A reference without a field key answers true with
// the defaults.
bool GetFieldSerialOptions(const FieldRefRecord& field, SerialOptions* out);
// Request 42, set: the value (length-prefixed) becomes the field's next one.
void SetFieldNextSerial(const FieldRefRecord& field, const uint8_t* value);

// The routines' argument: the field, the value (the current contents, the
// next serial number, or filled per record) and for serial numbers the
// increment, for a calculated result the calculation.
struct ReplaceContext {
    FieldRefRecord field;
    FieldValueAccessor value;  // the current contents (kReplaceContents)
    std::array<uint8_t, 256> serial{};
    int32_t increment = 1;
    CalculationRecord* calculation = nullptr;
};

// Record routines of RunRecordLoop: StoreFieldValue's code.
int16_t ReplaceLiteral(RelationInstance* instance, void* context);
int16_t ReplaceSerial(RelationInstance* instance, void* context);
int16_t ReplaceCalculated(RelationInstance* instance, void* context);

// ---- The dialog ---------------------------------------------------------------------------

// Dialog 1500's items.
enum : int16_t {
    kReplaceOK = 1,
    kReplaceCancel = 2,
    kReplaceQuestion = 3,
    kReplaceContentsRadio = 4,
    kReplaceSerialRadio = 5,
    kReplaceCalculatedRadio = 6,
    kReplaceInitialValue = 7,
    kReplaceIncrementItem = 8,
    kReplaceInitialLabel = 9,
    kReplaceUpdateBox = 10,
    kReplaceSpecify = 11,
    kReplaceIncrementLabel = 12,
    kReplacePopUp = 13,
    kReplaceItems = 14,
};
constexpr int16_t kReplaceDialogId = 1500;
constexpr int16_t kReplacePopUpMenu = 1500;  // 1 "Entry options", 2 "Custom values"

// The dialog's state: what its items show and which are enabled.
struct ReplaceDialogModel {
    DocumentRecord* file = nullptr;
    FieldRefRecord field;
    uint8_t fieldKind = 0;  // 0 stored in this file, 1 a calculation's target, else other
    bool optionsOnly = false;
    bool fromMenu = true;  // not run by a script
    SerialOptions serial;
    std::array<std::string, 3> params;  // ^0 ^1 ^2
    uint8_t spare = 0;
    uint8_t mode = kReplaceContents;
    bool updateSerial = false;
    bool entryOptions = true;  // the pop-up says "Entry options"
    bool popUpVisible = false;
    std::string defaultLabel;
    std::string initialValue;
    int32_t increment = 1;
    // The typed values kept aside while the pop-up shows the field's.
    std::string keptInitialValue;
    int32_t keptIncrement = 1;
    Handle calculation = nullptr;  // flat; owned by the model
    bool focusInitialValue = false;
    std::array<bool, kReplaceItems> enabled{};
};

// Steps 1 to 4 of the dialog's set-up: options none means the defaults;
// records the count the question names (-1: the file's found set).
void SetupReplaceDialog(ReplaceDialogModel* model, DocumentRecord* file, Handle options,
                        const FieldRefRecord& field, uint8_t fieldKind, const uint8_t* contents,
                        bool optionsOnly, bool fromMenu, int32_t records = -1);
// Recomputes which items are enabled.
void UpdateReplaceEnabling(ReplaceDialogModel* model);
// A click on an item (radios, pop-up items by choosing, Specify...); OK and
// Cancel are Accept and Release.
void ClickReplaceItem(ReplaceDialogModel* model, int16_t item);
// The pop-up's choice: 1 "Entry options", 2 "Custom values".
void ChooseReplacePopUp(ReplaceDialogModel* model, int16_t choice);
// Typing into the edit items: false when the text is refused (the
// increment takes 1 to 32767, the initial value up to 255 characters).
bool SetReplaceIncrementText(ReplaceDialogModel* model, const std::string& text);
bool SetReplaceInitialText(ReplaceDialogModel* model, const std::string& text);
// OK: the options written into *options (made when none), the calculation
// appended.
void AcceptReplaceDialog(ReplaceDialogModel* model, Handle* options);
void ReleaseReplaceDialog(ReplaceDialogModel* model);

// Who runs the dialog: true for OK. The default presses OK at once.
using ReplaceDialogDriver = bool (*)(ReplaceDialogModel* model);
void SetReplaceDialogDriver(ReplaceDialogDriver driver);

// The dialog over *options (none: defaults; the handle is made on OK).
bool ReplaceDialog(DocumentRecord* file, Handle* options, const FieldRefRecord& field,
                   uint8_t fieldKind, const uint8_t* contents, bool optionsOnly, bool fromMenu,
                   int32_t records = -1);

// ---- The command --------------------------------------------------------------------------

// A Replace script step: its options as stored (big-endian; none when it
// has none) and whether it shows the dialog.
struct ReplaceStep {
    Handle options = nullptr;
    bool withDialog = true;
};

// The command on the record's set and the field (step: none from the
// menu). When the record is a portal's instance (a related set with a
// source) and the field goes through a relationship, the related records
// of the source's current record are replaced, the field stored as the
// related file's own. The outcome goes to ReportError and is returned.
int16_t ReplaceContents(RelationInstance* record, FieldRefRecord* field, const ReplaceStep* step);
