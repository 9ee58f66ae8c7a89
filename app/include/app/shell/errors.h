// The central error reporter and the alerts: every alert fills ^0 to ^3 of
// its resource text from the parameter texts and asks the responder
// (shell/responder.h) which button is pressed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/slots.h"
#include "engine/file_spec.h"

// Sets the parameter texts ^0 to ^3 (length-prefixed; null gives an empty text).
void ParamText(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3);
// Shows the message of a code; 0 and codes without a message show nothing.
void ReportError(int16_t code);
// ^0 = number in decimal, then ReportError.
void ReportErrorWithNumber(int16_t code, int32_t number);
// The engine's error call-back: alert 8 naming the file (or "<unknown>");
// Continue returns, Exit ends the program.
void WINAPI EngineErrorAlert(int16_t error, const FileSpec* spec);
// Nothing when ok; else the damaged-file alert naming the slot's file (none
// for kNoSlot).
void ReportFileAlert(bool ok, slots::Slot slot);
// The parameter texts of the file error alerts: the file's name and the number.
void SetErrorParams(const FileSpec* spec, int16_t code);
// The program's code for an operating-system or file error.
int16_t MapSystemError(int16_t error);
// Shows the alert and answers the button pressed (1 the first).
int16_t Alert(int16_t alertId, int16_t reserved);
// The confirmation alert of a code; button 1 confirms. 0 for a code without one.
int16_t AlertByCode(int16_t code);

// Shuts the engine down and ends the program with exit code 255.
[[noreturn]] void FatalExit();
// Tests: sees every code given to ReportError (none: nothing is told).
void SetErrorReportHookForTest(void (*hook)(int16_t code));
// Tests: called instead of ending the program (it must not return; a test's
// hook throws).
void SetFatalExitHookForTest(void (*hook)());
