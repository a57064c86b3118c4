#!/usr/bin/env bash
# Runs every test: installs what is missing, builds both trees, then the
# native unit tests and the tests that run the Windows programs under Wine.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
source "$top/tools/wine-env.sh"
wineserver -p 2>/dev/null || true

export MARQUEE_WIN32_DIR="$top/build/win32" MARQUEE_PACK="$top/build/native/marquee-pack"
ctest --test-dir "$top/build/native" --output-on-failure -j"$(nproc)" "$@"
