#!/usr/bin/env bash
# Live edit: plays the intro of a manifest under Wine and, whenever the
# manifest or a file it names changes, builds it again and plays it from
# the start. A manifest that does not build leaves the last intro playing
# and says why; after each build the faults `marquee-pack check` finds are
# shown. A show that ends (ESC) plays again at the next change. Ctrl+C
# stops.
#
#   tools/watch.sh MANIFEST
#
# Needs a display and both builds (tools/play.sh MANIFEST sets them up and
# calls this). The player runs in the manifest's folder, where it looks for
# the texture files a model names, in WINEPREFIX or else the player's prefix
# (build/wine/play).
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
[ $# = 1 ] || { echo "usage: tools/watch.sh MANIFEST" >&2; exit 2; }
[ -f "$1" ] || { echo "watch: no manifest $1" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "watch: no display (marquee-pack preview shows an intro without one)" >&2; exit 2; }
manifest=$(realpath "$1")
folder=$(dirname "$manifest")
pack="$top/build/native/marquee-pack"
export WINEPREFIX=${WINEPREFIX:-$top/build/wine/play} WINEARCH=win32 WINEDEBUG=-all

work=$(mktemp -d /tmp/marquee-watch-XXXXXX)
exe="$work/intro.exe"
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
  if ! "$pack" patch "$work/next.exe" "$manifest"; then
    [ -n "$player" ] && echo "watch: not built; the last intro plays on" || echo "watch: not built"
    return 1
  fi
  mv "$work/next.exe" "$exe"
  "$pack" check "$manifest" | grep -E '^warning: |  fault  ' | sed 's/^/check: /'
  return 0
}

start_player() {
  (cd "$folder" && exec wine "$exe") >"$work/wine.log" 2>&1 &
  player=$!
  echo "watch: playing $manifest (Ctrl+C stops)"
}

last=$(stamp)
build && start_player
while sleep 0.5; do
  now=$(stamp)
  if [ "$now" != "$last" ]; then
    last=$now
    echo "watch: a file changed"
    if build; then
      stop_player
      start_player
    fi
  fi
  if [ -n "$player" ] && ! kill -0 "$player" 2>/dev/null; then
    wait "$player" 2>/dev/null
    player=
    echo "watch: the show ended; it plays again when a file changes"
  fi
done
