// 100,000 random ML_InvalRect and ML_ValidRect calls on a visible window
// record against the same region arithmetic in pixman alone
// (pixman_region32_union_rect for an invalidation, pixman_region32_subtract
// for a validation). Each toolbox call also moves its rectangle to the
// screen and hands the whole region to the window's system update area, so
// it does about three region operations for pixman's one. The two run the
// same sequence, alternating in blocks of calls inside one benchmark, each
// timed on its own; the counter gives the toolbox's time over pixman's
// (target: at most 5). The window stands at the screen's corner, so the
// flush has no move to make: a window elsewhere pays one more pass over its
// region per invalidation.
// Both end with the same region, or the benchmark fails.
//
// QX_BENCH_QUICK set: 500 calls, so that a run under the sanitizers in
// ctest stays short (the platform's region combination dominates there).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "win/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_calls = 100000;
std::vector<double> g_ratios;

struct Call {
    bool invalidate;
    Rect rect;
};

std::vector<Call> RandomCalls(int count) {
    std::mt19937 random(58);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<>(low, high)(random);
    };
    std::vector<Call> calls;
    for (int i = 0; i < count; ++i) {
        const int left = pick(0, 760), top = pick(0, 560);
        calls.push_back(
            Call{pick(0, 2) != 0, Rect{int16_t(left), int16_t(top), int16_t(left + pick(1, 60)),
                                       int16_t(top + pick(1, 40))}});
    }
    return calls;
}

template <typename F>
double SecondsOf(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A visible window at the screen's corner with a record on it.
struct Window {
    HWND window = nullptr;
    WindowRecord record{};
    Window() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QxBenchWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "QxBenchWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                 nullptr, nullptr, nullptr, nullptr);
        QDrawCacheInit();
        record.port.window = window;
        ML_OpenPort(&record.port);
        record.visible = 1;
    }
    ~Window() {
        ClosePort(&record.port);
        QDrawCacheClose();
        DestroyWindow(window);
    }
};

// The model's boxes as one platform region (made at once from its
// rectangles) compared with the update region.
bool SameRegion(HRGN region, pixman_region32_t* model) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(model, &count);
    std::vector<char> data(sizeof(RGNDATAHEADER) + sizeof(RECT) * size_t(std::max(count, 1)));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    *header = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(count), 0, RECT{}};
    for (int i = 0; i < count; ++i) {
        const RECT r{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
        std::memcpy(data.data() + sizeof(RGNDATAHEADER) + sizeof(RECT) * size_t(i), &r, sizeof r);
    }
    HRGN expected =
        ExtCreateRegion(nullptr, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    const bool same = expected && EqualRgn(expected, region) != FALSE;
    if (expected) DeleteObject(expected);
    return same;
}

constexpr size_t kBlock = 1000;  // calls timed together

void ToolboxCall(Window& w, const Call& c) {
    if (c.invalidate) {
        ML_InvalRect(&w.record, &c.rect);
    } else {
        ML_ValidRect(&w.record, &c.rect);
    }
}

void PixmanCall(pixman_region32_t* model, const Call& c) {
    const auto width = unsigned(c.rect.right - c.rect.left);
    const auto height = unsigned(c.rect.bottom - c.rect.top);
    if (c.invalidate) {
        pixman_region32_union_rect(model, model, c.rect.left, c.rect.top, width, height);
    } else {
        pixman_region32_t cut;
        pixman_region32_init_rect(&cut, c.rect.left, c.rect.top, width, height);
        pixman_region32_subtract(model, model, &cut);
        pixman_region32_fini(&cut);
    }
}

void InvalidationsAgainstPixman(benchmark::State& state) {
    MemInitZone();
    const std::vector<Call> calls = RandomCalls(g_calls);
    double toolboxSeconds = 0, pixmanSeconds = 0;
    bool agree = true;
    for (auto _ : state) {
        Window w;
        pixman_region32_t model;
        pixman_region32_init(&model);
        // Blocks of calls alternate between the two (first one, then the
        // other), so that a change in the machine's load falls on both.
        for (size_t from = 0; from < calls.size(); from += kBlock) {
            const size_t to = std::min(calls.size(), from + kBlock);
            const auto toolbox = [&] {
                for (size_t i = from; i < to; ++i) ToolboxCall(w, calls[i]);
            };
            const auto pixman = [&] {
                for (size_t i = from; i < to; ++i) PixmanCall(&model, calls[i]);
            };
            if ((from / kBlock) % 2 == 0) {
                toolboxSeconds += SecondsOf(toolbox);
                pixmanSeconds += SecondsOf(pixman);
            } else {
                pixmanSeconds += SecondsOf(pixman);
                toolboxSeconds += SecondsOf(toolbox);
            }
        }
        // The window stands at the screen's corner: screen and local
        // coordinates are the same.
        agree = agree && SameRegion(w.record.port.updateRgn, &model);
        pixman_region32_fini(&model);
    }
    MemFreeZone();
    if (!agree) {
        state.SkipWithError("the update region and pixman's disagree");
        return;
    }
    state.counters["toolbox_over_pixman"] = toolboxSeconds / pixmanSeconds;
    g_ratios.push_back(toolboxSeconds / pixmanSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QX_BENCH_QUICK")) g_calls = 500;
    benchmark::RegisterBenchmark("InvalidationsAgainstPixman", InvalidationsAgainstPixman)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_ratios.empty()) {
        std::sort(g_ratios.begin(), g_ratios.end());
        std::printf(
            "%d update-region calls: the toolbox's time / pixman's = %.2f (median of %zu)\n",
            g_calls, g_ratios[g_ratios.size() / 2], g_ratios.size());
    }
    return 0;
}
