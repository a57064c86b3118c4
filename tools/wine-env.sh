# Sourced by the scripts that run Windows programs: the player's Wine
# prefix, and a display. Without DISPLAY an Xvfb server is started for the
# life of the calling script, and the programs' sound goes to ALSA's null
# device (HOME becomes the prefix's home folder).
top=${top:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
# MARQUEE_WINE_PREFIX picks another prefix (benchmarks running side by side).
export WINEPREFIX="${MARQUEE_WINE_PREFIX:-$top/build/wine/play}" WINEARCH=win32 WINEDEBUG=-all

source "$top/tools/xvfb.sh"

# The virtual screen is larger than a full-HD window (the shipped intro's
# 1,920 x 1,080), which the X server would otherwise cut to its own size.
if [ -z "${DISPLAY:-}" ]; then
  read -r DISPLAY marquee_xvfb_pid < <(start_xvfb 2048x1200)
  export DISPLAY
  # Nobody hears a virtual screen: the sound goes to ALSA's null device
  # (on a machine without a sound card DirectSound could not start at all).
  export HOME="$WINEPREFIX/silent-home"
  mkdir -p "$HOME"
  [ -f "$HOME/.asoundrc" ] || echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
  trap 'kill $marquee_xvfb_pid 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
fi
