#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer
# and run; any finding stops its test program, so the run fails. The fuzz targets' replays run
# too, over their corpora and kept regressions.
# Usage: [JOBS=N] scripts/sanitize.sh [build-dir]   (default: build-sanitize beside build; N
# parallel jobs for the build and the tests, default all cores)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-sanitize"}
jobs=${JOBS:-$(nproc)}
JOBS=$jobs "$here/scripts/setup.sh" "$build" -DZERIN_SANITIZE=ON -DZERIN_BENCH=OFF
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 900
