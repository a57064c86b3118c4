#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the trees, then the
# native unit tests as 32-bit programs (build/native32, as the player runs
# that code), the native unit tests and the tests that run the Windows
# programs under Wine (each on X screens of its own), and a short fuzzing
# run of every reader. Arguments go to both ctest runs, e.g. -L wine or
# -R Capture (and then the fuzzing run is left out).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
source "$top/tools/wine-slots.sh"
export WINEARCH=win32 WINEDEBUG=-all

# The Wine tests each take one prefix (a ctest resource); a persistent Wine
# server per prefix saves its start-up in every test.
slots=$(wine_test_slots)
resources="$top/build/native/wine-resources.json"
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine": ['
  for n in $(seq 0 $((slots - 1))); do
    [ "$n" -gt 0 ] && printf ', '
    printf '{"id": "%s", "slots": 1}' "$n"
  done
  printf ']}]}\n'
} >"$resources"
# Each prefix gets a virtual screen for the whole run: a prefix's desktop
# is bound to the screen of its first program.
source "$top/tools/xvfb.sh"
displays=() xvfb_pids=()
for n in $(seq 0 $((slots - 1))); do
  read -r display pid < <(start_xvfb 1024x768)
  displays+=("$display") xvfb_pids+=("$pid")
  WINEPREFIX="$top/build/wine/$n" wineserver -k 2>/dev/null || true  # one left bound to an old screen
  WINEPREFIX="$top/build/wine/$n" wineserver -p 2>/dev/null || true
done
trap 'for n in $(seq 0 $((slots - 1))); do WINEPREFIX="$top/build/wine/$n" wineserver -k 2>/dev/null || true; done; kill ${xvfb_pids[*]} 2>/dev/null || true' EXIT
export MARQUEE_WINE_DISPLAYS="${displays[*]}"

export MARQUEE_WIN32_DIR="$top/build/win32" MARQUEE_PACK="$top/build/native/marquee-pack"
export MARQUEE_WINE_PREFIXES="$top/build/wine"
# The 32-bit tree holds no Wine tests: they run the 32-bit player itself.
# A failure there fails the run after the 64-bit tests have run too.
status32=0
ctest --test-dir "$top/build/native32" --output-on-failure -j"$(nproc)" "$@" || status32=$?
ctest --test-dir "$top/build/native" --output-on-failure -j"$(nproc)" --resource-spec-file "$resources" "$@"
[ $status32 = 0 ] || { echo "test: the 32-bit tests failed (above)" >&2; exit $status32; }

# The whole run also fuzzes every reader for a short time (tools/fuzz.sh
# runs them long): their kept findings first, then MARQUEE_FUZZ_SECONDS each.
if [ $# = 0 ]; then
  "$top/tools/fuzz.sh" "${MARQUEE_FUZZ_SECONDS:-10}"
fi
