// Shared by the engine's fuzz targets: a machine of its own (a temporary C:
// root with the engine started) and the seed inputs each target provides.
//
// Built with clang's libFuzzer (bench/fuzz.sh), a target starts from its
// seeds, written to a folder when QX_FUZZ_WRITE_SEEDS names one. Built with
// the replay driver instead, it runs its seeds and a fixed number of
// deterministic mutations of them, or the files named on its command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_spec.h"

using FuzzInput = std::vector<uint8_t>;

// Defined by each target: its seeds, and how many mutations of them the
// replay driver runs (a few seconds' worth; QX_FUZZ_RUNS overrides it).
std::vector<FuzzInput> FuzzSeeds();
extern const long kFuzzReplayRuns;

// A FileSpec of a file in the root folder of the fuzz machine's C: drive.
FileSpec FuzzSpec(const char* name);
// The Linux path of that file.
std::string FuzzHostPath(const char* name);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
