#!/usr/bin/env bash
# Live edit: plays the intro of a manifest in a window and, whenever the
# manifest or a file it names changes, builds it again and plays it on from
# the moment the show had reached when the file changed (the frames before
# it run unshown, a second of show in well under a tenth of a second). A
# manifest that does not build leaves the last intro playing and says why;
# after each build the faults `marquee-pack check` finds are shown. A show
# that ends (ESC) plays again at the next change, from the moment it was
# asked to end. Ctrl+C stops.
#
#   tools/watch.sh MANIFEST [--from SECONDS] [--only LAYERS] [--without LAYERS]
#
# --from starts the first run at that moment (seconds from the program's
# start); --only and --without show some layers alone or leave some out
# (marquee-pack's layer names: pager,scroller1).
#
# The intro runs in the capture tool's live mode (marquee-capture.exe
# --live: the player's program code, keyboard, mouse and sound, with a
# clock that can start at a moment), since the player itself always starts
# at the beginning. Needs a display and both builds (tools/play.sh MANIFEST
# sets them up and calls this). It runs in the manifest's folder, where the
# player looks for the texture files a model names, in WINEPREFIX or else
# the player's prefix (build/wine/play).
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: tools/watch.sh MANIFEST [--from SECONDS] [--only LAYERS] [--without LAYERS]" >&2; exit 2; }
[ $# -ge 1 ] || usage
manifest_arg=$1
shift
from=0
layers=()
while [ $# -gt 0 ]; do
  case "$1" in
    --from) [ $# -ge 2 ] || usage; from=$2; shift 2 ;;
    --only | --without) [ $# -ge 2 ] || usage; layers+=("$1" "$2"); shift 2 ;;
    *) usage ;;
  esac
done
[ -f "$manifest_arg" ] || { echo "watch: no manifest $manifest_arg" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "watch: no display (marquee-pack preview shows an intro without one)" >&2; exit 2; }
manifest=$(realpath "$manifest_arg")
folder=$(dirname "$manifest")
pack="$top/build/native/marquee-pack"
capture="$top/build/win32/marquee-capture.exe"
export WINEPREFIX=${WINEPREFIX:-$top/build/wine/play} WINEARCH=win32 WINEDEBUG=-all

work=$(mktemp -d /tmp/marquee-watch-XXXXXX)
exe="$work/intro.exe"
moment="$work/moment"
player=

stop_player() {
  [ -n "$player" ] || return 0
  kill -KILL "$player" 2>/dev/null
  wait "$player" 2>/dev/null
  player=
}
trap 'stop_player; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# The manifest and every file it names, each with its size and time (or
# "missing"): any change to them changes this text.
stamp() {
  { echo "$manifest"; "$pack" files "$manifest" 2>/dev/null; } | while read -r file; do
    stat -c '%n %s %y' "$file" 2>/dev/null || echo "$file missing"
  done
}

build() {
  cp "$top/build/win32/marquee.exe" "$work/next.exe"
  if ! "$pack" patch "$work/next.exe" "$manifest" "${layers[@]}"; then
    [ -n "$player" ] && echo "watch: not built; the last intro plays on" || echo "watch: not built"
    return 1
  fi
  mv "$work/next.exe" "$exe"
  return 0
}

show_faults() {
  "$pack" check "$manifest" | grep -E '^warning: |  fault  ' | sed 's/^/check: /'
}

# Starts the intro at the moment `from`; says how long after `since` (a
# time in seconds, the change seen) its first frame was on the screen.
start_player() {
  local since=$1 waited=0
  rm -f "$moment"
  (cd "$folder" && exec wine "$capture" --template "$exe" --live --from "$from" --moment "$moment" \
    --out "$work/run") >"$work/wine.log" 2>&1 &
  player=$!
  show_faults &
  while [ ! -s "$moment" ] && kill -0 "$player" 2>/dev/null && [ $waited -lt 600 ]; do
    sleep 0.02
    waited=$((waited + 1))
  done
  if [ -s "$moment" ]; then
    awk -v now="$(date +%s.%N)" -v since="$since" -v manifest="$manifest" -v from="$from" 'BEGIN {
      printf "watch: playing %s from %s s, on the screen %.2f s after the change (Ctrl+C stops)\n", manifest, from, now - since }' 
  else
    echo "watch: playing $manifest from $from s (Ctrl+C stops)"
  fi
}

last=$(stamp)
build && start_player "$(date +%s.%N)"
while sleep 0.2; do
  now=$(stamp)
  if [ "$now" != "$last" ]; then
    seen=$(date +%s.%N)
    last=$now
    echo "watch: a file changed"
    if build; then
      [ -s "$moment" ] && from=$(head -n 1 "$moment")
      stop_player
      start_player "$seen"
    fi
  fi
  if [ -n "$player" ] && ! kill -0 "$player" 2>/dev/null; then
    wait "$player" 2>/dev/null
    player=
    echo "watch: the show ended; it plays again when a file changes"
  fi
done
