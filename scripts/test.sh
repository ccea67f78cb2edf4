#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need a real window get a
# virtual X display of their own; the others run headless.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$here/build"}
"$here/scripts/setup.sh" "$build"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
# The fuzz targets are built with clang: sources only g++ accepts fail the run here.
"$here/scripts/clang_check.sh" "$build"
