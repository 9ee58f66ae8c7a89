// ML_StdFile in the older look (the Win32s kind: the full template 4000,
// the file list filtered through the caller's filter function) opened on a
// folder of 5,000 files "f00000.QZ3" ..., with a filter function that
// rejects every tenth name, timed from the call until the dialog waits for
// the user (the idle hook then cancels it); against Python's os.scandir
// with fnmatch over the same folder and patterns, with the same rejection,
// timed inside the script (bench/file_dialog_reference.py, best of the
// same number of rounds). The counter gives the ratio of the dialog's time
// to Python's (target: at most 10).
//
// QX_BENCH_QUICK set: 500 files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/library_state.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "toolbox/std_file.h"
#include "win/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_files = 5000;
std::string g_root;  // the Linux folder of C:
Clock::time_point g_waiting;

Boolean RejectTenth(FileFilterParams* p) {
    const unsigned char* name = p->ioNamePtr;
    if (name[0] < 6) return false;
    return std::atoi(std::string(reinterpret_cast<const char*>(name + 2), 5).c_str()) % 10 == 0;
}

void MakeFolder() {
    char pattern[] = "/tmp/qx_file_dialog_bench_XXXXXX";
    g_root = mkdtemp(pattern);
    plat::ResetForTest(g_root);
    plat::SetWindowsKind(plat::WindowsKind::Win32s);
    std::filesystem::create_directories(g_root + "/FILES");
    for (int i = 0; i < g_files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/FILES/f%05d.QZ3", i);
        std::ofstream(g_root + name) << "x";
    }
    SetCurrentDirectoryA("C:\\FILES");
}

// The reference's best time in seconds over `rounds`.
double PythonSeconds(int rounds) {
    const std::string command = std::string(QX_FILE_DIALOG_REFERENCE) + " " + g_root +
                                "/FILES '*.QZ3;*.QX' " + std::to_string(rounds);
    FILE* p = popen(command.c_str(), "r");
    double seconds = 0;
    int kept = 0;
    if (!p || std::fscanf(p, "%lf %d", &seconds, &kept) != 2) seconds = 0;
    if (p) pclose(p);
    return seconds;
}

void StdFileAgainstScandir(benchmark::State& state) {
    MemInitZone();
    static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    SetQXToolsResourceInstance(resources);
    qxtools::Library().version4OrLater = false;
    plat::SetIdleHook([](const plat::IdleState& s) {
        g_waiting = Clock::now();
        if (s.active) PostMessageA(s.active, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    const unsigned char prompt[] = "\x04Open";
    const unsigned char none[] = {0};
    double dialog = 0;
    int rounds = 0;
    for (auto _ : state) {
        StdFileReply reply;
        const auto start = Clock::now();
        ML_StdFile(0, resources, nullptr, prompt, none, RejectTenth, 1, MAKEINTRESOURCE(4), nullptr,
                   &reply, 4000);
        const double took = std::chrono::duration<double>(g_waiting - start).count();
        dialog = rounds == 0 ? took : std::min(dialog, took);
        ++rounds;
        state.SetIterationTime(took);
    }
    plat::SetIdleHook({});
    const double python = PythonSeconds(rounds);
    state.counters["dialog_ms"] = dialog * 1000;
    state.counters["python_ms"] = python * 1000;
    state.counters["ratio"] = python > 0 ? dialog / python : 0;
    MemFreeZone();
}
BENCHMARK(StdFileAgainstScandir)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QX_BENCH_QUICK")) g_files = 500;
    MakeFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
