#!/usr/bin/env bash
# Builds the four trees: build/native (authoring tool, unit tests,
# benchmarks, the Linux player), build/native32 (the same tools and unit
# tests as 32-bit programs, as the player runs the platform-free code),
# build/win32 (marquee.exe, marquee-capture.exe and the Windows test
# programs) and build/web (the web page's program, through Emscripten).
# Run tools/setup.sh first.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

cmake -S "$top" -B "$top/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build/native" -j"$jobs"

cmake -S "$top" -B "$top/build/native32" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/linux-i386.cmake" >/dev/null
cmake --build "$top/build/native32" -j"$jobs"

cmake -S "$top" -B "$top/build/win32" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
  -DMARQUEE_PACK="$top/build/native/marquee-pack" >/dev/null
cmake --build "$top/build/win32" -j"$jobs"

# Emscripten's tools run on node, which finds Debian's acorn there (a node
# of another origin does not look in that folder by itself).
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$top" -B "$top/build/web" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/web" -j"$jobs"
