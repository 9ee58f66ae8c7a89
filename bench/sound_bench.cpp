// A sound to RIFF WAVE and back (ML_SndToWave, then ML_WaveToSnd) against
// sox converting the same samples from raw to WAVE and back, side by side
// in one run (side_by_side.h); target: no slower than sox (ratio <= 1).
//
// Ten minutes of 8-bit mono sound at 22,050 Hz (13,230,000 bytes). Ours
// runs in memory, as the program converts; sox is spawned twice (raw file
// to WAVE file, WAVE file to raw file) in a folder in memory (/dev/shm when
// there is one) and timed by the wall clock, start-up included.
//
// QX_BENCH_QUICK set: ten seconds of sound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "toolbox/memory.h"
#include "toolbox/sound.h"
#include "win/memory.h"

namespace {

constexpr uint32_t kRate = 22050;

uint32_t Seconds() {
    return std::getenv("QX_BENCH_QUICK") ? 10 : 600;
}

// The 42-byte head of a format-1 sound, big-endian.
std::vector<uint8_t> Sound(const std::vector<uint8_t>& samples) {
    // At its full size from the start: an insert after the head made GCC's
    // optimizer see a write out of bounds that is none.
    std::vector<uint8_t> s(42 + samples.size(), 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
    };
    put(0, 1, 2);
    put(2, 1, 2);
    put(4, 5, 2);
    put(6, 0x80, 4);
    put(10, 1, 2);
    put(12, 0x8051, 2);
    put(16, 20, 4);
    put(24, uint32_t(samples.size()), 4);
    put(28, kRate << 16, 4);
    s[41] = 60;
    std::copy(samples.begin(), samples.end(), s.begin() + 42);
    return s;
}

std::string Folder() {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("sound_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

void SoundToWaveAndBack(benchmark::State& state) {
    std::vector<uint8_t> samples(size_t{kRate} * Seconds());
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(128 + (i * 7 % 64) - 32);
    const std::vector<uint8_t> sound = Sound(samples);
    const std::string dir = Folder();
    std::ofstream(dir + "/in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
    const std::string toWave =
        "sox -t raw -r 22050 -e unsigned-integer -b 8 -c 1 " + dir + "/in.raw " + dir + "/out.wav";
    const std::string back = "sox " + dir + "/out.wav -t raw " + dir + "/back.raw";
    MemInitZone();
    Handle result = nullptr;
    MemNewHandle(&result, 0, 0);
    bool same = true;
    qxbench::SideBySide(
        state, "sox",
        [&] {
            HGLOBAL wave = nullptr;
            if (ML_SndToWave(nullptr, sound.data(), int32_t(sound.size()), &wave) != noErr) {
                state.SkipWithError("ML_SndToWave failed");
                return;
            }
            const void* bytes = GlobalLock(wave);
            if (ML_WaveToSnd(bytes, int32_t(GlobalSize(wave)), result) != noErr)
                state.SkipWithError("ML_WaveToSnd failed");
            GlobalUnlock(wave);
            GlobalFree(wave);
            same = same && std::equal(sound.begin(), sound.end(),
                                      reinterpret_cast<const uint8_t*>(*result));
        },
        [&] {
            if (std::system(toWave.c_str()) != 0 || std::system(back.c_str()) != 0)
                state.SkipWithError("sox failed");
        });
    state.counters["bytes"] = double(samples.size());
    state.counters["same"] = same ? 1 : 0;
    MemDisposeHandle(result);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(SoundToWaveAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
