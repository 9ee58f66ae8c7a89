// A layout button's step read from its entry and performed.
#include "app/scripts/button_steps.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "app/scripts/script_state.h"
#include "app/support/call_log.h"
#include "app/support/errors.h"

namespace {

// The step table's flag words, entry n - 1 for step code n: bit 0 a step
// that works on the field being edited, bit 31 a step no button performs.
constexpr uint32_t kStepFlags[] = {
    0x00200218, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000044, 0x00000000, 0x00000000,
    0x00000020, 0x00000020, 0x00001001, 0x00001001, 0x00001001, 0x00001001, 0x00000021, 0x00002022,
    0x00001001, 0x00001001, 0x00000000, 0x00000000, 0x00000000, 0x00000060, 0x00000000, 0x00000000,
    0x00000000, 0x00000022, 0x00000000, 0x00000040, 0x01000080, 0x00000080, 0x00000080, 0x00000000,
    0x00200048, 0x00200008, 0x00200068, 0x00400068, 0x00400008, 0x00000000, 0x00000060, 0x00000021,
    0x00000020, 0x00000060, 0x00000020, 0x00000000, 0x00000000, 0x00001001, 0x00001001, 0x00101101,
    0x00001001, 0x00000000, 0x00000020, 0x00000000, 0x00000000, 0x00000000, 0x00000020, 0x00000008,
    0x80004008, 0x00000021, 0x00000008, 0x00001001, 0x80005001, 0x00004000, 0xA0004028, 0xA0004008,
    0x80004020, 0xC0004000, 0xC0004000, 0x80014000, 0x80010000, 0x80000000, 0x80010000, 0x80004000,
    0x80010000, 0x00008040, 0x00000000, 0x80004001, 0x80005001, 0xA0084008, 0x00000000, 0x00000040,
    0x00040000, 0x00000000, 0x00000000, 0x00020000, 0x80020000, 0x80020000, 0x80004000, 0x00000000,
    0x80004000, 0x00000000, 0x00004021, 0x000000C0, 0x00000000, 0x00020000, 0x00000028, 0x20000001,
    0x01800000, 0x00000000, 0x00003022, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000020,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x80004000, 0xA0004028, 0x00000000,
    0x00000000, 0x00000000,
};
// Step codes start at 1, so the table needs exactly kLastStepCode entries for the code - 1 lookup
// to stay inside it. A new step code needs its flag word inserted at its own position.
static_assert(std::size(kStepFlags) == kLastStepCode);
constexpr uint32_t kStepFieldFlag = 0x00000001, kStepNoButtonFlag = 0x80000000;

// The steps that are menu commands, carried out as from the bar.
struct MenuStep {
    int16_t code, menu, item;
};
// PerformButtonStep searches these rows by code, so their order is free, but a code listed here
// never reaches its switch. kStepSort, for example, is sent as menu 4, item 11.
constexpr MenuStep kMenuSteps[] = {
    {kStepGoToNextField, 9, 8},    {kStepGoToPreviousField, 9, 9},
    {kStepNewRecord, 4, 6},        {kStepDuplicateRecord, 4, 7},
    {kStepDeleteRecord, 4, 8},     {kStepEnterFindMode, 4, 2},
    {kStepFindAll, 5, 1},          {kStepSort, 4, 11},
    {kStepEnterPreviewMode, 4, 4}, {kStepEnterBrowseMode, 4, 1},
};

// The step's code and options stand as the current step's while its
// command runs, and the previous ones come back after.
class CurrentStepScope {
  public:
    // The previous values are saved by the initializers, before the body overwrites them.
    explicit CurrentStepScope(const ButtonStep& step)
        : code_(CurrentScript().stepCode), options_(CurrentScript().stepOptions) {
        CurrentScript().stepCode = step.code;
        CurrentScript().stepOptions = step.options;
    }
    // The destructor runs on every way out of PerformButtonStep once the scope exists, including
    // the return inside the menu loop. Whatever the command left in these two fields is
    // overwritten.
    ~CurrentStepScope() {
        CurrentScript().stepCode = code_;
        CurrentScript().stepOptions = options_;
    }
    CurrentStepScope(const CurrentStepScope&) = delete;
    CurrentStepScope& operator=(const CurrentStepScope&) = delete;

