// The error reporter and alerts.
#include "app/support/errors.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/support/alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/fatal_exit_services.h"
#include "app/support/script_services.h"
#include "app/support/shell_strings.h"
#include "app/support/toolbox_context.h"
#include "engine/block_cache.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "toolbox/os_utilities.h"
#include "win/windows.h"

namespace {

std::array<std::array<uint8_t, 256>, 4> g_params{};
void (*g_fatalExitHook)() = nullptr;
void (*g_reportHook)(int16_t) = nullptr;

// Codes that the reporter shows, and their alerts.
struct CodeAlert {
    int16_t code;
    int16_t alert;
    bool always;  // shown even while a script captures errors
    // The message: entry (list, index) of a string list put into parameter
    // text `param`, the others emptied; list 0 keeps the caller's texts.
    int16_t list = 0, index = 0;
    uint8_t param = 0;
    bool notWhileScripting = false;  // shown only while no script runs
    bool stopIcon = false;           // the stop icon whatever the alert's own
};
constexpr CodeAlert kCodeAlerts[] = {
    {3952, 3001, true},                    // the host could not be reached again
    {402, 1533, false},                    // no field looks up values through the field
    {405, 1525, false},                    // fewer records left than asked to omit
    {412, 24, false},                      // a database file of a version that cannot be recovered
    {800, 1002, true},                     // a file could not be created (disk full, name taken)
    {4001, 4001, false},                   // a recovered file named like the damaged one
    {3157, 1587, false},                   // the related file's password does not allow design
    {305, 8201, false},                    // another user edits these definitions (^0 names them)
    {200, 9999, false, 235, 3},            // the password does not allow it
    {404, 10000, false, 239, 1, 0, true},  // a sort order that cannot be used
    {4050, 16, true, 49, 5, 1},            // a second summary field in a sort order
    {4051, 9999, true, 239, 2},            // a container or global field to sort by
    {4052, 9999, true, 239, 3},            // a field already in the sort order
    {4053, 9999, true, 239, 4},            // only summary fields to sort by
    {808, 10000, false, 235, 1, 0, false, true},  // the access privileges are damaged
};

bool g_alertsSuppressed = false;
int32_t g_recordsInUse = 0;
int16_t g_inUseAlert = 0;

// The find-failure dialog, its message item and the text of code 400.
constexpr int16_t kFindFailure = 1585;
constexpr int16_t kFindFailureText = 4;
constexpr int16_t kNoCriteriaList = 49, kNoCriteriaIndex = 4;

// Confirmation alerts of AlertByCode.
constexpr CodeAlert kConfirmations[] = {
    {3300, 18, true},
    {3301, 19, true},
    {3302, 1600, true},
    {3303, 1600, true},
    {3304, 10002, true},
    {3305, 1532, true},
    {3308, 1125, true},
    {3309, 11, true},
    // A password that does not admit, its message in ^0.
    {3306, 10001, true, 49, 1},
    {3307, 10001, true, 49, 2},
};

std::string Filled(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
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

void SetParam(size_t i, const uint8_t* text) {
    g_params[i][0] = 0;
    if (text) std::memcpy(g_params[i].data(), text, 1u + text[0]);
}

// The icon of the general alerts: stop for the short one, caution for the
// tall one; the others show none.
int16_t IconOf(int16_t id) {
    constexpr int16_t kStopAlert = 9999, kCautionAlert = 10000;
    return id == kStopAlert ? kStopIcon : id == kCautionAlert ? kCautionIcon : int16_t(-1);
}

// Shows an alert; replaceText (when given) stands in for the item's text,
// the hidden buttons are not shown.
int16_t ShowAlert(int16_t id, int16_t replaceItem = 0, const uint8_t* replaceText = nullptr,
                  std::vector<int16_t> hidden = {}, std::optional<int16_t> icon = {}) {
    return RunPreparedAlert(id, icon.value_or(IconOf(id)), [&] {
        if (replaceText) SetItemText(replaceItem, replaceText);
        for (int16_t button : hidden) HideDialogItem(button);
    });
}

// The code's message from its string list into its parameter text, the
// others emptied.
void FillMessage(const CodeAlert& c) {
    std::array<uint8_t, 256> message{};
    GetIndexedString(message.data(), c.list, c.index);
    for (size_t i = 0; i < g_params.size(); ++i)
        SetParam(i, i == c.param ? message.data() : nullptr);
}

}  // namespace

void ParamText(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3) {
    SetParam(0, p0), SetParam(1, p1), SetParam(2, p2), SetParam(3, p3);
}

void SaveDialogParamText(SavedParamTexts* saved) {
    *saved = g_params;
}

void RestoreDialogParamText(const SavedParamTexts& saved) {
    g_params = saved;
}

void GetParamTextCopy(int16_t index, uint8_t* text) {
    text[0] = 0;
    if (index < 0 || index > 3) return;
    const auto& p = g_params[size_t(index)];
    std::memcpy(text, p.data(), size_t(p[0]) + 1);
}

void SubstituteParams(uint8_t* text) {
    const std::string filled =
        Filled(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    text[0] = uint8_t(std::min<size_t>(filled.size(), 255));
    std::memcpy(text + 1, filled.data(), text[0]);
}

void ReportError(int16_t code) {
    if (code == 0) return;
    if (g_reportHook) g_reportHook(code);
    ScriptServices& script = Scripts();
    if (script.ScriptRunning() && code < 3000 &&
        !(g_alertsSuppressed && code == 1 && script.LastError() != 0))
        script.SetLastError(code);
    if (g_recordsInUse != 0) {
        const std::string digits = std::to_string(g_recordsInUse);
        std::array<uint8_t, 16> text{};
        text[0] = uint8_t(digits.size());
        std::memcpy(text.data() + 1, digits.data(), digits.size());
        SetParam(0, text.data());
        const int16_t alert = g_inUseAlert;
        g_recordsInUse = 0;
        ShowAlert(alert);
        return;
    }
    for (const CodeAlert& c : kCodeAlerts)
        if (c.code == code) {
            if (g_alertsSuppressed && !c.always) return;
            if (c.notWhileScripting && script.ScriptRunning()) return;
            if (c.list) FillMessage(c);
            ShowAlert(c.alert, 0, nullptr, {},
                      c.stopIcon ? std::optional<int16_t>(kStopIcon) : std::nullopt);
            return;
        }
}

int16_t ConfirmByCode(int16_t code) {
    // Save changes first? Without alerts the changes are kept.
    constexpr int16_t kSaveChanges = 3501, kSaveChangesAlert = 8001;
    if (code == kSaveChanges) return g_alertsSuppressed ? kSaveFirst : ShowAlert(kSaveChangesAlert);
    if (g_alertsSuppressed) return kFindContinue;
    std::vector<int16_t> hidden;
    ScriptServices& script = Scripts();
    if (script.ScriptRunning() && !script.UserMayAbort()) hidden.push_back(kFindCancel);
    if (!script.ScriptRunning()) hidden.push_back(kFindContinue);
    std::array<uint8_t, 256> text{};
    const uint8_t* replace = nullptr;
    if (code == 400) {
        GetIndexedString(text.data(), kNoCriteriaList, kNoCriteriaIndex);
        replace = text.data();
    }
    return ShowAlert(kFindFailure, kFindFailureText, replace, std::move(hidden));
}

int16_t ShowValidationAlert(bool offerRevert) {
    constexpr int16_t kValidationAlert = 500;
    std::vector<int16_t> hidden;
    if (!offerRevert) hidden.push_back(kValidationRevert);
    return ShowAlert(kValidationAlert, 0, nullptr, std::move(hidden));
}

void SetAlertsSuppressed(bool on) {
    g_alertsSuppressed = on;
}
bool AlertsSuppressed() {
    return g_alertsSuppressed;
}

void SetRecordsInUse(int32_t count, int16_t alertId) {
    g_recordsInUse = count;
    g_inUseAlert = alertId;
}
int32_t RecordsInUse() {
    return g_recordsInUse;
}

void ReportErrorWithNumber(int16_t code, int32_t number) {
    const std::string digits = std::to_string(number);
    std::array<uint8_t, 16> text{};
    text[0] = uint8_t(digits.size());
    std::memcpy(text.data() + 1, digits.data(), digits.size());
    SetParam(0, text.data());
    ReportError(code);
}

void WINAPI EngineErrorAlert(int16_t error, const FileSpec* spec) {
    ShowFileProblemAlert(error, spec ? FileSpecName(spec) : nullptr);
}

void SetErrorParams(const FileSpec* spec, int16_t code) {
    const std::string digits = std::to_string(code);
    std::array<uint8_t, 16> number{};
    number[0] = uint8_t(digits.size());
    std::memcpy(number.data() + 1, digits.data(), digits.size());
    ParamText(spec ? FileSpecName(spec) : nullptr, number.data(), nullptr, nullptr);
}

int16_t MapSystemError(int16_t error) {
    // Disk full, whichever side reports it.
    constexpr int16_t kDiskFull = 800;
    constexpr int16_t kAccessDenied = 5, kTemporaryFileNotCreated = 801;
    if (error == -34 || error == 1) return kDiskFull;
    if (error == kAccessDenied) return kTemporaryFileNotCreated;
    // An open that could not be made: too many files, not found, in use.
    constexpr int16_t kTooManyFiles = 814, kNotFound = 100, kInUse = 803;
    if (error == -42) return kTooManyFiles;
    if (error == -43) return kNotFound;
    if (error == -54) return kInUse;
    // The engine's damage: a file cut short, a block past its end, a broken
    // chain or tree.
    constexpr int16_t kDamaged = 805;
    if (error >= 10198 && error <= 10205) return kDamaged;
    return error;
}

int16_t AlertByCode(int16_t code) {
    for (const CodeAlert& c : kConfirmations)
        if (c.code == code) {
            if (c.list) FillMessage(c);
            return ShowAlert(c.alert);
        }
    return 0;
}

void SetErrorReportHookForTest(void (*hook)(int16_t)) {
    g_reportHook = hook;
}

void SetFatalExitHookForTest(void (*hook)()) {
    g_fatalExitHook = hook;
}

void EmergencyExit() {
    if (g_fatalExitHook) g_fatalExitHook();
    if (FrameWindow) DestroyWindow(FrameWindow);
    FatalExit();
}

void FatalExit() {
    if (g_fatalExitHook) g_fatalExitHook();
    DisposeVEZE();
    DisposeCache();
    OSStopSupport();
    FatalExitSteps().StopServingGuests();
    std::exit(255);
}
