// The program's message loop and its start-up.
//
// Dispatch: posted messages through the whole loop of a started program
// (modeless check, TranslateFrameSysAccel, the Browse accelerator table,
// TranslateMessage, DispatchMessageA, the frame procedure with its filter),
// half key presses that no table holds, half WM_COMMAND of an enabled
// command that does nothing without a document; against SDL's event queue
// (SDL_PushEvent, SDL_PollEvent and a switch on the type, SDL started with
// events only) in the same run. Counters: microseconds per batch of each and
// their ratio (target: at most 3).
//
// Start-up: qxpro40 started headless as a process until its log reports the
// first idle tick ("first idle tick", after ApplicationIdle), the median of
// 20 runs on one machine in milliseconds (target: under 500). The machine
// lies in TMPDIR: the settings are written with fsync, so its disk counts.
//
// Mapped (only with DISPLAY set: under ctest in its own Xvfb): qxpro40 on
// the SDL back end until `xdotool search --sync --name` finds its frame,
// against xmessage found the same way, medians of 10 and their ratio
// (target: at most 3).
//
// QX_BENCH_QUICK set: a few batches and two runs of each start.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/support/call_log.h"
#include "app/support/toolbox_context.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "side_by_side.h"
#include "toolbox/menus.h"
#include "toolbox/settings.h"
#include "win/windows.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

// One batch: 10,000 messages; 100 batches make the million.
constexpr int kBatch = 10000;
constexpr int kKey = 0x7C;  // F13: in no accelerator table, no character

std::string TempRoot() {
    std::string tmpl = (fs::temp_directory_path() / "qxbench-program-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

// An enabled command of the menu bar that does nothing while no document is
// open (a mode switch needs a window); 0 when none is found.
WPARAM IdleCommand() {
    const int16_t candidates[][2] = {{kModeMenu, kModeBrowseItem},
                                     {kModeMenu, kModeFindItem},
                                     {kFormatMenu, kUseSystemFormatsItem}};
    for (const auto& c : candidates)
        if (MenuHandle menu = BarMenu(c[0]); menu && ItemEnabled(menu, c[1]))
            return WPARAM(unsigned(c[0]) << 8 | unsigned(c[1]));
    return 0;
}

void PostBatch(WPARAM command) {
    for (int i = 0; i < kBatch; i += 2) {
        PostMessageA(FrameWindow, WM_KEYDOWN, kKey, 1);
        PostMessageA(FrameWindow, WM_COMMAND, command, 0);
    }
    PostQuitMessage(0);
}

void SdlBatch(long long* handled) {
    SDL_Event e{};
    for (int i = 0; i < kBatch; i += 2) {
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F13;
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_USEREVENT;
        e.user.code = 1;
        SDL_PushEvent(&e);
    }
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_KEYDOWN:
                *handled += e.key.keysym.sym;
                break;
            case SDL_USEREVENT:
                *handled += e.user.code;
                break;
            default:
                break;
        }
    }
}

void BM_MessageDispatch(benchmark::State& state) {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const std::string root = TempRoot();
    plat::ResetForTest(root);
    plat::UseTestClock(1767355200000LL, 0, 0);
    CreateDirectoryA("C:\\Orlesk", nullptr);
    ML_WriteOrleskProfileString("Orlesk", "Orlesk Directory", "C:\\Orlesk");
    SetCallLogRecording(false);
    plat::SetCommandLine(1, std::vector<char*>{const_cast<char*>("qxpro40")}.data());

    bool measured = false;
    long long sdlHandled = 0;
    std::string failure;
    plat::SetIdleHook(
        [&](const plat::IdleState& idle) {
            // The start-up Open dialog is left to the Escape of the idle
            // round; once only the frame waits, the batches run in a loop
            // of their own and File > Exit ends the program.
            if (!FrameWindow || (idle.active && idle.active != FrameWindow)) return false;
            if (measured) return false;
            measured = true;
            const WPARAM command = IdleCommand();
            if (!command || Shell().currentAccelerators != Shell().browseAccelerators) {
                failure = "no enabled idle command or no Browse table";
            } else {
                char label[32];
                std::snprintf(label, sizeof label, "command 0x%04X", unsigned(command));
                state.SetLabel(label);
                qxbench::SideBySide(
                    state, "sdl",
                    [&] {
                        PostBatch(command);
                        RunMessageLoop();
                    },
                    [&] { SdlBatch(&sdlHandled); });
                state.counters["messages"] = double(kBatch);
            }
            PostMessageA(FrameWindow, WM_COMMAND, (kFileMenu << 8) | kFileExitItem, 0);
            return true;
        },
        [](const std::string&) {});
    const int exitCode = AppMain(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
    plat::SetIdleHook({});
    SDL_Quit();
    benchmark::DoNotOptimize(sdlHandled);
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!measured) failure = "the frame never waited (exit code " + std::to_string(exitCode) + ")";
    if (!failure.empty()) state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_MessageDispatch)->Iterations(Quick() ? 4 : 100)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

