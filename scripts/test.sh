#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need a real window get a
# virtual X display of their own; the others run headless. Each stage's wall time is printed
# ("ci stage ...": scripts/ci_time.sh collects them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$here/build"}
stage_start=$(date +%s)
stage_done() { echo "ci stage $1: $(( $(date +%s) - stage_start )) s"; stage_start=$(date +%s); }
"$here/scripts/setup.sh" "$build"
stage_done "install, configure and build"
# The fuzz targets are built with clang: sources only g++ accepts fail the run here. The check runs
# beside the tests, which spend much of their time waiting on child programs and displays.
"$here/scripts/clang_check.sh" "$build" > "$build/clang_check.log" 2>&1 &
clang_check=$!
tests_status=0
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300) || tests_status=$?
stage_done "tests"
clang_status=0
wait "$clang_check" || clang_status=$?
cat "$build/clang_check.log"
stage_done "clang check (after the tests)"
if [ "$clang_status" -ne 0 ]; then echo "clang check failed" >&2; fi
[ "$tests_status" -eq 0 ] && [ "$clang_status" -eq 0 ]
