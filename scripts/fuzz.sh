#!/usr/bin/env bash
# Fuzzes one target of fuzz/ with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer:
# builds the targets with clang in build-fuzz/ (installing clang and its runtime when missing),
# then runs TARGET for SECONDS (default 600) over its seed corpus with a 2 GB memory limit and
# a 60 s limit per input (wall-clock time: a large picture from a small file takes seconds under
# the sanitizers on a busy machine, a hang takes forever). New corpus entries are kept in build-fuzz/corpus/TARGET/ for the next
# run; what it finds goes to build-fuzz/findings/TARGET/ (fix it, then keep the input under
# fuzz/regressions/TARGET/).
# Usage: scripts/fuzz.sh TARGET [SECONDS]
set -euo pipefail
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
seconds=${2:-600}
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
"$here/scripts/packages.sh" clang libclang-rt-dev
if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZERIN_FUZZ=ON -DZERIN_TESTS=OFF -DZERIN_BENCH=OFF
fi
cmake --build "$build" --target "fuzz_$target" -j"${JOBS:-$(nproc)}"
mkdir -p "$build/corpus/$target" "$build/findings/$target"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy ZERIN_TESTING=1
cd "$build"
"./fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=60 \
  -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
  "$build/corpus/$target" "$here/fuzz/corpus/$target"
