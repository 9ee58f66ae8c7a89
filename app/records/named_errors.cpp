// Named errors of definitions and the unique names of copies.
#include "app/records/named_errors.h"

#include <cstdio>
#include <cstring>

#include "app/records/field_names.h"
#include "app/records/relationships.h"
#include "app/support/asking_alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/script_services.h"
#include "app/support/shell_strings.h"
#include "toolbox/mouse_keys.h"
#include "win/frames.h"
#include "win/menus.h"

namespace {

constexpr int16_t kMessageList = 8;
constexpr int16_t kWordList = 11, kCopyWord = 6;

// What the name-or-key argument stands for in ^1.
enum class Param1 : uint8_t { kName, kFieldKey, kScriptKey, kRelationshipKey };
enum class Ask : uint8_t { kPlain, kOkCancel, kDelete };

// One row pairs a code with its message, the meaning of the second argument and the kind of alert.
// A code without a row makes ReportNamedError return silently with the code unchanged.
struct NamedError {
    int16_t code;
    int16_t message;  // index in string list 8
    Param1 param1;
    Ask ask;
};

// The lookup scans the whole table, so rows may stand in any order, but a repeated code would let
// its last row win. For example 3200 gives message 29 with the passed name as it stands, shown in
// alert 6004.
constexpr NamedError kNamedErrors[] = {
    // Formula compilation (entries not in code order).
    {102, 20, Param1::kName, Ask::kPlain},
    {3100, 10, Param1::kName, Ask::kPlain},
    {3101, 11, Param1::kName, Ask::kPlain},
    {3102, 12, Param1::kName, Ask::kPlain},
    {3103, 13, Param1::kName, Ask::kPlain},
    {3104, 14, Param1::kName, Ask::kPlain},
    {3105, 15, Param1::kName, Ask::kPlain},
    {3106, 16, Param1::kName, Ask::kPlain},
    {3107, 17, Param1::kName, Ask::kPlain},
    {3108, 18, Param1::kName, Ask::kPlain},
    {3109, 19, Param1::kName, Ask::kPlain},
    {3110, 21, Param1::kName, Ask::kPlain},
    {3111, 28, Param1::kName, Ask::kPlain},
    {3112, 22, Param1::kName, Ask::kPlain},
    {3113, 23, Param1::kName, Ask::kPlain},
    {3114, 24, Param1::kName, Ask::kPlain},
    {3115, 25, Param1::kName, Ask::kPlain},
    {3116, 26, Param1::kName, Ask::kPlain},
    {3117, 27, Param1::kName, Ask::kPlain},
    // Definitions that cannot be stored as asked.
    {3118, 42, Param1::kName, Ask::kPlain},
    {3119, 36, Param1::kName, Ask::kPlain},
    {3050, 1, Param1::kFieldKey, Ask::kPlain},
    {3051, 2, Param1::kScriptKey, Ask::kPlain},
    {3052, 3, Param1::kRelationshipKey, Ask::kPlain},
    {3053, 4, Param1::kName, Ask::kPlain},
    {3054, 5, Param1::kName, Ask::kPlain},
    {3055, 6, Param1::kName, Ask::kPlain},
    {3056, 7, Param1::kFieldKey, Ask::kPlain},
    {3057, 8, Param1::kFieldKey, Ask::kPlain},
    {3058, 9, Param1::kName, Ask::kPlain},
    {3059, 41, Param1::kRelationshipKey, Ask::kPlain},
    {3150, 38, Param1::kName, Ask::kPlain},
    {3151, 37, Param1::kName, Ask::kPlain},
    {3152, 39, Param1::kName, Ask::kPlain},
    {3156, 44, Param1::kName, Ask::kPlain},
    {3200, 29, Param1::kName, Ask::kDelete},
    {3201, 30, Param1::kName, Ask::kOkCancel},
    {3202, 31, Param1::kName, Ask::kOkCancel},
    {3203, 32, Param1::kName, Ask::kOkCancel},
    {3204, 33, Param1::kName, Ask::kOkCancel},
    {3205, 34, Param1::kName, Ask::kOkCancel},
    {3206, 35, Param1::kName, Ask::kOkCancel},
    {3207, 43, Param1::kName, Ask::kOkCancel},
    {3208, 45, Param1::kName, Ask::kOkCancel},
    {3209, 47, Param1::kName, Ask::kOkCancel},
    {3210, 46, Param1::kFieldKey, Ask::kOkCancel},
    {3250, 40, Param1::kName, Ask::kDelete},
};

// An Ask value needs a row in kAskAlerts: without one the search in ReportNamedError would leave
// alert 0.
struct AskAlert {
    Ask ask;
    int16_t alert;
};
constexpr AskAlert kAskAlerts[] = {
    {Ask::kPlain, 1510}, {Ask::kOkCancel, 6002}, {Ask::kDelete, 6004}};
// 3201 asks through its own alert.
constexpr int16_t kNameWarning = 3201, kNameWarningAlert = 6003;

// Fills out with the text for ^1. It is emptied first, so a null argument gives an empty string
// instead of whatever the caller's buffer held. The key kinds are resolved to a current name
// through the document.
void Param1Text(DocumentRecord* d, Param1 kind, const uint8_t* given, uint8_t* out) {
    out[0] = 0;
    if (!given) return;
    switch (kind) {
        case Param1::kName:
            PStrCopy(given, out);
            return;
        case Param1::kFieldKey:
            GetFieldName(d, given, out);
            return;
        case Param1::kRelationshipKey:
            RelationshipName(d, given, out);
            return;
        case Param1::kScriptKey:
            Scripts().ScriptName(d, given, out);
            return;
    }
}

}  // namespace

