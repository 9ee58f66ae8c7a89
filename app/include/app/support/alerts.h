// Alerts: dialogs of the manager opened by id, with an icon and a beep by
// icon kind, answered in their own modal loop; the database-file problem
// alert with its emergency exit; and the no-alerts mode in which alerts
// are only remembered.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "app/support/dialog_manager.h"

// Icon kinds of an alert: the icon shown and the sound made.
constexpr int16_t kStopIcon = 0, kNoteIcon = 1, kCautionIcon = 2;

// Shows the alert and answers the item hit (its buttons are items 1, 2 ...
// in template order). 0 when nothing was shown: in no-alerts mode, or
// when the template cannot be opened.
int16_t RunAlert(int16_t alertId, int16_t iconKind);
int16_t Alert(int16_t alertId, int16_t iconKind);
// RunAlert with a step between opening and showing: `prepare` changes the
// alert's items (a text replaced, a button hidden) while it is current.
int16_t RunPreparedAlert(int16_t alertId, int16_t iconKind, const std::function<void()>& prepare);

// In no-alerts mode RunAlert shows nothing and records the id as the last
// suppressed alert.
void SetNoAlertsMode(bool on);
bool NoAlertsMode();
int16_t LastSuppressedAlert();

// The problem alert of a database file (dialog 8): ^0 the file's name
// (length-prefixed; null: "<unknown>"); codes 10198 to 10200 name the disk
// problem instead of the damage. Continue returns, Exit is EmergencyExit.
void ShowFileProblemAlert(int16_t code, const uint8_t* fileName);
// Destroys the frame window, shuts the engine down and ends the program
// with exit code 255.
[[noreturn]] void EmergencyExit();
