// The driver of a fuzz target built without libFuzzer: runs the files named
// on the command line, or else the target's seeds and kFuzzReplayRuns (or
// QX_FUZZ_RUNS) deterministic mutations of them: bytes flipped, replaced by
// edge values, inserted, erased, and inputs cut short. The mutations stop
// early after QX_FUZZ_REPLAY_SECONDS (4 unless set; 0 for no limit): the
// sequence is always the same, so a slower machine runs a prefix of what a
// faster one runs and meets no input that one did not.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fuzz_target.h"

namespace {

uint64_t state = 0x9E3779B97F4A7C15ull;
uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}
size_t Below(size_t n) {
    return n ? static_cast<size_t>(Next() % n) : 0;
}

FuzzInput Mutate(FuzzInput in) {
    static const uint8_t kEdges[] = {0x00, 0x01, 0x02, 0x3F, 0x40, 0x7F,
                                     0x80, 0xBF, 0xC0, 0xC1, 0xFE, 0xFF};
    const int steps = 1 + static_cast<int>(Below(4));
    for (int s = 0; s < steps; ++s) {
        const size_t at = Below(in.size());
        switch (Below(5)) {
            case 0:
                if (!in.empty()) in[at] ^= static_cast<uint8_t>(1u << Below(8));
                break;
            case 1:
                if (!in.empty()) in[at] = kEdges[Below(sizeof kEdges)];
                break;
            case 2:
                in.insert(in.begin() + static_cast<long>(at), static_cast<uint8_t>(Next()));
                break;
            case 3:
                if (!in.empty()) in.erase(in.begin() + static_cast<long>(at));
                break;
            default:
                in.resize(at);
                break;
        }
    }
    return in;
}

void Run(const FuzzInput& in) {
    LLVMFuzzerTestOneInput(in.data(), in.size());
}

}  // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream f(argv[i], std::ios::binary);
            Run(FuzzInput(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
        }
        return 0;
    }
    const std::vector<FuzzInput> seeds = FuzzSeeds();
    const char* runs = std::getenv("QX_FUZZ_RUNS");
    const long count = runs ? std::atol(runs) : kFuzzReplayRuns;
    const char* seconds = std::getenv("QX_FUZZ_REPLAY_SECONDS");
    const double limit = seconds ? std::atof(seconds) : 4.0;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (const FuzzInput& s : seeds) Run(s);
    long done = 0;
    for (; done < count; ++done) {
        if (limit > 0 && done % 64 == 0 && elapsed() > limit) break;
        Run(Mutate(seeds[Below(seeds.size())]));
    }
    std::printf("%zu seeds and %ld of %ld mutations run\n", seeds.size(), done, count);
    return 0;
}