// The code is both input and answer: it comes back 0 when the user chose to go ahead, and
// otherwise keeps its value so the caller can give up the operation.
void ReportNamedError(DocumentRecord* d, const uint8_t* object, int16_t* code,
                      const uint8_t* nameOrKey) {
    const NamedError* e = nullptr;
    for (const NamedError& n : kNamedErrors)
        if (n.code == *code) e = &n;
    if (!e) return;
    // Holding Shift answers a question with its go-ahead without showing it. Plain errors have
    // nothing to answer and are shown regardless.
    if (e->ask != Ask::kPlain && IsShiftDown()) {
        *code = 0;
        return;
    }
    // p0 starts empty because it is filled only when an object is given; p1 needs no such start,
    // as Param1Text empties it.
    uint8_t message[256], p0[256] = {0}, p1[256];
    GetIndexedString(message, kMessageList, e->message);
    if (object) GetFieldName(d, object, p0);
    Param1Text(d, e->param1, nameOrKey, p1);
    int16_t alert = 0;
    for (const AskAlert& a : kAskAlerts)
        if (a.ask == e->ask) alert = a.alert;
    // The row of 3201 is kOkCancel, so the loop has just chosen 6002; this must come after it to
    // put 6003 in its place.
    if (*code == kNameWarning) alert = kNameWarningAlert;
    // Only a question answered with its go-ahead button (1) clears the
    // code; an alert that could not be shown keeps it.
    const int16_t button = QueryDialog(alert, message, p0, p1);
    // The ask kind is tested as well, because button 1 on a plain alert merely dismisses it and
    // the error must still reach the caller.
    if (e->ask != Ask::kPlain && button == 1) *code = 0;
}

namespace {

// Folds just the letters A to Z by adding 32 (65 becomes 97). Other bytes, accented letters among
// them, must match exactly.
bool AsciiEqualNoCase(uint8_t a, uint8_t b) {
    const auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; };
    return lower(a) == lower(b);
}

