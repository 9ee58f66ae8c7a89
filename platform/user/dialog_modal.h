// The modal loop, shared by dialog boxes and message boxes (internal).
#pragma once

#include <string>
#include <vector>

#include "win/dialogs.h"

namespace plat::user {

// Runs the loop of a made dialog until EndDialog, the windows in `disable`
// disabled meanwhile; destroys the dialog and returns its result.
INT_PTR RunModal(HWND dlg, HWND owner, const std::vector<HWND>& disable);
INT_PTR ModalDialog(HINSTANCE instance, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc,
                    LPARAM param, const std::string& detail);

}  // namespace plat::user
