// The modal loop, shared by dialog boxes and message boxes (internal).
#pragma once

#include <string>
#include <vector>

#include "win/dialogs.h"

namespace plat::controls {

// Runs the loop of a made dialog until EndDialog, the windows in `disable`
// disabled meanwhile; destroys the dialog and returns its result. `filter`
// is the MSGF_ code of WM_ENTERIDLE and the message-filter hooks.
INT_PTR RunModal(HWND dlg, HWND owner, const std::vector<HWND>& disable, int filter);
INT_PTR ModalDialog(HINSTANCE instance, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc,
                    LPARAM param, const std::string& detail);

}  // namespace plat::controls
