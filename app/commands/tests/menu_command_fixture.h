// A headless document window with the menu bar loaded and the call log
// recording: commands run through the dispatcher, the operations they
// called read back in order.
#pragma once

#include <string>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/shell/menu_bar.h"
#include "app/support/call_log.h"
#include "app/support/menu_calls.h"
#include "window_support.h"

namespace menutest {

using Calls = std::vector<std::string>;

class MenuCommandTest : public windowtest::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        LoadMenuBar();
        SetCallLogRecording(true);
    }
    void TearDown() override {
        DisposeMenuBar();
        WindowTest::TearDown();
    }
    // The operations the command called, in order.
    Calls Run(int16_t menu, int16_t item) {
        ClearCallLog();
        DoMenuCommand(d_, menu, item, true);
        return CallLog();
    }
};

}  // namespace menutest
