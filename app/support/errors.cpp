// The error reporter: the parameter texts, the report of a code by its row, the
// script's last error and the program's code for a system result.
#include "app/support/errors.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "app/support/alerts.h"
#include "app/support/error_subject_services.h"
#include "app/support/fatal_exit_services.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/script_services.h"
#include "app/support/shell_strings.h"
#include "app/support/toolbox_context.h"
#include "engine/block_cache.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "support/error_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/os_utilities.h"
#include "win/windows.h"

namespace {

// Keeps the four alert parameter texts and turns a numeric code into an alert, an error recorded
// for the running script, or both. A report first passes the capture check, then shows any pending
// skipped-record alert, then fills the texts its table row names, runs the row's alert and finally
// records the code. The texts and the reporter state are shared by all reports, so a caller sets
// its texts just before reporting. The rest translates system and internal results into the
// program's codes and ends the process after a fatal error.
std::array<std::array<uint8_t, 256>, 4> g_params{};
void (*g_fatalExitHook)() = nullptr;
void (*g_reportHook)(int16_t) = nullptr;

// Works in a single pass and never rescans inserted text, so a "^1" inside parameter 0 stays as it
// is. With ^0 holding "5", "Code ^0, ^7" becomes "Code 5, ^7".
std::string Filled(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test lets a caret at the very end be copied as an ordinary character instead
        // of reading past the text.
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            const auto& p = g_params[size_t(text[i + 1] - '0')];
            out.append(reinterpret_cast<const char*>(p.data() + 1), p[0]);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Texts are length-prefixed: byte 0 holds the count. The slot is emptied before the source is
// read, so the source must not be the slot itself, or its length would already be 0.
void SetParam(size_t i, const uint8_t* text) {
    g_params[i][0] = 0;
    // At most 1 + 255 bytes are copied, which exactly fills a slot.
    if (text) std::memcpy(g_params[i].data(), text, 1u + text[0]);
}

}  // namespace

// A null argument empties its slot; it does not keep the old text. Code that must preserve the
// other three texts calls SetParam for one slot instead.
void ParamText(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3) {
    SetParam(0, p0), SetParam(1, p1), SetParam(2, p2), SetParam(3, p3);
}

void SaveDialogParamText(SavedParamTexts* saved) {
    *saved = g_params;
}

void RestoreDialogParamText(const SavedParamTexts& saved) {
    g_params = saved;
}

// The buffer needs room for 256 bytes. An index outside 0 to 3 yields an empty text.
void GetParamTextCopy(int16_t index, uint8_t* text) {
    text[0] = 0;
    if (index < 0 || index > 3) return;
    const auto& p = g_params[size_t(index)];
    std::memcpy(text, p.data(), size_t(p[0]) + 1);
}

// Rewrites the text in place, and parameters can make it longer than it was, so the buffer must
// hold 256 bytes whatever its current length. A result over 255 characters is cut.
void SubstituteParams(uint8_t* text) {
    const std::string filled =
        Filled(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    text[0] = uint8_t(std::min<size_t>(filled.size(), 255));
    std::memcpy(text + 1, filled.data(), text[0]);
}

namespace {

// The decimal text of a number, length-prefixed.
std::array<uint8_t, 16> NumberText(int32_t number) {
    // The longest value, -2147483648, takes 11 characters plus the length byte, so 16 bytes are
    // enough.
    std::array<uint8_t, 16> text{};
    NumToString(number, text.data());
    return text;
}

constexpr int16_t kExportRecordsStep = 36;
constexpr uint32_t kStepWithoutDialog = 0x20;

// Whether the running step performs without its dialog (outside scripts
// there is no step, so the dialog shows).
bool StepWithoutDialog() {
    return (Scripts().StepOptions() & kStepWithoutDialog) != 0;
}

bool ExportStepWithDialog() {
    return Scripts().StepCode() == kExportRecordsStep && !StepWithoutDialog();
}

// Decides only about recording; the alert is shown either way. Code 205 in a step that shows its
// dialog runs its alert but leaves the script's last error alone.
bool RecordedFor(const errors::ErrorRow& row) {
    switch (row.record) {
        case errors::Record::kAlways:
            return true;
        case errors::Record::kUnlessExportDialog:
            return !ExportStepWithDialog();
        case errors::Record::kOnlyWithoutDialog:
            return StepWithoutDialog();
    }
    return true;
}

// The skipped-record alert: ^0 the count; the caller's texts are kept for
// the code's own alert that follows.
void ReportSkippedRecords() {
    ErrorReporterState& state = ReporterState();
    SavedParamTexts saved;
    SaveDialogParamText(&saved);
    const auto count = NumberText(state.skippedRecordCount);
    // Cleared before the alert runs, so a report made while it is up does not announce the same
    // records again.
    state.skippedRecordCount = 0;
    ParamText(count.data(), nullptr, nullptr, nullptr);
    RunAlert(state.skippedRecordAlert, kNoteIcon);
    RestoreDialogParamText(saved);
}

// The general alert for a code without a row: list 620.5 with ^0 the code.
void ReportUnknownCode(int16_t code) {
    std::array<uint8_t, 256> message{};
    GetIndexedString(message.data(), errors::kUnknownCodeList, errors::kUnknownCodeIndex);
    const auto number = NumberText(code);
    // The texts are set twice on purpose: first the number becomes ^0 so that the list entry can
    // be filled with it, then the finished message becomes ^0 for the general alert.
    ParamText(number.data(), nullptr, nullptr, nullptr);
    SubstituteParams(message.data());
    ParamText(message.data(), nullptr, nullptr, nullptr);
    RunAlert(errors::kGeneralAlert, kStopIcon);
}

// A subject is told once: a later report must not name it again.
void ClearErrorSubject() {
    // The null document is what marks the subject as absent; PrepareRow tests it, not the field
    // name.
    ReporterState().errorSubjectDocument = nullptr;
    ReporterState().errorSubjectField[0] = 0;
}

// Sets the parameter texts the row names; false when the row shows nothing.
bool PrepareRow(const errors::ErrorRow& row) {
    ErrorReporterState& state = ReporterState();
    std::array<uint8_t, 256> text{};
    switch (row.text) {
        case errors::Text::kCaller:
            break;
        case errors::Text::kEntry:
            // Replaces all four texts, so anything the caller had set is lost for these rows.
            ParamTextFromList(row.list, row.index);
            break;
        case errors::Text::kEntryIn1:
            GetIndexedString(text.data(), row.list, row.index);
            ParamText(nullptr, text.data(), nullptr, nullptr);
            break;
        case errors::Text::kLockHolder:
            ParamText(state.lockHolderName.data(), nullptr, nullptr, nullptr);
            break;
        // Without a subject the caller's texts name the field.
        case errors::Text::kSubjectField:
            if (!state.errorSubjectDocument) break;
            ErrorSubjects().FieldName(state.errorSubjectDocument, state.errorSubjectField.data(),
                                      text.data());
            // Only ^0 changes here; ^1 to ^3 keep the caller's texts. The name must be fetched
            // before the subject is cleared, since clearing empties the field name passed to the
            // lookup.
            SetParam(0, text.data());
            ClearErrorSubject();
            break;
        case errors::Text::kSubjectRelationship:
            if (!state.errorSubjectDocument) break;
            ErrorSubjects().RelationshipName(state.errorSubjectDocument,
                                             state.errorSubjectField.data(), text.data());
            SetParam(0, text.data());
            ClearErrorSubject();
            break;
        case errors::Text::kImportFile:
            ParamTextImportFile(row.list, row.index);
            break;
        case errors::Text::kNumberedString: {
            Handle string = GetString(row.index);
            if (!string) return false;
            // The text is copied into the slot, so the handle can be disposed right after.
            SetParam(0, reinterpret_cast<const uint8_t*>(*string));
            DisposeHandle(string);
            break;
        }
        case errors::Text::kShowField:
            if (state.errorSubjectDocument)
                ErrorSubjects().ShowField(state.errorSubjectDocument,
                                          state.errorSubjectField.data());
            // False keeps the alert away, yet ReportError still records the code.
            ClearErrorSubject();
            return false;
    }
    switch (row.show) {
        case errors::Show::kAlways:
            return true;
        case errors::Show::kNoScript:
            return !Scripts().ScriptRunning();
        case errors::Show::kOnce:
            // One slot serves all the show-once rows: 4154 twice in a row shows one alert, but
            // 4154, 4155, 4154 shows three.
            if (state.lastRotationWarning == row.code) return false;
            state.lastRotationWarning = row.code;
            return true;
    }
    return true;
}

}  // namespace

void ReportError(int16_t code) {
    constexpr int16_t kCancelled = 1, kFirstUiCode = 3000;
    // Zero means no error, so callers may pass a result on unchecked; not even the hook sees it.
    if (code == 0) return;
    if (g_reportHook) g_reportHook(code);
    bool record = code < kFirstUiCode;
    ErrorReporterState& state = ReporterState();
    // A silenced code is recorded without consulting its row's record rule. The return also comes
    // before the skipped-record alert, whose count stays pending for a later report. Codes from
    // 3000 up are never silenced.
    if (state.errorCaptureOn && !ShownWhileCaptured(code)) {
        if (record) RecordQuietError(code);
        return;
    }
    if (state.skippedRecordCount != 0) ReportSkippedRecords();
    if (const errors::ErrorRow* row = errors::FindErrorRow(code)) {
        record = record && RecordedFor(*row);
        // PrepareRow must run even when the row has no alert, because showing the subject field is
        // its side effect; swapping the two tests would lose that for 507 and 509.
        if (PrepareRow(*row) && row->alert != 0) RunAlert(row->alert, row->icon);
    } else if (code != kCancelled) {
        ReportUnknownCode(code);
    }
    if (record) RecordQuietError(code);
}

bool ShownWhileCaptured(int16_t code) {
    static constexpr int16_t kAlwaysShown[] = {2,    305,  800,  801,  802,  804,  805,  806,
                                               807,  808,  811,  812,  814,  816,  817,  903,
                                               2000, 2001, 2003, 2004, 2006, 2011, 2014, 2015};
    if (code >= 3000) return true;
    if (std::find(std::begin(kAlwaysShown), std::end(kAlwaysShown), code) != std::end(kAlwaysShown))
        return true;
    // These codes mirror the record rules in their table rows: while capture is on, each is either
    // shown or recorded, not both. A change to one side needs the same change on the other.
    if (code == 200) return ExportStepWithDialog();
    if (code == 204 || code == 205 || code == 409 || code == 410) return !StepWithoutDialog();
    return false;
}

// A code not listed comes back unchanged. RecordQuietError applies this but the alert lookup does
// not, so 2007 shows its own row's alert while the script sees 409.
int16_t TranslateInternalError(int16_t code) {
    struct Translation {
        int16_t from, to;
    };
    static constexpr Translation kTranslations[] = {
        {2000, 816}, {2001, 806}, {2002, 301}, {2003, 2},   {2004, 2},   {2005, 101},
        {2006, 2},   {2007, 409}, {2008, 5},   {2009, 600}, {2010, 600}, {2011, 2},
        {2012, 600}, {2013, 600}, {2014, 806}, {2015, 806}, {2017, 714},
    };
    for (const Translation& t : kTranslations)
        if (t.from == code) return t.to;
    return code;
}

void RecordQuietError(int16_t code) {
    constexpr int16_t kCancelled = 1;
    ScriptServices& script = Scripts();
    if (!script.ScriptRunning()) return;
    const int16_t recorded = TranslateInternalError(code);
    // While errors are captured, a cancel does not hide an earlier failure: with 301 recorded, a
    // following 1 leaves 301 in place. Without capture it overwrites it.
    if (ErrorCaptureOn() && script.LastError() != 0 && recorded == kCancelled) return;
    script.SetLastError(recorded);
}

// The number reaches the user only through an alert whose row keeps the caller's ^0; a row with a
// list entry replaces it.
void ReportErrorWithNumber(int16_t code, int32_t number) {
    const auto text = NumberText(number);
    ParamText(text.data(), nullptr, nullptr, nullptr);
    ReportError(code);
}

void WINAPI EngineErrorAlert(int16_t error, const FileSpec* spec) {
    ShowFileProblemAlert(error, spec ? FileSpecName(spec) : nullptr);
}

void SetErrorParams(const FileSpec* spec, int16_t number) {
    // With number 0 the earlier texts stay untouched; they are not cleared.
    if (number == 0) return;
    const auto text = NumberText(number);
    ParamText(spec ? FileSpecName(spec) : nullptr, text.data(), nullptr, nullptr);
}

void ParamTextFromList(int16_t list, int16_t index) {
    std::array<uint8_t, 256> text{};
    GetIndexedString(text.data(), list, index);
    ParamText(text.data(), nullptr, nullptr, nullptr);
}

void ParamTextImportFile(int16_t list, int16_t index) {
    std::array<uint8_t, 256> file{}, text{};
    Scripts().StepFileName(file.data());
    GetIndexedString(text.data(), list, index);
    ParamText(file.data(), text.data(), nullptr, nullptr);
}

// Success maps to 0, which ReportError ignores, and 4 maps to 1, which it records but does not
// show. For example, -43 becomes 100.
int16_t MapSystemError(int16_t error) {
    struct Mapping {
        int16_t result;
        std::initializer_list<int16_t> inputs;
    };
    static const Mapping kMappings[] = {
        {0, {0}},
        {800, {1, -34}},
        {801, {5}},
        {803, {-49, -54, -1069, -1070, -1072, -1073}},
        {805, {2}},
        {807, {-1}},
        {812, {3, -1068, -1071, -1074}},
        {814, {-41, -42, -121}},
        {100, {-35, -37, -43, -120}},
        {4003, {-44, -45, -46, -61, -5000, -5010}},
        {1, {4}},
    };
    for (const Mapping& m : kMappings)
        if (std::find(m.inputs.begin(), m.inputs.end(), error) != m.inputs.end()) return m.result;
    // The engine's own results for a damaged file: a file cut short, a
    // block past its end, a broken chain or tree.
    constexpr int16_t kDamaged = 805, kFirstDamage = 10198, kLastDamage = 10205;
    // Both ends belong to the range: 10205 gives 805, while 10206, like any other unlisted result,
    // falls through to 802.
    if (error >= kFirstDamage && error <= kLastDamage) return kDamaged;
    constexpr int16_t kNotOpened = 802;
    return kNotOpened;
}

void ResetReporterStateForTest() {
    ReporterState() = ErrorReporterState{};
}

ErrorReporterState& ReporterState() {
    // Created on first use, so it is ready even for a caller that runs during static
    // initialization.
    static ErrorReporterState state;
    return state;
}

// Shows nothing itself: the next report that gets past the capture check announces the count. A
// second call before then replaces the count instead of adding to it.
void SetSkippedRecords(int32_t count, int16_t alertId) {
    ReporterState().skippedRecordCount = count;
    ReporterState().skippedRecordAlert = alertId;
}

void SetErrorReportHookForTest(void (*hook)(int16_t)) {
    g_reportHook = hook;
}

void SetFatalExitHookForTest(void (*hook)()) {
    g_fatalExitHook = hook;
}

namespace {

void (*g_spellerRelease)() = nullptr;

// The engine stopped, and no guest served from now on.
void StopEngine() {
    DisposeVEZE();
    DisposeCache();
    OSStopSupport();
    FatalExitSteps().StopServingGuests();
}

}  // namespace

void SetSpellerRelease(void (*release)()) {
    g_spellerRelease = release;
}

void EmergencyExit() {
    if (g_fatalExitHook) g_fatalExitHook();
    // DestroyWindow delivers the window's destroy messages before it returns, so their handlers
    // run while the engine is still up. Stopping the engine first would take it away from under
    // them.
    if (FrameWindow) DestroyWindow(FrameWindow);
    StopEngine();
    if (g_spellerRelease) g_spellerRelease();
    UnloadResourceLibrary();
    // Exit handlers and static destructors still run, but the callers' local objects are not
    // destroyed.
    std::exit(255);
}

// The shorter way out: the frame window, the speller and the resource library are left as they
// are. A hook that returns does not prevent the exit.
void FatalExit() {
    if (g_fatalExitHook) g_fatalExitHook();
    StopEngine();
    std::exit(255);
}
