#!/usr/bin/env bash
# The sprite work of a frame with its device calls, under Wine on the
# software renderer: 600 sprites and 2,000 draw requests (engine-scenes.exe
# bench_sprites), the mean time of queueing and drawing over 50 frames, in
# several runs. Prints figures; asserts nothing. Run after tools/build.sh.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
unset DISPLAY
source "$top/tools/wine-env.sh"
runs=${1:-5}
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
wineserver -p

echo "600 sprites x 2,000 requests, queueing and drawing a frame (ms):"
for n in $(seq "$runs"); do
  wine "$top/build/win32/engine-scenes.exe" bench_sprites --out "$(winepath -w "$work")" -e "stop 60" 2>/dev/null |
    awk '/^sprite_frame_ms/ {last = $2} END {print "  " last}'
done
