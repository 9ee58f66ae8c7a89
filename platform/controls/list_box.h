// List and combo boxes (internal to the platform layer).
#pragma once

#include "win/list_boxes.h"

namespace plat::controls {

// The "ListBox" control's procedure; "ComboLBox", a combo box's list,
// shares it.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// A combo box's list is made with the combo box as its creation parameter
// (ComboLBox windows only): it then notifies the combo box, and asks the combo box's parent to
// measure, draw, compare and delete items as ODT_COMBOBOX items of the
// combo box. As a drop-down window holding the capture, a release on an
// item accepts it and a press outside cancels: the list calls this
// (combo_box.cpp).
void CloseComboList(HWND combo, bool accept);
// The user cancelled the selection made in the list (a combo box's list
// closed without accepting it): LBN_SELCANCEL to the list's owner, its combo
// box for a combo box's list, when the list has LBS_NOTIFY.
void NotifySelectionCancelled(HWND list);
// WM_CREATE of a combo box's list: the list state, serving `combo`.
LRESULT CreateComboList(HWND list, HWND combo);
// The "ComboBox" control's procedure and its list's.
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ComboListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace plat::controls