// One pass: " Copy" behind the name, or the number behind a closing word
// raised (1 when it has none).
void NextCandidate(uint8_t* name, const uint8_t* word) {
    // With the word Copy, "Plan" becomes "Plan Copy", that becomes "Plan Copy2", and that "Plan
    // Copy3". "Plan Copy 3" has a space before its digit, so it gets a new word: "Plan Copy 3
    // Copy".
    const int n = name[0], w = word[0];
    // The search runs from the end, so the last occurrence of the word decides. A word longer than
    // the name, or an empty one, skips the loop and is handled by the append below.
    for (int at = n - w; at >= 0 && w > 0; --at) {  // at: 0-based start of the word
        bool match = true;
        for (int k = 0; k < w && match; ++k)
            match = AsciiEqualNoCase(name[1 + at + k], word[1 + k]);
        if (!match) continue;
        // Because name[0] is the length, name[at] is the character before the word. In "Photocopy"
        // at is 5 and that character is "o", so the match is part of a longer word and the name
        // gets " Copy" appended.
        if (at > 0 && name[at] != ' ') break;
        uint32_t number = 0;
        bool digits = true;
        for (int k = at + w; k < n && digits; ++k) {
            digits = name[1 + k] >= '0' && name[1 + k] <= '9';
            // A non-digit spoils this sum too, but it also clears digits, and the break below then
            // leaves the number unused.
            number = number * 10 + uint32_t(name[1 + k] - '0');
        }
        if (!digits) break;
        // Nothing follows the word, so the digit loop did not run. Counting the bare word as 1
        // makes the next candidate end in 2.
        if (at + w == n) number = 1;
        // Cuts the old digits off before the new ones are appended, so 9 turns into 10 and not
        // 910.
        name[0] = uint8_t(at + w);
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%u", number + 1);
        // A Pascal string's length byte holds at most 255, so digits beyond that are dropped.
        for (int k = 0; k < length && name[0] < 255; ++k) PStrAppendChar(name, uint8_t(text[k]));
        return;
    }
    PStrAppendChar(name, ' ');
    PStrAppend(name, word);
}

// Dialog 5041: the user shortens a name that came out too long; it runs
// until OK, which is also what a responder without a user presses.
void AskForShorterName(uint8_t* name, uint8_t maxLength) {
    constexpr int16_t kTooLongDialog = 5041, kOk = 1, kNameItem = 2;
    DialogPtr dialog = OpenDialog(kTooLongDialog, 0);
    if (!dialog) {
        // Without a dialog the name is cut instead. The caller comes here only with a name longer
        // than maxLength, so this shortens it.
        name[0] = maxLength;
        return;
    }
    // OK serves as both default and cancel item, which fits the loop below: it ends on item 1
    // alone.
    SetDefaultAndCancel(kOk, kOk);
    // There is no refusing: the close box and Alt+F4 do nothing.
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (name[0] > maxLength) name[0] = maxLength;  // the edit item holds at most that
    SetItemText(kNameItem, name);
    SetEditSelection(kNameItem, 0, name[0]);
    int16_t hit = 0;
    do ModalDialog(dialog, &hit);
    while (hit != kOk);
    GetItemText(kNameItem, name);
    // The user can type more than maxLength, so the limit is applied again to what was read back.
    if (name[0] > maxLength) name[0] = maxLength;
    DisposeDialog(&dialog);
}

}  // namespace

// The length is checked after the word or number has been appended, so name needs room beyond
// maxLength. The name is changed at least once, even if it was free on entry.
void MakeUniqueName(uint8_t* name, uint8_t maxLength, NameTakenTest taken, void* context) {
    uint8_t word[256];
    GetIndexedString(word, kWordList, kCopyWord);
    do {
        NextCandidate(name, word);
        // In a do-while loop, continue jumps to the condition: a candidate that fits is still
        // tested for being taken.
        if (name[0] <= maxLength) continue;
        // A name the user shortened is tested like any other and, if taken, goes through
        // NextCandidate again. Without a test there is a single pass, and the name is simply cut.
        if (taken)
            AskForShorterName(name, maxLength);
        else
            name[0] = maxLength;
    } while (taken && taken(context, name));
}
