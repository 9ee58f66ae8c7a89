// The alerts that ask the user something and give the answer back: the
// confirmations and warnings of codes 3300 to 3754, the three-button
// questions 3500 to 3502, the definition errors' questions and the alert
// of a value that fails its field's checks.
//
// An alert that cannot be shown (its template is missing) answers as its
// Cancel; in no-alerts mode (alerts.h), which a plug-in turns on to answer
// for the user, the answer is button 1.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// The confirmation or warning of a code: true to go on (button 1), false to
// stop. A code below 3400 not confirmed records a cancel (1) for a running
// script. 0 and codes without an alert go on.
bool AlertByCode(int16_t code);

// The three-button questions: 3500 saves changed access privileges (alert
// 11076: 1 Yes, 2 Cancel, 3 No), 3501 saves changes to ^1 (8001: 1 Save,
// 2 Cancel, 3 Don't Save), 3502 prints a part below or above its records
// (1502: 1 Below, 2 Cancel, 3 Above). The button hit; 1 for other codes.
constexpr int16_t kSaveFirst = 1, kSaveCancel = 2, kSaveDiscard = 3;
int16_t ConfirmByCode(int16_t code);

// A definition error's alert (1510 tells; 6002, 6003 ask OK or Cancel,
// 6004 Delete or Cancel): message with ^0 = text0 and ^1 = text1 filled
// in, caution icon. The button hit: 1 goes ahead, 0 when nothing was shown.
int16_t QueryDialog(int16_t alertId, const uint8_t* message, const uint8_t* text0,
                    const uint8_t* text1);

// The alert of a value that fails its field's checks: 1509 (1 Yes keeps
// the value, 2 No) or 1510 (1 OK), 4 Revert Field unless not allowed;
// message with ^0 = the field's name, ^1 and ^2 = text1 and text2.
constexpr int16_t kValidationAlertAsk = 1509, kValidationAlertTell = 1510;
constexpr int16_t kValidationYes = 1, kValidationNo = 2, kValidationRevert = 4;
int16_t ValidationAlert(int16_t alertId, bool allowRevert, const uint8_t* fieldName,
                        const uint8_t* message, const uint8_t* text1, const uint8_t* text2);

// Whether the Shift key is down.
bool IsShiftDown();
