// The Replace dialog's model: parameter texts, set-up from the stored
// options and the field, the enabling rules and the options written back.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/records/calc_services.h"
#include "app/records/field_names.h"
#include "app/records/replace_contents.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"

namespace {

namespace opt = replace_options;

// String lists 11 and 16: words of the question and the default button.
constexpr int16_t kListWords = 11, kCurrentContents = 22, kEllipsis = 23;
constexpr int16_t kButtonWords = 16, kOKLabel = 46, kReplaceLabel = 47;
constexpr size_t kShownContents = 20;

// The fetched text has its length in byte 0, so 256 bytes hold the longest possible one, 255
// characters.
std::string Indexed(int16_t list, int16_t index) {
    uint8_t text[256];
    GetIndexedString(text, list, index);
    return std::string(text + 1, text + 1 + text[0]);
}

std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}

// Stands in for the user until a driver is set: it accepts the model just as set-up left it.
bool PressOK(ReplaceDialogModel*) {
    return true;
}
// Never null, because the setter puts PressOK back when given null; ReplaceDialog can call it
// unchecked.
ReplaceDialogDriver g_driver = PressOK;

// The serial items show the field's values (entry options) or the typed ones.
void ShowFieldSerial(ReplaceDialogModel* m) {
    m->initialValue = Text(m->serial.nextValue.data());
    m->increment = m->serial.increment;
}

}  // namespace

// Fills the model in an order that matters: the field's serial values come before the stored
// options, because the defaults, the shown values and the fallback from serial mode depend on
// them. The model is overwritten without freeing a calculation it may hold, so release a used
// model first.
void SetupReplaceDialog(ReplaceDialogModel* m, DocumentRecord* file, Handle options,
                        const FieldRefRecord& field, uint8_t fieldKind, const uint8_t* contents,
                        bool optionsOnly, bool fromMenu, int32_t records) {
    *m = ReplaceDialogModel{};
    m->file = file;
    m->field = field;
    m->fieldKind = fieldKind;
    m->optionsOnly = optionsOnly;
    m->fromMenu = fromMenu;

    // 1. Parameter texts.
    uint8_t name[256] = {};
    const bool named = FieldRefDisplayName(field, name) && name[0] != 0;
    m->params[0] = Text(name);
    // The contents pointer is read only in the other branch, so a caller that asks for options
    // only need not supply a text.
    if (!named || optionsOnly) {
        m->params[1] = Indexed(kListWords, kCurrentContents);
    } else {
        m->params[1] = Text(contents);
        // Contents of 25 bytes are shown as the first 20 plus the ellipsis text; exactly 20 are
        // shown whole.
        if (m->params[1].size() > kShownContents) {
            m->params[1].resize(kShownContents);
            m->params[1] += Indexed(kListWords, kEllipsis);
        }
    }
    if (!optionsOnly) {
        // Zero is a real count, for an empty related set; only a negative number falls back to the
        // found set, or to all records if no found set exists.
        const int32_t count = records >= 0           ? records
                              : file->foundSetExists ? file->foundCount
                                                     : file->recordCount;
        m->params[2] = std::to_string(count) + " ";
    }

    // 2. The field's serial values, then the stored options.
    GetFieldSerialOptions(field, &m->serial);
    bool storedUpdate = false;
    // Missing and truncated options are treated alike: plain replacement, with the field's own
    // serial values on show.
    if (!options || GetHandleSize(options) < opt::kFixedSize) {
        m->mode = kReplaceContents;
        storedUpdate = m->serial.hasSerial;
        m->entryOptions = true;
        ShowFieldSerial(m);
    } else {
        const auto* o = reinterpret_cast<const uint8_t*>(*options);
        m->spare = o[opt::kSpare];
        m->mode = o[opt::kMode];
        storedUpdate = o[opt::kUpdateSerial] != 0;
        m->entryOptions = o[opt::kEntryOptions] != 0;
        int32_t increment = 1;
        std::memcpy(&increment, o + opt::kIncrement, 4);
        // The stored values are kept aside even when the field's are shown, so that switching the
        // pop-up away from entry options can bring them back.
        m->keptIncrement = increment;
        m->keptInitialValue = Text(o + opt::kInitialValue);
        if (m->entryOptions) {
            ShowFieldSerial(m);
        } else {
            m->increment = m->keptIncrement;
            m->initialValue = m->keptInitialValue;
        }
        int32_t length = 0;
        std::memcpy(&length, o + opt::kCalcLength, 4);
        const int64_t room = int64_t(GetHandleSize(options)) - int64_t(opt::kCalculation);
        // A stored length that is zero, negative or larger than the bytes present leaves the model
        // without a calculation, so the copy stays inside the block.
        if (length > 0 && length <= room) {
            m->calculation = NewHandle(uint32_t(length));
            if (m->calculation) std::memcpy(*m->calculation, o + opt::kCalculation, size_t(length));
        }
        // The calculation now lives in the model, and the caller's handle keeps just the fixed
        // part until accepting the dialog sizes it again.
        SetHandleSize(options, opt::kFixedSize);
    }

    // 3. Set-up of the items.
    if (m->mode == kReplaceSerial && !m->serial.hasSerial) m->mode = kReplaceContents;
    // The mode is a raw stored byte, so values beyond the last known mode fall back to plain
    // replacement.
    if (m->mode > kReplaceCalculated) m->mode = kReplaceContents;
    m->popUpVisible = optionsOnly;
    m->defaultLabel = Indexed(kButtonWords, optionsOnly ? kOKLabel : kReplaceLabel);
    // From the menu the box starts on whenever the field has a serial; elsewhere the stored
    // options must ask for it as well.
    m->updateSerial =
        (fromMenu && !optionsOnly) ? m->serial.hasSerial : m->serial.hasSerial && storedUpdate;
    UpdateReplaceEnabling(m);
}

