#!/usr/bin/env bash
# Times a clean continuous-integration run: the wall time of each stage and of the whole run, and
# the compile and link time of each library and program from ninja's log (with at most one job per
# core, a step's time is close to its CPU time).
# Usage: [CI=true] scripts/ci_time.sh [build-dir]   (default: build-ci-time, emptied first)
#        scripts/ci_time.sh --report build-dir      (only the per-target table of a finished build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

report() {  # per-target step times from .ninja_log, largest first
  python3 - "$1/.ninja_log" <<'PY'
import collections, re, sys
steps = {}
for line in open(sys.argv[1]):
    if line.startswith("#"):
        continue
    start, end, _, out, cmd = line.rstrip("\n").split("\t")
    key = (cmd, start, end)  # one step may list several outputs: name it by the plainest
    if key not in steps or (out.startswith("/"), "[" in out) < (steps[key][1].startswith("/"), "[" in steps[key][1]):
        steps[key] = (int(end) - int(start), out)
per = collections.Counter()
for ms, out in steps.values():
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", out)
    per[m.group(1) if m else out.rsplit("/", 1)[-1]] += ms
total = sum(per.values())
if steps:
    first = min(int(s) for _, s, _ in steps); last = max(int(e) for _, _, e in steps)
    print("ninja wall time: %.0f s" % ((last - first) / 1000))
print("step time by target (s); total %.0f s = %.1f CPU-min" % (total / 1000, total / 60000))
for name, ms in per.most_common():
    if ms >= 1000:
        print("  %8.1f  %s" % (ms / 1000, name))
PY
}

if [ "${1:-}" = --report ]; then report "$2"; exit; fi
build=${1:-"$here/build-ci-time"}
rm -rf "$build"
log="$build.log"
start=$(date +%s)
set +e
BUILD_DIR="$build" bash "$here/.ci/run" 2>&1 | tee "$log" | grep -E '^(ci stage|Total Test time|[0-9]+% tests passed)'
rc=${PIPESTATUS[0]}
set -e
echo "ci total: $(( $(date +%s) - start )) s (exit $rc; log $log)"
report "$build"
exit "$rc"
