// --script: the desk's windows driven headless on the test clock, one line
// of the script each time the loop has nothing to do.
// The lines are the platform's input script (plat::RunInputLine).
#include <fstream>
#include <memory>

#include "desk.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "plat/ui_input.h"

namespace qxdesk {
namespace {

bool RunLine(const std::string& line) {
    if (!plat::RunInputLine(line, Frame())) Log("script: unknown line \"" + line + "\"");
    return true;
}

}  // namespace

bool StartScript(const std::string& linuxPath) {
    auto lines = std::make_shared<std::vector<std::string>>();
    std::ifstream in(linuxPath);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines->push_back(line);
    auto next = std::make_shared<size_t>(0);
    plat::UseTestClock(0);
    plat::SetIdleHook([lines, next](const plat::IdleState&) {
        if (*next >= lines->size()) return false;
        return RunLine((*lines)[(*next)++]);
    });
    return true;
}

}  // namespace qxdesk
