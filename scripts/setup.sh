#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing, scripts/packages.sh), then
# configures and builds.
# Usage: [JOBS=N] scripts/setup.sh [build-dir [cmake-option...]]   (N parallel jobs, default all cores)
set -euo pipefail

"$(dirname "$0")/packages.sh"

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
shift $(( $# > 0 ? 1 : 0 ))
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
if command -v ccache >/dev/null; then
  # Sources read through the precompiled header are cached too (its defines and dates are the
  # build's). Paths stay absolute: a precompiled header records the paths of the headers it read,
  # so one taken from another clone's compile would read that clone's headers.
  ccache_launcher="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=$ccache_launcher" "-DCMAKE_C_COMPILER_LAUNCHER=$ccache_launcher")
fi
cmake -S "$here" -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" -j"${JOBS:-$(nproc)}"
