#!/usr/bin/env bash
# Configures (once) and builds qe.exe and the tests into QE_BUILD_DIR (default: build).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QE_BUILD_DIR:-$repo/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/tools/wine-run" >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
