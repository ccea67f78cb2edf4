#!/usr/bin/env bash
# Compiles every source of src/ with clang, syntax only, using the flags of a configured build's
# compile_commands.json: the fuzz targets are built with clang (scripts/fuzz.sh), so code that
# only g++ accepts must fail here, not at the next fuzzing run.
# Usage: [JOBS=N] scripts/clang_check.sh [build-dir]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
"$here/scripts/packages.sh" clang
python3 - "$build/compile_commands.json" "$here/src/" <<'PY' | xargs -0 -n1 -P"${JOBS:-$(nproc)}" bash -c
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if not entry["file"].startswith(sys.argv[2]):
        continue
    args = shlex.split(entry["command"])
    while args and not args[0].endswith(("g++", "c++", "clang++", "gcc", "cc")):
        args.pop(0)  # the compiler launcher (ccache)
    out, skip = ["clang++" if args[0].endswith(("++",)) else "clang"], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD") and not a.startswith("-fdiagnostics-color"):
            out.append(a)
    out += ["-fsyntax-only", "-w"]  # errors only: warnings are the g++ build's business
    sys.stdout.write("cd %s && %s || exit 255\0" % (shlex.quote(entry["directory"]), shlex.join(out)))
PY
