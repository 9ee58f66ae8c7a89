// AppMain run inside the test process on a fresh machine and the test
// clock: the program's command line as a test sets it, what waits answered
// by the test's user (then by the program's default user: Escape, and File
// > Exit once only the frame waits), the app's alerts by the scripted
// responder. The call log (support/call_log.h) holds the steps the run
// took.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "plat/ui_input.h"
#include "qxtest/sandbox.h"

namespace apptest {

class ProgramTest : public qxtest::Sandbox {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Empty database files at these paths, made by the engine before the
    // program starts (it is stopped again).
    static void MakeDatabases(const std::vector<std::string>& paths);

    // AppMain with these arguments after the program's name; its exit code.
    int Run(const std::vector<std::string>& arguments = {}, int showCommand = SW_SHOWDEFAULT);

    // Acts at an idle round before the default user; true when it acted.
    std::function<bool(const plat::IdleState&)> user;
    // The waiting states that nothing answered, as reported (Escape was
    // pressed on each).
    std::vector<std::string> waited;
    ScriptedResponder responder;
};

}  // namespace apptest
