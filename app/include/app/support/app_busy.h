// The program's modal state: whether a new operation must not start now
// (a dialog or alert up, a file dialog, a modeless dialog hooked, a script
// running or paused), the modeless dialog hook, and the help context of
// the dialog up.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "win/types.h"

// Busy as well while set (a modal state the dialogs do not know of).
void SetAppBusy(bool busy);
bool IsAppBusy();
// A dialog is current, a modeless dialog hooked or a file dialog up.
bool IsModalWindowUp();
// The modeless dialog during which the program counts as busy (null:
// none); while it is set, opening a dialog disables it and disposing one
// enables it again.
void SetModelessDialogHook(HWND dialog);
HWND GetModelessDialogHook();
// The help topic F1 opens while a dialog is up (or from the help context
// stack with none): the value with 0xFFFF in the high 16 bits; false when
// there is none.
bool GetDialogHelpContext(int32_t* context);
