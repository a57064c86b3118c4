#!/usr/bin/env bash
# The background's and the border's scrolls with their device work, under
# Wine on the software renderer: a 1,920 x 1,080 background image moved by
# one pixel each way and a 128 x 128 border tile moved by one column, every
# frame (engine-scenes.exe bench_scrolls), the mean over 55 frames, in
# several runs. Prints figures; asserts nothing. Run after tools/build.sh.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
unset DISPLAY
source "$top/tools/wine-env.sh"
runs=${1:-3}
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
wineserver -p

echo "scroll cost a frame (ms):"
for n in $(seq "$runs"); do
  wine "$top/build/win32/engine-scenes.exe" bench_scrolls --out "$(winepath -w "$work")" -e "stop 60" 2>/dev/null |
    awk '/^scroll_ms/ {last = $0} END {print "  " last}'
done
