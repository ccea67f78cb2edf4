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
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so another clone of the same sources hits the cache.
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
fi
cmake -S "$here" -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" -j"${JOBS:-$(nproc)}"
