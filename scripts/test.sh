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
# The tests draw with the software device, the reference of every golden picture, and spare each
# process the driver's probe; the tests of the GL device ask for it themselves.
export ZERIN_DEVICE=software
# Each GoogleTest suite takes one of the machine's cores ("cpus" slots); the tests that mostly wait
# on child programs and displays take none, so as many again run beside them.
cores=$(nproc)
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}]}]}\n' \
  "$cores" > "$build/ctest-resources.json"
(cd "$build" && ctest --output-on-failure -j"$((cores * 2))" --resource-spec-file ctest-resources.json \
  --timeout 300) || tests_status=$?
stage_done "tests"
clang_status=0
wait "$clang_check" || clang_status=$?
cat "$build/clang_check.log"
stage_done "clang check (after the tests)"
if [ "$clang_status" -ne 0 ]; then echo "clang check failed" >&2; fi
[ "$tests_status" -eq 0 ] && [ "$clang_status" -eq 0 ]