  private:
    int16_t code_;
    uint32_t options_;
};

// Each high byte is widened to unsigned before its shift, so a first byte of 0x80 or more does not
// shift into a signed int. The bytes 00 00 01 02 give 258.
int32_t BigEndian32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

void Unperformed(int16_t code) {
    LogCall("PerformButtonStep unperformed " + std::to_string(code));
}

}  // namespace

// Code 57 reads entry 56, 0x80004008, which has bit 31 set. A code outside the table gets 0, the
// same as a step without flags, so the range has to be rejected separately, as ReadButtonStep
// does.
uint32_t ButtonStepFlags(int16_t code) {
    return code >= 1 && code <= kLastStepCode ? kStepFlags[size_t(code - 1)] : 0;
}

// On false the code and options are already filled in, but the text stays as the reset left it.
bool ReadButtonStep(const LayoutObjectEntry& entry, ButtonStep* step) {
    // The entry's bytes as memory holds them; the text bytes are kept as
    // stored.
    uint8_t bytes[sizeof(LayoutObjectEntry)];
    std::memcpy(bytes, &entry, sizeof bytes);
    *step = ButtonStep{};
    step->code = int16_t(entry.stepCode);
    // The low half comes first: halves 0x0001 and 0x0002 give 0x00020001.
    step->options = uint32_t(entry.stepOptions[0]) | uint32_t(entry.stepOptions[1]) << 16;
    const uint8_t length = bytes[kButtonTextAt];
    // The length is checked before the copy because it decides how many bytes are read from the
    // entry and written to the step's text.
    if (step->code < 1 || step->code > kLastStepCode || length > kButtonTextRoom) return false;
    // The extra byte is the length itself, so text[0] holds the length and the characters begin at
    // text[1].
    std::memcpy(step->text.data(), bytes + kButtonTextAt, size_t(length) + 1);
    return true;
}

// The checks run from cheapest to most specific: readable entry, allowed on a button, field
// available. Only then is the step made current and sent either to a menu command or to a case of
// the switch. Refused steps are logged, except for a missing field, which is reported as an error.
void PerformButtonStep(DocumentRecord* window, LayoutObjectEntry entry) {
    ButtonStep step;
    if (!window || !ReadButtonStep(entry, &step)) {
        // The code comes from the entry because a null window skips ReadButtonStep and leaves the
        // step unfilled.
        Unperformed(int16_t(entry.stepCode));
        return;
    }
    const uint32_t flags = ButtonStepFlags(step.code);
    // This comes before the field check, so a step with both bits, such as code 61 with
    // 0x80005001, is logged and raises no field error.
    if (flags & kStepNoButtonFlag) {
        Unperformed(step.code);
        return;
    }
    ButtonStepServices& commands = InstalledServices<ButtonStepServices>::Get();
    // A field step may go ahead without a field being edited if it is one of the two exempt codes
    // or its options say it names its own field. The window is asked last, only when none of these
    // applies.
    if ((flags & kStepFieldFlag) && step.code != kStepGoToField && step.code != kStepCopy &&
        !(step.options & kStepNamesField) && !commands.FieldBeingEdited(window)) {
        ReportError(kNoFieldForStep);
        return;
    }
    // Made only after the refusals above, so a refused step never disturbs the current step's code
    // and options.
    const CurrentStepScope current(step);
    for (const MenuStep& m : kMenuSteps) {
        if (m.code != step.code) continue;
        commands.RunMenuCommand(window, m.menu, m.item);
        return;
    }
    const uint8_t length = step.text[0];
    switch (step.code) {
        case kStepGoToRecord: {
            // Empty text means the next record.
            const uint8_t choice = length >= 1 ? step.text[1] : uint8_t(kRecordChoiceNext);
            // The number takes text[2] to text[5], after the choice byte, so the length must be at
            // least 5. Text 05, a choice byte, then 00 00 00 0C gives record 12; shorter text
            // gives 0.
            const int32_t number = length >= 5 ? BigEndian32(step.text.data() + 2) : 0;
            commands.GoToRecord(window, choice, number);
            break;
        }
        case kStepGoToLayout:
            // The text is passed from its length byte, not from its first character.
            commands.GoToLayout(window, step.text.data());
            break;
        case kStepGoToField:
            commands.GoToField(window, step.text.data());
            break;
        case kStepPerformFind:
            commands.PerformFind(window);
            break;
        case kStepExitRecord:
            commands.ExitRecord(window);
            break;
        // Codes that pass the flag test but have neither a menu row nor a case end here, so they
        // still leave a trace in the log.
        default:
            Unperformed(step.code);
            break;
    }
}
