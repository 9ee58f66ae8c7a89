// What the platform keeps per dialog and the helpers the dialog files share.
// Internal to the platform layer; main thread only.
#pragma once

#include <memory>
#include <vector>

#include "plat/window_services.h"
#include "win/dialogs.h"

namespace plat::controls {

// Behind each dialog window: made at its WM_NCCREATE (DefDlgProcA), filled
// in by the dialog's maker, let go after its WM_NCDESTROY.
struct DialogState : WindowState {
    DialogState() = default;
    DialogState(const DialogState&) = delete;
    DialogState& operator=(const DialogState&) = delete;
    ~DialogState() override;  // deletes templateFont

    HFONT font = nullptr;          // WM_SETFONT's (NULL: the system font)
    HFONT templateFont = nullptr;  // made from the template's DS_SETFONT; the dialog's to delete
    int baseX = 0, baseY = 0;      // the font's base units (pixels)
    HWND savedFocus = nullptr;
    int defId = 0;  // DM_SETDEFID's id; 0: none set
    bool modal = false, ended = false;
    INT_PTR result = 0;
};

// The state of a window made as a dialog, or nullptr. The copy keeps it
// alive while the caller uses it.
std::shared_ptr<DialogState> FindDialog(HWND dlg);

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
