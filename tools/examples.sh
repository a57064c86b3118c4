#!/usr/bin/env bash
# The example intros in examples/: each folder holds a manifest and the
# pictures it names. This builds them into players of their own and plays
# one under Wine.
#
#   tools/examples.sh build [NAME...]   build/examples/NAME.exe for each (all by default)
#   tools/examples.sh play NAME         build it and play it (on a virtual screen
#                                       when there is no DISPLAY, as tools/play.sh)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
command=${1:-build}
shift || true
"$top/tools/setup.sh" >/dev/null
"$top/tools/build.sh" >/dev/null
mkdir -p "$top/build/examples"

build_example() {
  local name=$1 dir="$top/examples/$1"
  [ -f "$dir/manifest.toml" ] || { echo "examples: no example named $name" >&2; exit 1; }
  cp "$top/build/win32/marquee.exe" "$top/build/examples/$name.exe"
  "$top/build/native/marquee-pack" patch "$top/build/examples/$name.exe" "$dir/manifest.toml"
  echo "examples: built build/examples/$name.exe"
}

case "$command" in
  build)
    names=("$@")
    [ ${#names[@]} -gt 0 ] || names=($(cd "$top/examples" && ls -d */ | tr -d / | grep -v '^shared$'))
    for name in "${names[@]}"; do build_example "$name"; done
    ;;
  play)
    [ $# = 1 ] || { echo "usage: tools/examples.sh play NAME" >&2; exit 2; }
    build_example "$1"
    MARQUEE_PLAY_EXE="$top/build/examples/$1.exe" exec "$top/tools/play.sh"
    ;;
  *)
    echo "usage: tools/examples.sh build [NAME...] | play NAME" >&2
    exit 2
    ;;
esac
