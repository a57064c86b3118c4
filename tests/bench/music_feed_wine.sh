#!/usr/bin/env bash
# The real player's music feeding thread under Wine: the shipped intro
# plays for a while, and the CPU time of its thread named "music feeder"
# (and of Wine's own sound mixer) is read from /proc, next to how much sound
# the output took. ALSA's file plugin is the sound output here, and it
# takes sound as fast as Wine's mixer gives it, faster than real time; the
# figures are therefore also given per second of sound. Prints figures;
# asserts nothing. Run after tools/build.sh.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
unset DISPLAY
source "$top/tools/wine-env.sh"
seconds=${1:-10}
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
export HOME="$work"
printf 'pcm.!default { type file; slave.pcm "null"; file "%s/sound.raw"; format "raw" }\n' "$work" >"$work/.asoundrc"
wineserver -p

wine "$top/build/win32/marquee.exe" >/dev/null 2>&1 &
player=$!
feeder=
for _ in $(seq 100); do
  pid=$(pgrep -f 'marquee\.exe' | head -1 || true)
  [ -n "$pid" ] && feeder=$(grep -lx 'music feeder' /proc/"$pid"/task/*/comm 2>/dev/null | head -1 || true)
  [ -n "$feeder" ] && break
  sleep 0.1
done
[ -n "$feeder" ] || { echo "no music feeder thread appeared"; kill $player; exit 1; }
task=$(dirname "$feeder")
mixer=$(grep -lx 'wine_dsound_mix' /proc/"$pid"/task/*/comm | head -1 | xargs dirname)

ticks() { awk '{print $14 + $15}' "$1/stat"; }
sound_bytes() { stat -c %s "$work/sound.raw"; }
f0=$(ticks "$task"); m0=$(ticks "$mixer"); s0=$(sound_bytes); t0=$(date +%s%N)
sleep "$seconds"
f1=$(ticks "$task"); m1=$(ticks "$mixer"); s1=$(sound_bytes); t1=$(date +%s%N)
kill $player; wait $player 2>/dev/null || true

hz=$(getconf CLK_TCK)
awk -v f=$((f1 - f0)) -v m=$((m1 - m0)) -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v hz="$hz" 'BEGIN {
  wall = t / 1e9; sound = s / 8 / 48000  # 32-bit float stereo at the mixer rate
  printf "%.1f s of play, %.1f s of sound taken by the output (%.1f times real time)\n", wall, sound, sound / wall
  printf "music feeder: %.2f s CPU, %.2f %% of one core; %.2f %% per second of sound\n", f / hz, 100 * f / hz / wall, 100 * f / hz / sound
  printf "Wine sound mixer: %.2f s CPU, %.2f %% of one core; %.2f %% per second of sound\n", m / hz, 100 * m / hz / wall, 100 * m / hz / sound
}'
