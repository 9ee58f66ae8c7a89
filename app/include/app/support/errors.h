// The central error reporter and the alerts it shows (alerts.h: real
// dialogs whose texts fill ^0 to ^3 from the parameter texts).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/support/alerts.h"
#include "toolbox/file_spec.h"
#include "win/types.h"

// Sets the parameter texts ^0 to ^3 (length-prefixed; null gives an empty text).
void ParamText(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3);
// The four parameter texts as saved aside; text (256 bytes) with ^0 to ^3
// replaced by the current parameter texts, cut at 255 characters.
using SavedParamTexts = std::array<std::array<uint8_t, 256>, 4>;
void SaveDialogParamText(SavedParamTexts* saved);
void RestoreDialogParamText(const SavedParamTexts& saved);
void SubstituteParams(uint8_t* text);
// A copy of parameter text ^index (0 to 3) into text (256 bytes); an index
// outside gives an empty text.
void GetParamTextCopy(int16_t index, uint8_t* text);
// Shows the message of a code; 0 and codes without a message show nothing.
void ReportError(int16_t code);
// ^0 = number in decimal, then ReportError.
void ReportErrorWithNumber(int16_t code, int32_t number);
// The engine's error call-back: the file problem alert (alerts.h) naming
// the file (or "<unknown>"); Continue returns, Exit ends the program.
void WINAPI EngineErrorAlert(int16_t error, const FileSpec* spec);
// The parameter texts of the file error alerts: the file's name and the number.
void SetErrorParams(const FileSpec* spec, int16_t code);
// The program's code for an operating-system or file error.
int16_t MapSystemError(int16_t error);
// The confirmation alert of a code; button 1 confirms. 0 for a code without one.
int16_t AlertByCode(int16_t code);

// The find-failure question (dialog 1585) for codes 401 (no record
// matched) and 400 (no valid criteria: the message is STR_ 49.4): 1 Modify
// Find, 2 Cancel, 3 Continue. Continue is hidden while no script runs,
// Cancel while the running script forbids user abort; while alerts are
// suppressed nothing is shown and the answer is Continue.
constexpr int16_t kFindModify = 1, kFindCancel = 2, kFindContinue = 3;
// Code 3501 asks whether to save the changes to ^1 first (alert 8001):
// 1 Save, 2 Cancel, 3 Don't Save; Save while alerts are suppressed.
constexpr int16_t kSaveFirst = 1, kSaveCancel = 2, kSaveDiscard = 3;
int16_t ConfirmByCode(int16_t code);

// The validation alert (500) with ^0 the field's name: 1 OK keeps the
// error, 2 reverts (hidden unless offered).
constexpr int16_t kValidationOk = 1, kValidationRevert = 2;
int16_t ShowValidationAlert(bool offerRevert);

// Set while a script captures errors: ReportError then shows only the
// codes it always shows.
void SetAlertsSuppressed(bool on);
bool AlertsSuppressed();

// Records that other users held: the next ReportError shows the alert
// (1561 after a modify loop, 1562 after a delete) with ^0 = the count
// instead of the code's message, and clears the count.
constexpr int16_t kInUseAfterModify = 1561, kInUseAfterDelete = 1562;
void SetRecordsInUse(int32_t count, int16_t alertId);
int32_t RecordsInUse();

// Shuts the engine down and ends the program with exit code 255.
[[noreturn]] void FatalExit();
// Tests: sees every code given to ReportError (none: nothing is told).
void SetErrorReportHookForTest(void (*hook)(int16_t code));
// Tests: called instead of ending the program (it must not return; a test's
// hook throws).
void SetFatalExitHookForTest(void (*hook)());
