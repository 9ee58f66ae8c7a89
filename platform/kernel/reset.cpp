// A fresh machine for a test: the kernel's own steps, with the areas'
// registered resets in their stages.
#include <array>
#include <vector>

#include "kernel/paths.h"
#include "kernel/resets.h"
#include "plat/code_page.h"
#include "plat/control.h"

namespace plat {
namespace {

constexpr size_t kStages = static_cast<size_t>(ResetStage::Sockets) + 1;

// Filled while the modules load, read by ResetForTest: built on first use,
// as registrations run before any other code of the layer.
std::array<std::vector<void (*)()>, kStages>& Registered() {
    static auto* resets = new std::array<std::vector<void (*)()>, kStages>;
    return *resets;
}

void Run(ResetStage stage) {
    for (void (*reset)() : Registered()[static_cast<size_t>(stage)]) reset();
}

}  // namespace

ResetRegistration::ResetRegistration(ResetStage stage, void (*reset)()) {
    Registered()[static_cast<size_t>(stage)].push_back(reset);
}

void ResetForTest(const std::string& linuxDir) {
    SetCRoot(linuxDir);
    ResetDriveMap();
    ResetDriveKinds();
    ResetNetworkShares();
    Run(ResetStage::Windows);
    ResetCurrentDirectory();
    UseTestClock(0, 0, 0);
    SetWindowsKind(WindowsKind::NT4);
    SetAnsiCodePage(1252);
    TakeDebugOutput();
    RecordShellOpens(true);
    TakeShellOpens();
    LimitAtomTable();
    Run(ResetStage::Settings);
    ResetFileFaults();
    Run(ResetStage::Drawing);
    Run(ResetStage::Ole);
    Run(ResetStage::Sound);
    Run(ResetStage::Sockets);
}

}  // namespace plat
