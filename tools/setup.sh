#!/usr/bin/env bash
# Installs what building and testing Marquee needs on Debian 12, fetches
# the sources of the music library (libopenmpt and its ModPlug-compatible
# layer, from Debian's source packages; every build tree compiles them) and
# prepares the Wine prefixes.
# Run as root (or with sudo available). Safe to run again: it does only what
# is missing.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/build/deps"
source "$top/tools/wine-slots.sh"

packages=(
  cmake g++ make pkg-config dpkg-dev ca-certificates
  g++-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine32:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386
  xvfb xauth imagemagick xdotool x11-utils xcompmgr
  libgtest-dev libgmock-dev libbenchmark-dev valgrind clang libclang-rt-14-dev
  libtomlplusplus-dev nlohmann-json3-dev libcli11-dev libstb-dev zlib1g-dev
  # the Linux player: GLFW, OpenGL ES through Mesa, OpenAL
  libglfw3-dev libgles-dev libegl-dev libopenal-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  # the native tests and the fuzzers as 32-bit programs, as the player runs the platform-free code
  g++-multilib libgtest-dev:i386 zlib1g-dev:i386
  assimp-utils  # test-only: the reference reader the model readers are compared with
  libz-mingw-w64-dev  # the compressed X models the player reads (linked in statically)
  ffmpeg  # marquee-pack preview --video
  # the web page: Emscripten (its GLFW, OpenAL and WebGL 2 are built in), and the browser it is tested in
  emscripten chromium python3
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get, waiting (up to 15 minutes) while another install holds the
# package manager's lock instead of failing at once.
apt_get() {
  local output status waited=0
  while :; do
    set +e
    output=$(as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=60 "$@" 2>&1)
    status=$?
    set -e
    printf '%s\n' "$output"
    [ $status = 0 ] && return 0
    if grep -qE 'Could not get lock|Unable to (acquire|lock)' <<<"$output" && [ $waited -lt 900 ]; then
      echo "setup: the package manager is busy; waiting"
      sleep 10
      waited=$((waited + 10))
      continue
    fi
    echo "setup: apt-get $* failed" >&2
    return $status
  done
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi
# The music library comes from Debian's own source packages, which need a
# deb-src entry.
src_list=/etc/apt/sources.list.d/marquee-deb-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  as_root tee "$src_list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  apt_get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

# The music library's sources: libopenmpt and libopenmpt-modplug, unpacked
# into build/deps/src (cmake/openmpt.cmake compiles them in each tree).
fetch_source() {
  local package=$1 marker=$2
  [ -f "$deps/src/$package/$marker" ] && return 0
  echo "setup: fetching the source of $package"
  mkdir -p "$deps/src"
  local log="$deps/$package-source.log"
  if ! (cd "$deps/src" && rm -rf "$package" "${package}"_* &&
        apt-get source --download-only "$package" &&
        dpkg-source -x "${package}"_*.dsc "$package") >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "setup: fetching the source of $package failed; the whole log is $log" >&2
    exit 1
  fi
}
fetch_source libopenmpt libopenmpt/libopenmpt_impl.cpp
fetch_source libopenmpt-modplug libopenmpt_modplug.c

# Wine prefixes in the build tree: the player's (tools/play.sh, the
# benchmarks), the preview's (marquee-pack preview) and one per test slot,
# so that tests running side by side never share a Wine server (which would
# let one test's keys and windows reach another's program), and playing or
# previewing never stops a test run. A prefix is
# ready once wineboot has finished it; a half-made one is made again, and
# one that cannot be made stops the setup.
export WINEARCH=win32 WINEDEBUG=-all
make_prefix() {
  local prefix=$1 attempt
  [ -f "$prefix/.marquee-ready" ] && return 0
  for attempt in 1 2; do
    echo "setup: creating the Wine prefix $prefix"
    rm -rf "$prefix"
    mkdir -p "$prefix"
    if (export WINEPREFIX="$prefix"; DISPLAY= wineboot -i && wineserver -w) >"$prefix.log" 2>&1 &&
       [ -f "$prefix/system.reg" ] && [ -d "$prefix/drive_c/windows/system32" ]; then
      touch "$prefix/.marquee-ready"
      rm -f "$prefix.log"
      return 0
    fi
  done
  tail -n 20 "$prefix.log" >&2
  echo "setup: the Wine prefix $prefix could not be made (log: $prefix.log)" >&2
  return 1
}
slots=$(wine_test_slots)
pids=()
for prefix in "$top/build/wine/play" "$top/build/wine/preview" $(for n in $(seq 0 $((slots - 1))); do echo "$top/build/wine/$n"; done); do
  make_prefix "$prefix" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ $failed = 0 ] || exit 1
echo "setup: done"
