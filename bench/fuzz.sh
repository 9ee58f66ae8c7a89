#!/usr/bin/env bash
# Runs every fuzz target (*/fuzz/*_fuzz.cpp, */*/fuzz/*_fuzz.cpp, */*/*/fuzz/*_fuzz.cpp) under libFuzzer for the given number of seconds
# each (default 60), starting from the target's seeds.
#
#   bench/fuzz.sh [seconds]
#
# The targets are built with clang in build/fuzz: every library instrumented
# for coverage, with AddressSanitizer and UndefinedBehaviorSanitizer, at -O1
# with line tables only (reports name file and line; a full debug build
# takes longer to compile and link than the runs it serves). The script
# stops with a non-zero status at the first crash or sanitizer report; the
# input that caused it is left in build/fuzz/findings/<target>/. An input that
# runs past 30 seconds counts as a hang (the largest pictures a short input
# may declare take a few seconds to decode on a busy machine).
#
# The mutations follow a fixed seed (QX_FUZZ_SEED, 1 unless set; 0 draws a
# new one each run): a short run from the seeds alone explores a prefix of
# what a longer run with the same seed explores, so a landing check cannot
# meet a finding that a longer run on an empty build/fuzz/corpus missed.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  -DQX_SANITIZE=ON -DQX_FUZZ=ON >/dev/null
cmake --build "$build" --target qx_fuzzers

# The targets run side by side, one per processor (QX_FUZZ_JOBS sets
# another number); each one's result is shown in a line when it ends (its
# whole output stays in build/fuzz/logs/), a failing one's last lines with
# it, and after a failure no further target starts. The failures are named
# again last, so a log cut to its end still shows them.
jobs=${QX_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$build/logs"
failures=$build/logs/failures
: >"$failures"
shopt -s nullglob
sources=(*/fuzz/*_fuzz.cpp */*/fuzz/*_fuzz.cpp */*/*/fuzz/*_fuzz.cpp)
[ ${#sources[@]} -gt 0 ] || exit 0
status=0
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$jobs" bash -c '
    build=$1 seconds=$2 seed=$3 source=$4
    name=$(basename "$source" .cpp)
    corpus=$build/corpus/$name
    findings=$build/findings/$name
    log=$build/logs/$name.log
    mkdir -p "$corpus" "$findings"
    {
      QX_FUZZ_WRITE_SEEDS=$corpus "$build/bin/$name" &&
      echo "== $name: $seconds s" &&
      QX_TEST=1 "$build/bin/$name" -max_total_time="$seconds" -timeout=30 -seed="$seed" \
        -artifact_prefix="$findings/" -print_final_stats=1 "$corpus"
    } >"$log" 2>&1
    status=$?
    if [ "$status" -eq 0 ]; then
      flock "$build/logs" echo "== $name: $(grep -a -m1 "^Done" "$log")"
      exit 0
    fi
    line="== $name failed ($status): input in $findings/, log in $log"
    flock "$build/logs" bash -c "tail -n 60 \"\$1\"; echo \"\$2\"; echo \"\$2\" >>\"\$3\"" \
      show "$log" "$line" "$build/logs/failures"
    exit 255
  ' fuzz-target "$build" "$seconds" "${QX_FUZZ_SEED:-1}" || status=$?
if [ -s "$failures" ]; then
  cat "$failures"
  exit 1
fi
exit "$status"
