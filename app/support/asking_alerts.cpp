// The alerts that ask: confirmations by code, the three-button questions,
// the definition errors' questions and the validation alert.
#include "app/support/asking_alerts.h"

#include <array>
#include <cstring>

#include "app/support/alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"
#include "toolbox/mouse_keys.h"

namespace {

struct AskRow {
    int16_t code;
    int16_t alert;
    int16_t icon;
    int16_t list = 0, index = 0;  // ^0 = this entry (list 0: the caller's texts)
};

constexpr int16_t C = kCautionIcon, N = kNoteIcon;
constexpr AskRow kConfirmations[] = {
    {3300, 18, C},
    {3301, 19, C},
    {3302, 1600, C, 241, 1},
    {3303, 1600, C, 241, 5},
    {3304, 10002, C, 49, 13},
    {3305, 1532, C},
    {3306, 10001, N, 49, 1},
    {3307, 10001, N, 49, 2},
    {3308, 1125, C},
    {3309, 11, C},
    {3350, 10001, N, 600, 11},
    {3351, 10001, N, 600, 12},
    {3352, 10001, N, 600, 16},
    {3413, 1554, C},
    {3414, 1600, C, 241, 2},
    {3415, 40, C},
    {3416, 4469, C},
    {3417, 10003, C, 241, 6},
    {3451, 1546, C},
    {3452, 1546, C},
    {3650, 1584, N},
    {3700, 1600, C, 241, 3},
    {3754, 1600, C, 241, 4},
};

constexpr AskRow kQuestions[] = {{3500, 11076, C}, {3501, 8001, C}, {3502, 1502, C}};

template <size_t N>
const AskRow* Find(const AskRow (&rows)[N], int16_t code) {
    for (const AskRow& r : rows)
        if (r.code == code) return &r;
    return nullptr;
}

// The answer of an alert: the button hit; 1 in no-alerts mode (the alert
// is still remembered as the last suppressed one); 0 when it could not be
// shown.
int16_t Ask(int16_t alertId, int16_t icon, const std::function<void()>& prepare = nullptr) {
    const int16_t hit = RunPreparedAlert(alertId, icon, prepare);
    return NoAlertsMode() ? int16_t(1) : hit;
}

}  // namespace

bool AlertByCode(int16_t code) {
    constexpr int16_t kGoOn = 1, kCancelled = 1, kLastRecordedCode = 3400;
    const AskRow* row = code ? Find(kConfirmations, code) : nullptr;
    if (!row) return true;
    if (row->list) ParamTextFromList(row->list, row->index);
    if (Ask(row->alert, row->icon) == kGoOn) return true;
    if (code < kLastRecordedCode) RecordQuietError(kCancelled);
    return false;
}

int16_t ConfirmByCode(int16_t code) {
    const AskRow* row = Find(kQuestions, code);
    if (!row) return kSaveFirst;
    const int16_t hit = Ask(row->alert, row->icon);
    return hit == 0 ? kSaveCancel : hit;
}

namespace {

// A caution alert whose item 3 shows the message with ^0 to ^2 filled in;
// without revert its Revert Field button (item 4) is hidden.
int16_t AskWithMessage(int16_t alertId, const uint8_t* message, const uint8_t* p0,
                       const uint8_t* p1, const uint8_t* p2, bool revert) {
    constexpr int16_t kMessageItem = 3;
    std::array<uint8_t, 256> text{};
    std::memcpy(text.data(), message, size_t(message[0]) + 1);
    ParamText(p0, p1, p2, nullptr);
    SubstituteParams(text.data());
    return Ask(alertId, kCautionIcon, [&] {
        SetItemText(kMessageItem, text.data());
        if (!revert) HideDialogItem(kValidationRevert);
    });
}

}  // namespace

int16_t QueryDialog(int16_t alertId, const uint8_t* message, const uint8_t* text0,
                    const uint8_t* text1) {
    // Only the telling alert has a Revert Field button, not offered here.
    return AskWithMessage(alertId, message, text0, text1, nullptr, alertId != kValidationAlertTell);
}

int16_t ValidationAlert(int16_t alertId, bool allowRevert, const uint8_t* fieldName,
                        const uint8_t* message, const uint8_t* text1, const uint8_t* text2) {
    return AskWithMessage(alertId, message, fieldName, text1, text2, allowRevert);
}

bool IsShiftDown() {
    KeyMap keys{};
    GetKeys(keys);
    return keys[kKeyMapShift] != 0;
}
