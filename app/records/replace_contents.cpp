// Replace Contents: the options record, the field's serial options, the
// record routines and the command.
#include "app/records/replace_contents.h"

#include <algorithm>
#include <cstring>

#include "app/records/calc_services.h"
#include "app/records/calculation_records.h"
#include "app/records/field_records.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/record_loops.h"
#include "app/records/related_sets.h"
#include "app/records/serial_numbers.h"
#include "app/records/window_services.h"
#include "app/slots/host_call.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"

namespace {

namespace opt = replace_options;
namespace req = serial_request;

// String list 10: what a container's contents are called.
constexpr int16_t kContainerWords = 10;
constexpr int16_t kEmptyContainer = 1, kContainerData = 2;

// Reverses the four bytes in place, so 00 00 00 05 becomes 05 00 00 00. Working byte by byte asks
// nothing of the alignment of p, and a second pass restores the first order.
void SwapLongAt(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

void Report(int16_t code) {
    ReportError(code);
}

}  // namespace

// Turns round the two longs of an options block, the increment and the calculation's length. A
// missing or short handle is left untouched, since both offsets are taken to lie inside the fixed
// part. Calling it twice on the same handle undoes the swap, so it must run once per copy.
void SwapHandleLong(Handle options) {
    if (!options || GetHandleSize(options) < opt::kFixedSize) return;
    auto* p = reinterpret_cast<uint8_t*>(*options);
    SwapLongAt(p + opt::kIncrement);
    SwapLongAt(p + opt::kCalcLength);
}

// The result and out->hasSerial can differ: an empty or unresolved reference returns true with a
// freshly reset record, while a resolved field returns whatever hasSerial came out as. Callers
// that need a serial must therefore test hasSerial itself.
bool GetFieldSerialOptions(const FieldRefRecord& field, SerialOptions* out) {
    *out = SerialOptions{};
    if (field.fieldKey[0] == 0 || !field.resolved) return true;
    const FieldDefSummary& s = field.summary;
    out->hasSerial = s.fieldClass == kFieldData &&
                     (s.type == kFieldText || s.type == kFieldNumber) && (s.options1 & 0x2) != 0;
    if (out->hasSerial) {
        // The read mode leaves the stored serial as it is; the handler's other non-storing branch
        // would advance it.
        SerialRequest(field, req::kRead, nullptr, out->nextValue.data());
        AutoEnterRecord entry;
        GetFieldRecord7(field.resolved, field.fieldKey.data(), &entry);
        out->increment = entry.increment;
    }
    return out->hasSerial;
}

// The value starts with its length byte and is stored as given, without being incremented, so it
// must already be the next one to hand out.
void SetFieldNextSerial(const FieldRefRecord& field, const uint8_t* value) {
    SerialRequest(field, req::kSet, value, nullptr);
}

// The value was read before the loop began, so records stored earlier in the run cannot change
// what later ones receive.
int16_t ReplaceLiteral(RelationInstance* r, void* argument) {
    auto* c = static_cast<ReplaceContext*>(argument);
    return StoreFieldValue(r, &c->field, &c->value, 0, nullptr);
}

// Stores the current serial in one record and moves the context on to the next. The text is copied
// into a local buffer first, so the accessor never points at the serial that is about to change.
int16_t ReplaceSerial(RelationInstance* r, void* argument) {
    auto* c = static_cast<ReplaceContext*>(argument);
    uint8_t text[256];
    std::memcpy(text, c->serial.data(), c->serial[0] + 1u);
    FieldValueAccessor a{};
    InitValueAccessor(text, nullptr, text[0], &a);
    a.document = c->field.resolved;
    const int16_t error = StoreFieldValue(r, &c->field, &a, 0, nullptr);
    DisposeValueAccessor(&a);
    // The serial advances even when the store failed, so a failing record still uses up its
    // number: from 7 with increment 1, a failure on the second record gives 7 to the first and 9
    // to the third.
    IncrementSerialNumber(c->serial.data(), c->increment);
    return error;
}

// Evaluates the calculation afresh for the record at hand, so results may differ from record to
// record.
int16_t ReplaceCalculated(RelationInstance* r, void* argument) {
    auto* c = static_cast<ReplaceContext*>(argument);
    Handle value = nullptr;
    Calc().EvaluateCalculation(c->field.resolved, c->calculation ? c->calculation->code : nullptr,
                               r, &value);
    // No result is stored as an empty value, which also gives the accessor and the size call below
    // a real handle.
    if (!value) value = NewHandle(0);
    FieldValueAccessor a{};
    InitValueAccessor(nullptr, value, int32_t(GetHandleSize(value)), &a);
    a.document = c->field.resolved;
    const int16_t error = StoreFieldValue(r, &c->field, &a, 0, nullptr);
    DisposeValueAccessor(&a);
    // The handle is released apart from the accessor and after it, the same order as in the
    // command's own clean-up.
    DisposeHandle(a.value);
    return error;
}

// Runs the command for the record's whole set. A null step means it came from the menu and opens
// the dialog; a step without dialog needs usable stored options. Returns the loop's code, or an
// earlier error, cancel or not-possible code.
int16_t ReplaceContents(RelationInstance* record, FieldRefRecord* field, const ReplaceStep* step) {
    // In a portal row the set is the related records of the master record:
    // each is a record of the related file, so the field is stored as that
    // file's own, and the window is the master's.
    const bool portal = record->source != nullptr && field->relationKey[0] != 0;
    DocumentRecord* d = portal ? record->source->document : record->document;
    // The current contents, any length.
    ReplaceContext c;
    c.field = *field;
    // Clearing the relation key here also makes the kind below 0, so the dialog treats a portal
    // field as one of the file's own.
    if (portal) {
        c.field.relationKey.fill(0);
        c.field.context = c.field.resolved;
    }
    InitValueAccessor(nullptr, NewHandle(0), 0, &c.value);
    int16_t code = GetFieldValue(record, &c.field, &c.value);
    // From here on, leave through this function, or through done once the options exist: it frees
    // the value and the calculation and passes the outcome, zero included, to the error report.
    auto finish = [&](int16_t outcome) {
        DisposeValueAccessor(&c.value);
        if (c.value.value) DisposeHandle(c.value.value);
        DisposeCalculation(c.calculation);
        Report(outcome);
        return outcome;
    };
    if (code != 0) return finish(code);

    // ^1: what the current contents are called.
    uint8_t contents[256] = {};
    if (field->summary.type == kFieldContainer) {
        GetIndexedString(contents, kContainerWords,
                         c.value.length == 0 ? kEmptyContainer : kContainerData);
    } else {
        // The length has to fit in one byte, so contents of 300 bytes are shown as their first
        // 255. The full value stays in c.value for the replacement.
        contents[0] = uint8_t(std::min<int32_t>(c.value.length, 255));
        if (contents[0]) std::memcpy(contents + 1, *c.value.value, contents[0]);
    }

    Handle options = nullptr;
    // Works on a copy, so neither the byte swap nor the dialog alters the step's own options. A
    // block that is too short counts as none: the dialog then starts from defaults, and a silent
    // step is refused.
    if (step && step->options && GetHandleSize(step->options) >= opt::kFixedSize) {
        const uint32_t size = GetHandleSize(step->options);
        options = NewHandle(size);
        std::memcpy(*options, *step->options, size);
        SwapHandleLong(options);
    }
    auto done = [&](int16_t outcome) {
        if (options) DisposeHandle(options);
        return finish(outcome);
    };
    // Kind 2 marks a field reached through a relation outside a portal row; the dialog then turns
    // off the plain and calculated choices.
    const uint8_t kind = c.field.relationKey[0] == 0 ? 0 : 2;
    if (!step || step->withDialog) {
        // A count of -1 lets the dialog take the number from the file's found set or record count.
        if (!ReplaceDialog(d, &options, c.field, kind, contents, false, !step,
                           portal ? CountRelatedRecords(record) : -1))
            return done(kReplaceCancelled);
    } else if (!options) {
        return done(kReplaceNotPossible);
    }
    // Taken only now because accepting the dialog may create or resize the handle, which would
    // leave an earlier pointer stale.
    auto* o = reinterpret_cast<uint8_t*>(*options);
    RecordRoutine routine = ReplaceLiteral;
    switch (o[opt::kMode]) {
        case kReplaceSerial: {
            SerialOptions serial;
            if (!GetFieldSerialOptions(c.field, &serial)) o[opt::kUpdateSerial] = 0;
            if (!serial.hasSerial) return done(kReplaceNotPossible);
            // A silent step that uses entry options takes the field's present serial and increment
            // instead of those saved with the step. After a dialog the block already holds the
            // accepted values.
            if (step && !step->withDialog && o[opt::kEntryOptions]) {
                std::memcpy(o + opt::kIncrement, &serial.increment, 4);
                std::memcpy(o + opt::kInitialValue, serial.nextValue.data(),
                            serial.nextValue[0] + 1u);
            }
            std::memcpy(c.serial.data(), o + opt::kInitialValue, o[opt::kInitialValue] + 1u);
            std::memcpy(&c.increment, o + opt::kIncrement, 4);
            routine = ReplaceSerial;
            break;
        }
        case kReplaceCalculated: {
            int32_t length = 0;
            std::memcpy(&length, o + opt::kCalcLength, 4);
            // Signed 64-bit arithmetic keeps this from wrapping when the block ends before the
            // calculation's offset; the room is then negative and no length passes the test.
            const int64_t room = int64_t(GetHandleSize(options)) - int64_t(opt::kCalculation);
            if (length > 0 && length <= room)
                c.calculation = CloneCalculation(o + opt::kCalculation, length);
            if (!c.calculation) return done(kReplaceNotPossible);
            routine = ReplaceCalculated;
            break;
        }
        default:
            break;
    }

    ClearRelatedCache(d);
    int32_t failed = 0;
    code = portal ? RunRelatedRecordLoop(record->source, record->relationKey.data(),
                                         kReplaceProgressDialog, kLoopShowProgress, routine, &c,
                                         &failed)
                  : RunRecordLoop(d, record->levelPath.data(), nullptr, kReplaceProgressDialog,
                                  kLoopShowProgress, routine, &c, &failed);
    if (failed != 0) SetSkippedRecords(failed, kInUseAfterModify);
    Windows().InvalidateRecordArea(d, 0);
    // After the loop the context holds the serial after the last one used: five calls from 100
    // with increment 1 leave 105, which becomes the field's next value.
    if (o[opt::kMode] == kReplaceSerial && o[opt::kUpdateSerial])
        SetFieldNextSerial(c.field, c.serial.data());
    return done(code);
}
