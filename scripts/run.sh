#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game on its bundled data.
# Without a display the game runs headless.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$here/build"}
"$here/scripts/setup.sh" "$build"
exec "$build/zerin" "$@"
