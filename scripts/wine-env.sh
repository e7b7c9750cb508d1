# Sourced by the scripts: the private Wine prefix of one build folder.
# Usage: . scripts/wine-env.sh BUILD_DIR
_build="${1:?build folder}"
export WINEPREFIX="$(cd "$_build" && pwd)/wineprefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# The recycle bin of this prefix: Wine keeps it in the XDG trash of the data folder, which a fresh
# machine lacks (and a user's own trash is no place for test files).
export XDG_DATA_HOME="$(cd "$_build" && pwd)/xdg-data"
mkdir -p "$XDG_DATA_HOME"
unset _build

# Creates the prefix once: no menu entries, no Mono or Gecko, and a Desktop (and the other
# profile folders) of its own instead of links into the home folder.
glimmora_prepare_prefix() {
  if [ -f "$WINEPREFIX/.glimmora-ready" ]; then return 0; fi
  echo "[wine] creating the private prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  local u
  for u in "$WINEPREFIX"/drive_c/users/*; do
    [ -d "$u" ] || continue
    local f
    for f in "$u"/*; do
      if [ -L "$f" ]; then rm -f "$f"; mkdir -p "$f"; fi
    done
  done
  # A crashing program prints its backtrace and ends instead of opening the crash dialog,
  # which would wait for a click that never comes.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Wine draws the window frames itself: the virtual display has no window manager.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.glimmora-ready"
}
