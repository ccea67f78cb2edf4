#!/usr/bin/env bash
# Compiles every source of src/ with clang, syntax only, using the flags of a configured build's
# compile_commands.json, in the unity batches the build compiles them in: the fuzz targets are
# built with clang (scripts/fuzz.sh) from these libraries, so code that only g++ accepts must fail
# here, not at the next fuzzing run. Like the build, it reads the common headers
# (cmake/precompiled_headers.h) from one precompiled header, made once by clang with the
# libraries' flags.
# Usage: [JOBS=N] scripts/clang_check.sh [build-dir]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
"$here/scripts/packages.sh" clang
mkdir -p "$build/clang-check"
work=$(cd "$build/clang-check" && pwd)
python3 - "$build/compile_commands.json" "$here" "$work" <<'PY'
import json, re, shlex, sys
commands, root, work = sys.argv[1:]
compilers = ("g++", "c++", "clang++", "gcc", "cc")

def clang_arguments(entry):
    """The entry's compiler arguments for clang: no launcher, output, dependency file or g++'s
    precompiled header."""
    args = shlex.split(entry["command"])
    while args and not args[0].endswith(compilers):
        args.pop(0)  # the compiler launcher (ccache)
    out, skip = ["clang++" if args[0].endswith("++") else "clang"], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ", "-include"):
            skip = True
        elif a not in ("-c", "-MD", "-Winvalid-pch", entry["file"]) and not a.startswith("-fdiagnostics-color"):
            out.append(a)
    return out + ["-w"]  # errors only: warnings are the g++ build's business

def engine_unit(entry):
    """A source of src/, or a unity batch of them (CMake's Unity/unity_N_cxx.cxx): the units the
    build compiles."""
    path = entry["file"]
    if "/Unity/unity_" in path and path.endswith(".cxx"):
        included = re.findall(r'^#include "([^"]+)"', open(path).read(), re.M)
        return bool(included) and all(f.startswith(root + "/src/") for f in included)
    return path.startswith(root + "/src/") and path.endswith(".cpp")

entries = [e for e in json.load(open(commands)) if engine_unit(e)]
# One precompiled header for the flags most sources share; a source with other target flags
# (-mavx2) reads the headers itself.
shared = max(set(tuple(clang_arguments(e)) for e in entries),
             key=lambda flags: sum(tuple(clang_arguments(e)) == flags for e in entries))
pch = work + "/precompiled_headers.pch"
header = root + "/cmake/precompiled_headers.h"
with open(work + "/make_pch.sh", "w") as script:
    script.write(shlex.join(list(shared) + ["-x", "c++-header", header, "-o", pch]) + "\n")
checks = open(work + "/checks", "w")
for e in entries:
    flags = clang_arguments(e)
    uses_pch = not any(f.startswith("-m") and f not in ("-msse2", "-mfpmath=sse") for f in flags)
    check = flags + (["-include-pch", pch] if uses_pch else []) + ["-fsyntax-only", e["file"]]
    checks.write("cd %s && %s || exit 255\0" % (shlex.quote(e["directory"]), shlex.join(check)))
PY
bash "$work/make_pch.sh"
xargs -0 -n1 -P"${JOBS:-$(nproc)}" bash -c < "$work/checks"
