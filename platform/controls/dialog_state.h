// What the platform keeps per dialog and the helpers the dialog files share.
// Internal to the platform layer; main thread only.
#pragma once

#include <vector>

#include "win/dialogs.h"

namespace plat::controls {

struct DialogState {
    HFONT font = nullptr;  // NULL: the system font
    bool ownsFont = false;
    int baseX = 0, baseY = 0;  // the font's base units (pixels)
    HWND savedFocus = nullptr;
    int defId = 0;  // DM_SETDEFID's id; 0: none set
    bool modal = false, ended = false;
    INT_PTR result = 0;
};

// The state of a window made as a dialog, or nullptr.
DialogState* FindDialog(HWND dlg);

// The base units of a font (NULL: the system font): the average width of
// "A".."Z" and "a".."z" rounded, and the height.
SIZE BaseUnitsOf(HFONT font);

// The dialog's controls in tab order: children in z-order, the children of
// a control parent (WS_EX_CONTROLPARENT) in its place instead of itself.
std::vector<HWND> DialogControls(HWND dlg);
// WM_GETDLGCODE of a control for a message (or none).
UINT DialogCode(HWND control, const MSG* msg = nullptr);
// Moves the focus as the dialog's keyboard does: an edit's text selected,
// the default-button look following a focused push button.
void FocusDialogControl(HWND dlg, HWND control);
// The push buttons of the dialog, each drawn as default or not: `focused`
// when it is a push button, else the DM_GETDEFID button.
void ShowDefaultButton(HWND dlg, HWND focused);
// The dialog that holds a control (the outermost one that is no control
// parent itself), or nullptr.
HWND OwningDialog(HWND control);

// The controls' procedures (system_classes.cpp names their classes).
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

// What a control paints its background with: the parent's WM_CTLCOLOR*
// answer, else the face colour (the window colour for an edit).
HBRUSH ControlColours(HWND control, HDC dc, UINT ctlColorMessage);
// Tells the parent: WM_COMMAND with the control's id and a notification.
void NotifyParent(HWND control, UINT code);

}  // namespace plat::controls
