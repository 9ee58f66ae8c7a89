// A frame window with an empty menu bar for the tests of the program's
// menus: FrameWindow set and the menu manager started for it; Close takes
// the bar's menus down and destroys the window.
#pragma once

#include <gtest/gtest.h>

#include "app/shell/menu_bar.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "win/menus.h"
#include "win/windows.h"

namespace apptest {

inline void OpenMenuFrame() {
    FrameWindow = CreateWindowExA(0, "STATIC", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                  nullptr, CreateMenu(), nullptr, nullptr);
    ASSERT_NE(FrameWindow, nullptr);
    ASSERT_EQ(InitShellMenus(nullptr, FrameWindow), noErr);
}

inline void CloseMenuFrame() {
    DisposeMenuBar();
    DestroyWindow(FrameWindow);
    FrameWindow = nullptr;
}

}  // namespace apptest
