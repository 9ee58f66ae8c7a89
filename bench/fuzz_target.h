// What every fuzz target (*/fuzz/*_fuzz.cpp) provides and shares.
//
// Built with clang's libFuzzer (bench/fuzz.sh), a target starts from its
// seeds, written to a folder when QX_FUZZ_WRITE_SEEDS names one. Built with
// the replay driver (fuzz_replay_main.cpp) instead, it runs its seeds and a
// fixed number of deterministic mutations of them, or the files named on its
// command line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzInput = std::vector<uint8_t>;

// An input of one tag byte (which way the target takes it) and the body.
// Made in place: growing a one-byte vector by insert trips GCC's bounds
// analysis at -O2 (a false -Warray-bounds).
inline FuzzInput Tagged(uint8_t tag, const std::vector<uint8_t>& body) {
    FuzzInput in(body.size() + 1);
    in[0] = tag;
    std::copy(body.begin(), body.end(), in.begin() + 1);
    return in;
}

// Defined by each target: its seeds, and how many mutations of them the
// replay driver runs (a few seconds' worth; QX_FUZZ_RUNS overrides it).
std::vector<FuzzInput> FuzzSeeds();
extern const long kFuzzReplayRuns;

// Called first by each target's LLVMFuzzerInitialize: when
// QX_FUZZ_WRITE_SEEDS names a folder, writes the seeds there and ends the
// process.
void WriteSeedsIfAsked();

// A new folder for a target's machine (its C: root), removed at exit: in
// TMPDIR when set, else in memory (/dev/shm) when there is such a folder,
// as a file synced to a disk at every close would slow each input tenfold.
std::string MakeFuzzRoot();

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
