// The validation alert of a failed field check.
#include "app/docwindow/validation_failure.h"

#include <array>
#include <cstring>

#include "app/calc/document_formats.h"
#include "app/calc/value_conversions.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_commits.h"
#include "app/exchange/spell_checking.h"
#include "app/files/documents.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/option_records.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/support/asking_alerts.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"
#include "app/support/script_services.h"
#include "app/support/text_operations.h"

namespace {

using Text = std::array<uint8_t, 256>;

constexpr int16_t kMessageList = 50;
// Range bounds longer than this show as 17 characters and "...".
constexpr int16_t kBoundShown = 20;
// The moment whose date shows how a date is typed (seconds since 1904).
constexpr int16_t kSampleMomentList = 502, kSampleMomentIndex = 1;
// Fields of this class are not offered Revert, whatever the state of the record being edited.
constexpr uint8_t kNeverRevertedClass = kFieldGlobal;

// One variable carries the cause in and the answer out: 500 to 509 name the failed check, while 0
// and 1 are written back as the outcome. A code still at 500 or above after the alert means the
// value was neither allowed nor reverted.
enum : int16_t {
    kAccepted = 0,
    kReverted = 1,
    kInvalidDate = 500,
    kInvalidTime = 501,
    kNotNumeric = 502,
    kOutOfRangeCode = 503,
    kNotUniqueCode = 504,
    kNotExistingCode = 505,
    kNotInListCode = 506,
    kCalculationFalse = 507,
    kInvalidRequest = 508,
    kRequired = 509,
};

// Entries of list 50 that ask whether to allow the value; the entry after
// each orders a valid value instead. The others stand alone.
bool AsksToAllow(int16_t index) {
    static constexpr int16_t kAskingEntries[] = {1, 3, 5, 7, 9, 11, 13, 18};
    for (int16_t e : kAskingEntries)
        if (e == index) return true;
    return false;
}

// The stored bound is a length-prefixed string, so its length is clamped to the room of its array
// before the copy. Truncation comes after the translation because the limit applies to the text as
// shown, not as stored.
void Bound(FieldRefRecord* ref, const std::array<uint8_t, kRangeTextRoom>& stored, uint8_t* out) {
    out[0] = uint8_t(std::min<size_t>(stored[0], kRangeTextRoom - 1));
    std::memcpy(out + 1, stored.data() + 1, out[0]);
    TranslateValueFormat(ref->resolved, ref->context, ref->summary.type, out, false);
    TruncatePStr(out, kBoundShown);
}

// HandleValidationFailure fills canOverride and allowRevert first; Describe may only withdraw
// them, and adds the message entry and its texts.
struct Failure {
    bool canOverride = false;
    bool allowRevert = false;
    bool askAllow = true;
    int16_t messageIndex = 0;
    Text text1{}, text2{};
};

// The message of the failed check; false when no alert is shown.
bool Describe(FieldRefRecord* ref, int16_t* code, Failure* f) {
    DocumentRecord* d = ref->context ? ref->context : ref->resolved;
    switch (*code) {
        case kInvalidDate: {
            Text moment{};
            GetIndexedString(moment.data(), kSampleMomentList, kSampleMomentIndex);
            const uint32_t seconds = uint32_t(PStrToLong(moment.data()));
            TimestampToText(kFieldDate, seconds, FormatInUse(d), f->text1.data());
            f->messageIndex = 15;
            f->canOverride = false;
            break;
        }
        // Only a time field gets the current time as a sample and loses the override. For another
        // field type the entry is 11, or 12 when the user may not override.
        case kInvalidTime:
            if (ref->summary.type == kFieldTime) {
                CurrentDateTimeText(kFieldTime, FormatInUse(d), f->text1.data());
                f->messageIndex = 16;
                f->canOverride = false;
            } else {
                f->messageIndex = 11;
            }
            break;
        case kNotNumeric:
            f->messageIndex = 7;
            break;
        case kOutOfRangeCode: {
            RangeRecord range;
            // Without a readable range record there are no bounds to show: no alert appears and
            // the code stays as it was, so the failure stands.
            if (!GetFieldRecord10(ref->resolved, ref->fieldKey.data(), &range)) return false;
            Bound(ref, range.from, f->text1.data());
            Bound(ref, range.to, f->text2.data());
            f->messageIndex = 13;
            break;
        }
        case kNotUniqueCode:
            f->messageIndex = 3;
            break;
        case kNotExistingCode:
            f->messageIndex = 5;
            break;
        case kNotInListCode:
            f->messageIndex = 18;
            break;
        case kCalculationFalse:
        case kRequired: {
            ErrorReporterState& state = ReporterState();
            state.errorSubjectDocument = d;
            // The field reference must be composed before the search below, which reads it from
            // the reporter state. That state stays set after the alert.
            ComposeFieldRef(ref->relationKey.data(), ref->fieldKey.data(),
                            uint16_t(ref->repetition), state.errorSubjectField.data());
            int16_t object = 0, repetition = 0;
            if (FindFieldObject(d, state.errorSubjectField.data(), &object, &repetition) != 0) {
                // Nobody can give it a value here: told, then let go.
                f->messageIndex = 17;
                f->canOverride = false;
                f->askAllow = false;
                *code = kAccepted;
            } else {
                f->messageIndex = *code == kRequired ? 1 : 18;
                // A required field that cannot be overridden loses Revert too.
                if (*code == kRequired && !f->canOverride) f->allowRevert = false;
            }
            break;
        }
        case kInvalidRequest:
            f->messageIndex = 20;
            f->askAllow = false;
            break;
        // An unknown code leaves messageIndex at 0 but still returns true, so that a field's own
        // message can be shown; without one the caller returns silently.
        default:
            break;
    }
    return true;
}

}  // namespace

