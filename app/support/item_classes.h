// The item classes' window procedures and what they share: each class
// over a system class passes what it does not handle to the base class's
// procedure, which InitDialogClasses reads when it registers the class.
//
// Thread: the program's main thread only.
#pragma once

#include <string>

#include "support/dialog_records.h"
#include "win/owner_draw.h"
#include "win/windows.h"

namespace dialogs {

enum class ItemClass { Edit, Button, Static, Combo };

// The base class's procedure of an item class.
LRESULT CallBaseClass(ItemClass which, HWND w, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK EditItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PortItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog's owner-drawn pop-up entries (WM_MEASUREITEM, WM_DRAWITEM).
void MeasurePopupEntry(DialogPtr dialog, MEASUREITEMSTRUCT* measure);
void DrawPopupEntry(DialogPtr dialog, const DRAWITEMSTRUCT* draw);

// The record an item window of the dialog works with, of the kind; null
// for none.
DialogItemRecord* RecordOfWindow(HWND item, uint8_t kind);
// Whether the system shows the new shell (version 4 and later).
bool NewShell();
// Whether the program runs on the 32-bit layer of Windows 3.1.
bool Win32s();
// The system's decimal separator.
char DecimalSeparator();
// The parameter texts (the dialog's own when it is shown; none: the
// global ones) substituted into a text of the Windows set, cut at 255.
std::string WithParamTexts(DialogPtr dialog, std::string text);

}  // namespace dialogs