// The environment of a child: this one's without the variables named, with
// the settings given.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings) {
    std::vector<std::string> env = settings;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool replaced = false;
        for (const std::string& s : settings)
            replaced = replaced || v.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced && v.rfind("QX_DISPLAY=", 0) != 0) env.push_back(v);
    }
    return env;
}

pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env,
            const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& v : env) envp.push_back(v.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Milliseconds from the spawn of qxpro40 on the machine under root until
// it logs its first idle tick; -1 when it ends without one.
double StartToFirstIdle(const std::string& root) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({QX_PROGRAM, "--log", "/dev/stdout"},
                            ChildEnvironment({"QX_C_ROOT=" + root + "/c"}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double millis = -1;
    std::FILE* log = fdopen(out[0], "r");
    char line[512];
    while (std::fgets(line, sizeof line, log))
        if (millis < 0 && std::string(line) == "first idle tick\n")
            millis =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    std::fclose(log);
    Wait(pid);
    return millis;
}

void BM_StartToFirstIdle(benchmark::State& state) {
    const int runs = Quick() ? 2 : 20;
    // One machine for every run, as a user's starts share one; its first
    // start, which writes every setting and makes the sample database, is
    // not counted.
    const std::string root = TempRoot();
    fs::create_directories(root + "/c/WINDOWS/Orlesk");
    std::vector<double> times;
    bool failed = StartToFirstIdle(root) < 0;
    for (auto _ : state)
        for (int i = 0; i < runs && !failed; ++i) {
            const double t = StartToFirstIdle(root);
            failed = t < 0;
            times.push_back(t);
        }
    std::error_code ec;
    fs::remove_all(root, ec);
    if (failed) {
        state.SkipWithError("qxpro40 ended without an idle tick");
        return;
    }
    state.counters["runs"] = double(runs);
    state.counters["median_ms"] = Median(times);
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
}
BENCHMARK(BM_StartToFirstIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

// Under an X server (DISPLAY set): milliseconds from the spawn of a
// program until `xdotool search --sync --name` finds its window; the program
// is ended then. -1 when the search fails.
double MillisUntilMapped(std::vector<std::string> program, const std::string& title,
                         const std::vector<std::string>& env) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(std::move(program), env);
    if (pid <= 0) return -1;
    const int found = Wait(
        Spawn({"xdotool", "search", "--sync", "--name", "^" + title + "$"}, ChildEnvironment({})));
    const double millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGKILL);
    Wait(pid);
    return found == 0 ? millis : -1;
}

// The frame mapped on the desktop through the SDL back end against xmessage
// mapped the same way (target: at most 3 times xmessage's time).
void BM_FrameMapped(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server (DISPLAY unset)");
        return;
    }
    const int runs = Quick() ? 2 : 10;
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            const std::string root = TempRoot();
            fs::create_directories(root + "/c/WINDOWS/Orlesk");
            // A later start's (the first run's sample stands there).
            fs::create_directories(root + "/c/Samples");
            std::ofstream(root + "/c/Samples/Contacts.QZ3").close();
            const double t = MillisUntilMapped(
                {QX_PROGRAM}, "Quindoral Pro",
                ChildEnvironment({"QX_C_ROOT=" + root + "/c", "QX_DISPLAY=sdl", "QX_SCREEN=800x600",
                                  "ASAN_OPTIONS=detect_leaks=0"}));
            std::error_code ec;
            fs::remove_all(root, ec);
            const double r = MillisUntilMapped({"xmessage", "-title", "qxbench-reference", "OK"},
                                               "qxbench-reference", ChildEnvironment({}));
            if (t < 0 || r < 0) {
                state.SkipWithError("a window was never found");
                return;
            }
            ours.push_back(t);
            theirs.push_back(r);
        }
    }
    state.counters["ours_ms"] = Median(ours);
    state.counters["xmessage_ms"] = Median(theirs);
    state.counters["ratio"] = Median(ours) / Median(theirs);
}
BENCHMARK(BM_FrameMapped)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
