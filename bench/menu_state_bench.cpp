// The menu state and the dispatcher in a loop of 100,000: a full update
// (every menu's rule, the bar's mode menus, the accelerators, the frame's
// Window and Help menus and the title cache) with menus 2 to 29 loaded in
// a frame's bar and a document window in Browse mode, and the dispatch of
// a command that does nothing (a Navigation item). The targets are
// absolute: a full update under 0.2 ms and a dispatch under 20 us, the
// budget of one keystroke.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/commands/menu_commands.h"
#include "app/files/documents.h"
#include "app/shell/layer_services.h"
#include "app/shell/menu_bar.h"
#include "app/shell/menu_state.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/settings.h"
#include "win/menus.h"
#include "win/windows.h"

namespace {

constexpr int kLoops = 100000;
constexpr int16_t kNavigationMenu = 9;
DocumentRecord g_document;

void FullUpdate(benchmark::State& state) {
    for (auto _ : state) AdjustMenus(&g_document, 0);
    state.counters["class"] = MenuStateNow().stateClass;
}

void Dispatch(benchmark::State& state) {
    for (auto _ : state) DoMenuCommand(&g_document, kNavigationMenu, 1, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (!SetQXToolsResourceInstance(LoadLibraryA("QXRSRC.DLL")))
        return std::fprintf(stderr, "no resource library\n"), 1;
    InstallLayerServices();
    FrameWindow = CreateWindowExA(0, "STATIC", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                  nullptr, CreateMenu(), nullptr, nullptr);
    g_document.window = CreateWindowExA(0, "STATIC", "Document", WS_OVERLAPPED, 0, 0, 200, 200,
                                        nullptr, nullptr, nullptr, nullptr);
    if (!FrameWindow || !g_document.window || InitShellMenus(nullptr, FrameWindow) != noErr)
        return std::fprintf(stderr, "no frame or menus\n"), 1;
    LoadMenuBar();
    benchmark::RegisterBenchmark("full AdjustMenus", FullUpdate)
        ->Iterations(kLoops)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DoMenuCommand (nothing)", Dispatch)
        ->Iterations(kLoops)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    DisposeMenuBar();
    return 0;
}
