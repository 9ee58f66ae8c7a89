// Frames of the SDL display back end against SDL alone, side by side in one
// run (microseconds per frame and their ratio; target: at most 2):
//
// - ours: a 320 x 240 window dragged across the 1024 x 768 screen, one step
//   per frame: the move, composing what it damaged, the texture updated
//   from the damaged rectangles and the window presented
//   (plat::PresentScreen);
// - SDL: the same full-screen buffer given to a streaming texture of a
//   window of its own (SDL_UpdateTexture, SDL_RenderCopy,
//   SDL_RenderPresent).
//
// Needs an X server ($DISPLAY, e.g. under xvfb-run); without one the
// benchmark reports itself skipped. QX_BENCH_QUICK set: the same. Leak
// checking is off under the sanitizers: the desktop's libraries keep blocks
// for the process's life.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "plat/display.h"
#include "plat/ui.h"
#include "side_by_side.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace {

using qxbench::SideBySide;

constexpr int kWidth = 1024, kHeight = 768;

HWND Window(RECT r) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "QxBenchDisplay";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "QxBenchDisplay", "Dragged", WS_OVERLAPPEDWINDOW | WS_VISIBLE, r.left,
                           r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr,
                           nullptr);
}

struct SdlAlone {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t{kWidth} * kHeight, 0x00336699);

    bool Open() {
        window = SDL_CreateWindow("SDL alone", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
        if (window) renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer)
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        return texture != nullptr;
    }
    void Frame() {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    ~SdlAlone() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

void DragFrames(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X server ($DISPLAY): run under xvfb-run");
        return;
    }
    setenv("QX_DISPLAY", "sdl", 1);
    plat::SetScreenSettings(plat::ScreenSettings{kWidth, kHeight});
    const std::string error = plat::TryStartDisplay("display_bench");
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    HWND w = Window(RECT{0, 0, 320, 240});
    UpdateWindow(w);
    plat::PresentScreen();
    SdlAlone sdl;
    if (!sdl.Open()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    int step = 0;
    SideBySide(
        state, "sdl",
        [&] {
            // Along a diagonal and back, 8 pixels a frame.
            const int x = (step * 8) % (kWidth - 320), y = (step * 6) % (kHeight - 240);
            ++step;
            SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            plat::PresentScreen();
        },
        [&] { sdl.Frame(); });
    state.counters["ours_fps"] =
        state.counters["ours_us"] > 0 ? 1e6 / state.counters["ours_us"] : 0;
    state.counters["sdl_fps"] = state.counters["sdl_us"] > 0 ? 1e6 / state.counters["sdl_us"] : 0;
    DestroyWindow(w);
    plat::StopDisplay();
}
BENCHMARK(DragFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
