// List boxes inside the window manager (internal to the platform layer).
#pragma once

#include "win/list_boxes.h"

namespace plat::user {

// The "ListBox" control's procedure; "ComboLBox", a combo box's list,
// shares it.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// A list's state lives behind this pointer in its extra bytes.
constexpr int kListBoxExtra = sizeof(LONG_PTR);

}  // namespace plat::user
