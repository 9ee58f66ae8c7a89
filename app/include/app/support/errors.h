// The central error reporter and the alerts it shows (alerts.h: real
// dialogs whose texts fill ^0 to ^3 from the parameter texts).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/support/alerts.h"
#include "app/support/error_state.h"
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
// Reports one error code: the alert, icon and text of its row in the
// reporter's table (error_table.h), with the caller's parameter texts
// unless the row sets them; a code without a row shows its number in the
// general alert 9999; 0 and 1 (the user cancelled) show nothing. A running
// script records codes below 3000 as its last error; while it captures
// errors only the codes ShownWhileCaptured shows are shown. Records that a
// loop skipped (error_state.h) are told first, in their own alert.
void ReportError(int16_t code);
// Whether the code is shown while a script captures errors.
bool ShownWhileCaptured(int16_t code);
// The code a script records for an internal code (2000 to 2017).
int16_t TranslateInternalError(int16_t code);
// While a script runs: the translated code becomes its last error, except
// that a cancel (1) under error capture keeps an earlier error.
void RecordQuietError(int16_t code);
// ^0 = number in decimal, ^1 to ^3 empty, then ReportError.
void ReportErrorWithNumber(int16_t code, int32_t number);
// The engine's error call-back: the file problem alert (alerts.h) naming
// the file (or "<unknown>"); Continue returns, Exit ends the program.
void WINAPI EngineErrorAlert(int16_t error, const FileSpec* spec);
// The parameter texts of the file error alerts: ^0 the file's name, ^1 the
// number, ^2 and ^3 empty; a number 0 changes nothing.
void SetErrorParams(const FileSpec* spec, int16_t number);
// ^0 = entry index of string list list (empty when absent), ^1 to ^3 empty.
void ParamTextFromList(int16_t list, int16_t index);
// ^0 = the name of the file the running step imports, ^1 = the entry,
// ^2 and ^3 empty.
void ParamTextImportFile(int16_t list, int16_t index);
// The program's code for a file-system or file-layer result.
int16_t MapSystemError(int16_t error);

// Shuts the engine down and ends the program with exit code 255.
[[noreturn]] void FatalExit();
// Tests: sees every code given to ReportError (none: nothing is told).
void SetErrorReportHookForTest(void (*hook)(int16_t code));
// Tests: called instead of ending the program (it must not return; a test's
// hook throws).
void SetFatalExitHookForTest(void (*hook)());
