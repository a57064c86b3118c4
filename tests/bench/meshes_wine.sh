#!/usr/bin/env bash
# The 3D side under Wine on the software renderer (engine-scenes.exe
# bench_meshes): loading the shipped model and a model of about 500 KB from
# memory, and the mean time of RenderWorld with the six shapes and the cog
# lit and fogged (the plain mesh pass), over 50 frames, in several runs.
# Prints figures; asserts nothing. Run after tools/build.sh.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
unset DISPLAY
source "$top/tools/wine-env.sh"
runs=${1:-3}
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
wineserver -p

echo "load of the shipped model, of a 500 KB model, and a frame of the plain mesh pass (ms):"
for n in $(seq "$runs"); do
  wine "$top/build/win32/engine-scenes.exe" bench_meshes --out "$(winepath -w "$work")" -e "stop 60" 2>/dev/null |
    awk '/^load_shipped_ms/ {s = $2} /^load_500kb_ms/ {l = $2} /^plain_pass_frame_ms/ {f = $2}
         END {print "  shipped " s "   500 KB " l "   frame " f}'
done
