#!/usr/bin/env bash
# Soak: the shipped intro played by the real player under Wine (as
# tools/play.sh does, on a virtual screen) for MINUTES minutes (default 30),
# its working set and private memory read from outside every minute
# (/proc's VmRSS and RssAnon of the player's process), and the music's
# restarts counted: each start of the music runs a new thread named "music
# feeder", so the restarts are the feeder threads seen (checked every
# second) less the first. Sound goes to ALSA's null output (or, with
# SOUND=FILE, to that file through ALSA's file plugin). Neither paces Wine's
# mixer: measured here, the music then runs about 3.2 times faster than
# real time and restarts about 3.5 times a minute instead of once per song
# (54 s for the shipped theme). Prints the samples, the growth from the
# first minute on against BOUND_MIB (default 8), and the restarts. Prints
# figures; asserts nothing. Run after tools/build.sh.
#
#   tests/bench/soak_wine.sh [MINUTES] [BOUND_MIB]
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
minutes=${1:-30}
bound_mib=${2:-8}
unset DISPLAY
source "$top/tools/wine-env.sh"
work=$(mktemp -d /tmp/marquee-soak-XXXXXX)
trap 'kill $player 2>/dev/null || true; rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
export HOME="$work"
if [ -n "${SOUND:-}" ]; then
  printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' "$SOUND" >"$work/.asoundrc"
else
  printf 'pcm.!default { type null }\n' >"$work/.asoundrc"
fi
wineserver -p

# A copy of its own, so that the process is found by its name alone.
exe="$work/soak-$$.exe"
cp "$top/build/win32/marquee.exe" "$exe"
wine "$exe" >/dev/null 2>&1 &
player=$!
pid=
for _ in $(seq 300); do
  pid=$(pgrep -f "soak-$$\.exe" | head -1 || true)
  [ -n "$pid" ] && grep -qx 'music feeder' /proc/"$pid"/task/*/comm 2>/dev/null && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "soak: the player did not start"; exit 1; }

feeders="$work/feeders"
touch "$feeders"
note_feeders() {
  for comm in /proc/"$pid"/task/*/comm; do
    [ "$(cat "$comm" 2>/dev/null)" = "music feeder" ] && basename "$(dirname "$comm")"
  done >>"$feeders" 2>/dev/null || true
}
memory_kib() { awk '/^VmRSS:/ {rss = $2} /^RssAnon:/ {anon = $2} END {print rss, anon}' /proc/"$pid"/status; }

echo "soak: the shipped intro for $minutes minutes (player process $pid)"
echo "  minute   working set MiB   private MiB   music restarts"
start=$(date +%s)
for minute in $(seq 0 "$minutes"); do
  if [ "$minute" -gt 0 ]; then
    until [ $(($(date +%s) - start)) -ge $((minute * 60)) ]; do
      kill -0 "$pid" 2>/dev/null || { echo "soak: the player ended after $(($(date +%s) - start)) s"; exit 1; }
      note_feeders
      sleep 1
    done
  fi
  note_feeders
  read -r rss anon < <(memory_kib)
  restarts=$(($(sort -u "$feeders" | wc -l) - 1))
  awk -v m="$minute" -v rss="$rss" -v anon="$anon" -v r="$restarts" \
    'BEGIN {printf "  %6d  %16.1f  %12.1f  %15d\n", m, rss / 1024, anon / 1024, r}'
  echo "$minute $rss $anon" >>"$work/samples"
done
awk -v bound="$bound_mib" 'NR == 2 {ws = $2; pv = $3} END {
    dws = ($2 - ws) / 1024; dpv = ($3 - pv) / 1024
    printf "growth from minute 1 to %d: working set %+.1f MiB, private %+.1f MiB (bound %d MiB: %s)\n", $1, dws, dpv,
      bound, (dws <= bound && dpv <= bound) ? "within" : "beyond"
  }' "$work/samples"
echo "music restarts: $(($(sort -u "$feeders" | wc -l) - 1)) in $minutes minutes"
