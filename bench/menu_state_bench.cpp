// The menu state and the dispatcher in a loop of 100,000: a full update
// (every menu's rule, the bar's mode menus, the accelerators, the frame's
// Window and Help menus and the title cache) with menus 2 to 29 loaded in
// a frame's bar and a document window in Browse mode, and the dispatch of
// a command that does nothing (a Navigation item); and a full update with
// every rule at work: 50 open files, a text field being edited and an OLE
// object in a container with five verbs (from a stand-in server). The
// targets are absolute: a full update under 0.2 ms, with every rule under
// 0.3 ms, and a dispatch under 20 us, the budget of one keystroke.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/docwindow/field_editing.h"
#include "app/files/documents.h"
#include "app/shell/layer_services.h"
#include "app/shell/menu_bar.h"
#include "app/shell/menu_rules.h"
#include "app/shell/menu_state.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "win/memory.h"
#include "win/menus.h"
#include "win/windows.h"

namespace {

// QX_BENCH_QUICK set: 200 updates each, so that a run under ctest stays short.
const int kLoops = std::getenv("QX_BENCH_QUICK") ? 200 : 100000;
constexpr int16_t kNavigationMenu = 9;
DocumentRecord g_document;

void FullUpdate(benchmark::State& state) {
    for (auto _ : state) AdjustMenus(&g_document, 0);
    state.counters["class"] = MenuStateNow().stateClass;
}

// A server's five verbs, each a 32-bit flag and a zero-ended name.
int32_t WINAPI FiveVerbs(QxOleObject*, char* typeName, int32_t* count, HGLOBAL* verbs) {
    static const char* const kNames[] = {"&Edit", "&Open", "Play", "Convert To", "Show"};
    std::vector<uint8_t> bytes;
    for (const char* name : kNames) {
        const int32_t flag = bytes.empty() ? 0 : 1;
        const auto* f = reinterpret_cast<const uint8_t*>(&flag);
        bytes.insert(bytes.end(), f, f + 4);
        bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
    }
    std::strcpy(typeName, "Picture");
    *count = 5;
    *verbs = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(*verbs), bytes.data(), bytes.size());
    GlobalUnlock(*verbs);
    return 1;
}

void FullUpdateEveryRule(benchmark::State& state) {
    for (int n = OpenFileCount(); n < kDocumentCount; ++n)
        LinkOpenFile(slots::Slot(n + 1), &DocumentAt(n + 1));
    g_document.privileges = 0x07FF;
    g_document.foundCount = 20;
    g_document.hasFields = 1;
    g_document.undoKind = 1;
    const Rect none{0, 0, 0, 0};
    QTEHandle editor = QTENew(&none, &none, nullptr);
    FieldEditingState text;
    text.window = &g_document;
    text.kind = kEditKindText;
    text.place = kEditPlaceRecord;
    text.summary.fieldClass = 1;
    text.fieldDocument = &g_document;
    text.editor = editor;
    FieldEditingState container = text;
    container.kind = kEditKindContainer;
    container.flags = kEditFieldHoldsOle;
    container.object = reinterpret_cast<QxOleObject*>(&g_document);
    SetObjectVerbSource(FiveVerbs);
    bool odd = false;
    for (auto _ : state) {
        // The text field and the object's container take turns.
        SetFieldEditingForTest((odd = !odd) ? &text : &container);
        AdjustMenus(&g_document, 0);
    }
    SetFieldEditingForTest(nullptr);
    SetObjectVerbSource(nullptr);
    QTEDispose(editor);
    state.counters["files"] = OpenFileCount();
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
    benchmark::RegisterBenchmark("full AdjustMenus, every rule", FullUpdateEveryRule)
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
