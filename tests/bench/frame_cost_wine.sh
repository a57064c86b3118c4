#!/usr/bin/env bash
# A frame's cost at scale, under Wine on the software renderer: the heavy
# example (examples/heavy: 6,000 bobs, both scrollers across 1,920 pixels
# in letters at 50 %, a full 40 x 20 page flying in, three raster bars, the
# shader layer and the 3D object with shadows, at 1,920 x 1,080) through
# the capture tool, which times each step of the frame order (`steps`):
# the program's own code against the time inside the device and system
# calls, the mean per frame over frames 300 to 599, averaged over RUNS runs;
# then the same with the sprite pass flushing every draw (`unbatched`, as
# before it batched them), and the sprite batches the device is given per
# frame both ways (the D3DX sprites' flushes and ends over frames 501 to
# 600). Prints figures; asserts nothing. Run after tools/build.sh.
#
#   tests/bench/frame_cost_wine.sh [RUNS] [MANIFEST]
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
manifest=${2:-$top/examples/heavy/manifest.toml}
unset DISPLAY
source "$top/tools/wine-env.sh"
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
wineserver -p
"$top/build/native/marquee-pack" build "$manifest" -o "$work/show.bin" >/dev/null

# Runs the capture tool on the show with script lines; prints its report.
capture() {
  local out
  out=$(mktemp -d "$work/run-XXXX")
  wine "$top/build/win32/marquee-capture.exe" --template "$(winepath -w "$work/show.bin")" --out "$(winepath -w "$out")" \
    "$@" >/dev/null 2>&1 || true
  [ -f "$out/report.txt" ] || { echo "frame cost: a capture run ($*) wrote no report" >&2; exit 1; }
  cat "$out/report.txt"
}

# The mean of each step's two figures over the reports given on stdin.
steps_table() {
  awk '/^step / { n = $0; sub(/^step [^ ]+ [^ ]+ /, "", n); if (!(n in own)) order[++count] = n; own[n] += $2; dev[n] += $3; seen[n]++ }
       /^steps_total / { to += $2; td += $3; runs++ }
       END {
         printf "  %-70s %9s %9s\n", "step", "own ms", "device ms"
         for (i = 1; i <= count; i++) { n = order[i]; printf "  %-70s %9.4f %9.4f\n", n, own[n] / seen[n], dev[n] / seen[n] }
         printf "  %-70s %9.4f %9.4f\n", "whole frame", to / runs, td / runs
       }'
}

echo "frame cost, $(basename "$(dirname "$manifest")"), frames 300 to 599, mean of $runs runs:"
for n in $(seq "$runs"); do capture -e "steps 300 599" -e "stop 600"; done | tee "$work/batched.txt" | steps_table
grep '^steps_total' "$work/batched.txt" | awk '{printf "  runs: own %.3f ms, device %.3f ms\n", $2, $3}'

echo "the same, each sprite draw flushed on its own (unbatched), one run:"
capture -e "steps 300 599" -e "stop 600" -e unbatched | grep -E '^steps_total|^step .* RenderWorld|^step .* Flip' |
  awk '{n = $0; sub(/^step[a-z_]* [^ ]+ [^ ]+ ?/, "", n); if (n == "") n = "whole frame"; printf "  %-70s %9.4f %9.4f\n", n, $2, $3}'

echo "sprite batches given to the device per frame (frames 501 to 600):"
for way in batched unbatched; do
  extra=()
  [ $way = unbatched ] && extra=(-e unbatched)
  to500=$(capture -e "stop 500" -e "count ID3DXSprite::Flush" -e "count ID3DXSprite::End" -e "count ID3DXSprite::Draw" "${extra[@]}")
  to600=$(capture -e "stop 600" -e "count ID3DXSprite::Flush" -e "count ID3DXSprite::End" -e "count ID3DXSprite::Draw" "${extra[@]}")
  paste <(grep '^calls ' <<<"$to500") <(grep '^calls ' <<<"$to600") |
    awk -v way=$way '{ d[$2] = ($6 - $3) / 100 } END {
      printf "  %-9s draws %6.0f, flushes %6.0f, ends %4.0f: %6.0f batches a frame\n", way, d["ID3DXSprite::Draw"],
        d["ID3DXSprite::Flush"], d["ID3DXSprite::End"], d["ID3DXSprite::Flush"] + d["ID3DXSprite::End"] }'
done
