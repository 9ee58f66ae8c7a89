// Starting the engine for a benchmark program, as the program's host does:
// a private C: root in a temporary folder, the cache at a given size, the
// handle table; and one run of a single whole-workload benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/block_cache.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "toolbox/settings.h"

namespace benchhost {

// The workload's record count: `full`, `quick` in quick mode, or
// $QX_BENCH_RECORDS.
inline uint32_t RecordCount(uint32_t full, uint32_t quick = 2000) {
    if (std::getenv("QX_BENCH_QUICK")) full = quick;
    if (const char* n = std::getenv("QX_BENCH_RECORDS")) full = uint32_t(std::atol(n));
    return full;
}

// Makes the run folder (named after the benchmark and the process), points
// the C: root into it and starts the engine with a cache of `cacheKilobytes`.
inline std::filesystem::path StartEngine(const std::string& bench, int cacheKilobytes) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (bench + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cRoot = (dir / "c").string();
    setenv("QX_C_ROOT", cRoot.c_str(), 1);
    OSInitSupport(nullptr, nullptr);
    InitCachePart1();
    ML_WriteOrleskProfileInt("4.0 Preferences", "Cache Size", cacheKilobytes);
    InitCachePart2();
    InitVEZE(320);
    return dir;
}

// Removes the run folder, unless $QX_BENCH_KEEP is set: then it stays, and
// its name is printed, to compare the files two builds wrote.
inline void RemoveRunFolder(const std::filesystem::path& dir) {
    if (std::getenv("QX_BENCH_KEEP"))
        std::fprintf(stderr, "run folder kept: %s\n", dir.c_str());
    else
        std::filesystem::remove_all(dir);
}

// Runs `workload` once as the benchmark `name`, then stops the engine and
// removes the run folder.
inline int RunOnce(int argc, char** argv, const char* name, void (*workload)(benchmark::State&),
                   const std::filesystem::path& dir) {
    benchmark::RegisterBenchmark(name, workload)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    DisposeVEZE();
    DisposeCache();
    RemoveRunFolder(dir);
    return 0;
}

}  // namespace benchhost