// Derives every item's state from the model alone, starting with all on, so it must run again
// after a change to the mode or to the entry-options choice.
void UpdateReplaceEnabling(ReplaceDialogModel* m) {
    auto& e = m->enabled;
    e.fill(true);
    // Kinds 0 and 1 allow all three ways of replacing. Any other kind leaves the serial way alone,
    // and that only if the field has a serial.
    const bool storedHere = m->fieldKind == 0 || m->fieldKind == 1;
    const bool serial = m->mode == kReplaceSerial && m->serial.hasSerial;
    e[kReplaceContentsRadio] = e[kReplaceCalculatedRadio] = e[kReplaceSpecify] = storedHere;
    e[kReplaceSerialRadio] = m->serial.hasSerial;
    // When just setting options with entry options chosen, the shown values are the field's own
    // and cannot be typed over.
    const bool editSerial = serial && (!m->optionsOnly || !m->entryOptions);
    for (int16_t item : {kReplaceInitialValue, kReplaceIncrementItem, kReplaceInitialLabel,
                         kReplaceIncrementLabel})
        e[size_t(item)] = editSerial;
    e[kReplaceUpdateBox] = serial;
    e[kReplacePopUp] = m->popUpVisible;
}

void ChooseReplacePopUp(ReplaceDialogModel* m, int16_t choice) {
    const bool entry = choice == 1;
    // Choosing the current entry again must do nothing: a second pass would save the field's
    // displayed values over the typed ones kept aside.
    if (entry == m->entryOptions) return;
    if (entry) {
        m->keptInitialValue = m->initialValue;
        m->keptIncrement = m->increment;
        ShowFieldSerial(m);
    } else {
        // What is dropped here are the field's values, which can be shown again from m->serial.
        m->initialValue = m->keptInitialValue;
        m->increment = m->keptIncrement;
    }
    m->entryOptions = entry;
    UpdateReplaceEnabling(m);
}

void ClickReplaceItem(ReplaceDialogModel* m, int16_t item) {
    m->focusInitialValue = false;
    switch (item) {
        case kReplaceContentsRadio:
            m->mode = kReplaceContents;
            break;
        case kReplaceSerialRadio:
            // Clicking the serial button when it is already chosen moves the focus to the initial
            // value; the first click just selects it.
            if (m->mode == kReplaceSerial) m->focusInitialValue = true;
            m->mode = kReplaceSerial;
            break;
        case kReplaceCalculatedRadio:
            m->mode = kReplaceCalculated;
            break;
        case kReplaceUpdateBox:
            m->updateSerial = !m->updateSerial;
            break;
        case kReplaceSpecify:
            // The mode changes before the calculation dialog opens and stays changed however that
            // dialog ends.
            m->mode = kReplaceCalculated;
            Calc().SpecifyCalculationDialog(m->file, &m->calculation, 0, m->field.summary.type);
            break;
        default:
            break;
    }
    UpdateReplaceEnabling(m);
}