void HandleValidationFailure(FieldRefRecord* ref, int16_t* code) {
    constexpr uint16_t kOverrideWarnings = 0x0100;
    if (*code == 0) return;
    // A running script that captures errors gets no alert, and the code is left for the caller to
    // see.
    if (ErrorCaptureOn() && Scripts().ScriptRunning()) return;
    DocumentRecord* d = ref->context ? ref->context : ref->resolved;
    Failure f;
    // Overriding takes both the document privilege and a field without strict validation.
    f.canOverride = d && (d->privileges & kOverrideWarnings) &&
                    !(ref->summary.options2 & field_options::kValidateStrict);
    RelationInstance* edited = ActiveField().editInstance;
    // With no edited instance the record does not count as new, so Revert stays possible.
    f.allowRevert = !SpellCheckerRunning() && !(edited && RecordIsNew(edited)) &&
                    ref->summary.fieldClass != kNeverRevertedClass;
    if (!Describe(ref, code, &f)) return;
    Text message{};
    // Tested after Describe, which may have set the code to 0 for a field with no object to edit
    // it in; entry 17 then replaces the field's own message.
    const bool custom = (ref->summary.options2 & field_options::kValidateMessage) && *code != 0;
    if (custom) {
        GetFieldRecord24(ref->resolved, ref->fieldKey.data(), message.data());
    } else {
        if (f.messageIndex == 0) return;
        // A duplicate value has entry 3: with override the alert uses 3, without it 4. Entries 15
        // and 16 are not in the asking list, so they keep their own number.
        const bool raise = !f.canOverride && f.askAllow && AsksToAllow(f.messageIndex);
        GetIndexedString(message.data(), kMessageList, int16_t(f.messageIndex + (raise ? 1 : 0)));
    }
    Text name{};
    FieldRefDisplayName(*ref, name.data());
    const int16_t alert = f.canOverride ? kValidationAlertAsk : kValidationAlertTell;
    const int16_t hit = ValidationAlert(alert, f.allowRevert, name.data(), message.data(),
                                        f.text1.data(), f.text2.data());
    // Yes counts only when overriding was offered. An answer other than Yes or Revert leaves the
    // code as Describe left it.
    if (hit == kValidationYes && f.canOverride) *code = kAccepted;
    if (hit == kValidationRevert) *code = kReverted;
}
