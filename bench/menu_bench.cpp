// BinarySearch over a menu of 20,000 items through its three call-backs
// (the item count, the item's text handle, lstrcmpiA on its fixed text)
// against std::lower_bound over the same names in a std::vector with the
// same comparison; every name is looked up, and a name between each two.
// The two alternate inside one benchmark, each timed on its own; the
// counter gives the ratio of BinarySearch's time to std::lower_bound's
// (target: at most 2). A second benchmark prints the time to build and
// install a menu of 2,000 items (no target).
//
// QX_BENCH_QUICK set: 2,000 items, so that a run under ctest stays short.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "ui/menu_items.h"
#include "win/memory.h"
#include "win/string_compare.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_items = 20000;
std::vector<double> g_ratios;

template <typename F>
double SecondsOf(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Face %05d", i);
    return name;
}

std::vector<unsigned char> Pascal(const std::string& text) {
    std::vector<unsigned char> p(text.size() + 1, static_cast<unsigned char>(text.size()));
    std::copy(text.begin(), text.end(), p.begin() + 1);
    return p;
}

// The font menu's three call-backs over a menu handle. An item's text is
// fixed local memory, whose handle is the text's address (as on Win32): the
// comparison reads it without a lock.
int32_t CompareItem(void*, const void* key, void* item) {
    return lstrcmpiA(static_cast<const char*>(key), static_cast<const char*>(item));
}
int32_t ItemCount(void* menu) {
    return CountMItems(static_cast<MenuHandle>(menu));
}
void* ItemText(void* list, int32_t index) {
    auto menu = static_cast<MenuHandle>(list);
    return GetMItemHandle(menus::Record(menu)->itemStore, menus::Keys(menu)[index]);
}

struct Menus {
    Handle list = nullptr, store = nullptr;
    Menus() {
        MemInitZone();
        ML_InitMenus(nullptr, &list, &store, 0, nullptr);
    }
    ~Menus() {
        ML_MenuShutdown(&store, &list);
        MemFreeZone();
    }
};

void BinarySearchAgainstLowerBound(benchmark::State& state) {
    Menus menus;
    const auto title = Pascal("Font");
    MenuHandle menu = ML_NewMenu(11, title.data(), menus.store, menus.list);
    std::vector<std::string> names;
    for (int i = 0; i < g_items; ++i) {
        names.push_back(Name(2 * i));
        M_AppendMenu(menu, Pascal(names.back()).data());
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 2 * g_items; ++i) keys.push_back(Name(i));
    double searchSeconds = 0, lowerSeconds = 0;
    bool agree = true;
    for (auto _ : state) {
        int64_t sumSearch = 0, sumLower = 0;
        searchSeconds += SecondsOf([&] {
            for (const std::string& key : keys) {
                int32_t index = 0;
                BinarySearch(menu, key.c_str(), CompareItem, ItemCount, ItemText, &index);
                sumSearch += index;
            }
            benchmark::DoNotOptimize(sumSearch);
        });
        lowerSeconds += SecondsOf([&] {
            for (const std::string& key : keys) {
                const auto at = std::lower_bound(names.begin(), names.end(), key,
                                                 [](const std::string& a, const std::string& b) {
                                                     return lstrcmpiA(a.c_str(), b.c_str()) < 0;
                                                 });
                sumLower += at - names.begin();
            }
            benchmark::DoNotOptimize(sumLower);
        });
        agree = agree && sumSearch == sumLower;
    }
    M_DisposeMenu(menu);
    if (!agree) {
        state.SkipWithError("the two searches disagree");
        return;
    }
    state.counters["search_over_lower_bound"] = searchSeconds / lowerSeconds;
    g_ratios.push_back(searchSeconds / lowerSeconds);
}

void BuildAndInstallMenu(benchmark::State& state) {
    Menus menus;
    const auto title = Pascal("Long");
    std::vector<std::vector<unsigned char>> items;
    for (int i = 1; i <= 2000; ++i) items.push_back(Pascal("Item " + std::to_string(i)));
    for (auto _ : state) {
        MenuHandle menu = ML_NewMenu(20, title.data(), menus.store, menus.list);
        for (const auto& item : items) M_AppendMenu(menu, item.data());
        M_InsertMenu(menu, 0, 0);
        ML_DeleteMenu(menus.list, 20);
        M_DisposeMenu(menu);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QX_BENCH_QUICK")) g_items = 2000;
    benchmark::RegisterBenchmark("BinarySearchAgainstLowerBound", BinarySearchAgainstLowerBound)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BuildAndInstall2000ItemMenu", BuildAndInstallMenu)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_ratios.empty()) {
        std::sort(g_ratios.begin(), g_ratios.end());
        std::printf(
            "BinarySearch over %d items: its time / std::lower_bound's = %.2f (median of %zu)\n",
            g_items, g_ratios[g_ratios.size() / 2], g_ratios.size());
    }
    return 0;
}