// The whole text must be a plain number from 1 to the maximum. Empty text, "0", "-3", "+5", " 5"
// and "5x" all return false and leave the increment as it was.
bool SetReplaceIncrementText(ReplaceDialogModel* m, const std::string& text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 ||
        value > kReplaceIncrementMax)
        return false;
    m->increment = value;
    return true;
}

bool SetReplaceInitialText(ReplaceDialogModel* m, const std::string& text) {
    // The options block stores this text behind a one-byte length, so 255 bytes is the limit.
    if (text.size() > 255) return false;
    m->initialValue = text;
    return true;
}

// Writes the model back as one block, the fixed part with the calculation's bytes added to its
// size. The longs go in memory order, so ReplaceContents can use the result without another swap.
void AcceptReplaceDialog(ReplaceDialogModel* m, Handle* options) {
    const int32_t calcLength = m->calculation ? int32_t(GetHandleSize(m->calculation)) : 0;
    const uint32_t size = uint32_t(opt::kFixedSize) + uint32_t(calcLength);
    if (!*options)
        *options = NewHandleClear(size);
    else
        SetHandleSize(*options, size);
    if (!*options) return;
    // Dereferenced after the resize, which may have moved the block.
    auto* o = reinterpret_cast<uint8_t*>(**options);
    o[opt::kSpare] = m->spare;
    o[opt::kMode] = m->mode;
    o[opt::kUpdateSerial] = m->updateSerial ? 1 : 0;
    o[opt::kEntryOptions] = m->entryOptions ? 1 : 0;
    // With entry options the typed values are what the fields kept aside.
    const bool typed = !m->optionsOnly || !m->entryOptions;
    // If the options-only dialog was left on entry options showing the field's 120 while the user
    // had typed 50, then 50 is written; the flag records that the field's value applies.
    const int32_t increment = typed ? m->increment : m->keptIncrement;
    const std::string& initial = typed ? m->initialValue : m->keptInitialValue;
    std::memcpy(o + opt::kIncrement, &increment, 4);
    std::memcpy(o + opt::kCalcLength, &calcLength, 4);
    // Clearing the whole area first means a shorter text leaves no tail of the previous one in the
    // saved options.
    std::memset(o + opt::kInitialValue, 0, 256);
    o[opt::kInitialValue] = uint8_t(std::min<size_t>(initial.size(), 255));
    std::memcpy(o + opt::kInitialValue + 1, initial.data(), o[opt::kInitialValue]);
    if (calcLength > 0) std::memcpy(o + opt::kCalculation, *m->calculation, size_t(calcLength));
}

// Needed after OK as well as after Cancel, because accepting copies the calculation instead of
// handing it over. Clearing the pointer makes a repeated call harmless.
void ReleaseReplaceDialog(ReplaceDialogModel* m) {
    if (m->calculation) DisposeHandle(m->calculation);
    m->calculation = nullptr;
}

void SetReplaceDialogDriver(ReplaceDialogDriver driver) {
    g_driver = driver ? driver : PressOK;
}

// Returns false on cancel, in which case the model's choices are not written to the options. The
// driver sees the model between set-up and acceptance, and its changes are what gets stored.
bool ReplaceDialog(DocumentRecord* file, Handle* options, const FieldRefRecord& field,
                   uint8_t fieldKind, const uint8_t* contents, bool optionsOnly, bool fromMenu,
                   int32_t records) {
    ReplaceDialogModel model;
    SetupReplaceDialog(&model, file, *options, field, fieldKind, contents, optionsOnly, fromMenu,
                       records);
    const bool ok = g_driver(&model);
    if (ok) AcceptReplaceDialog(&model, options);
    ReleaseReplaceDialog(&model);
    return ok;
}
