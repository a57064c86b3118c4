# Sourced by the scripts that run Windows programs: the build tree's Wine
# prefix, and a display. Without DISPLAY an Xvfb server is started for the
# life of the calling script.
top=${top:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX="$top/build/wineprefix" WINEARCH=win32 WINEDEBUG=-all

# Starts Xvfb on a free display number with the given screen size and
# prints the display name.
start_xvfb() {
  local size=${1:-1024x768} n
  for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 50); do
      [ -e /tmp/.X11-unix/X$n ] && { echo ":$n $pid"; return 0; }
      sleep 0.1
    done
    kill $pid 2>/dev/null
  done
  return 1
}

if [ -z "${DISPLAY:-}" ]; then
  read -r DISPLAY marquee_xvfb_pid < <(start_xvfb 1024x768)
  export DISPLAY
  trap 'kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
fi
