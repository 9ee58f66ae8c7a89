#!/usr/bin/env bash
# Runs every fuzz target (*/fuzz/*_fuzz.cpp, */*/fuzz/*_fuzz.cpp) under libFuzzer for the given number of seconds
# each (default 60), starting from the target's seeds.
#
#   bench/fuzz.sh [seconds]
#
# The targets are built with clang in build/fuzz: every library instrumented
# for coverage, with AddressSanitizer and UndefinedBehaviorSanitizer. The
# script stops with a non-zero status at the first crash or sanitizer report;
# the input that caused it is left in build/fuzz/findings/<target>/. An
# input that runs past 10 seconds counts as a hang.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQX_SANITIZE=ON -DQX_FUZZ=ON >/dev/null
cmake --build "$build" --target qx_fuzzers

shopt -s nullglob
for source in */fuzz/*_fuzz.cpp */*/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  corpus=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  QX_FUZZ_WRITE_SEEDS=$corpus "$build/bin/$name"
  echo "== $name: $seconds s"
  QX_TEST=1 "$build/bin/$name" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$findings/" \
    -print_final_stats=1 "$corpus"
done
