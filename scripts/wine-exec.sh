#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build's private prefix.
# CMake uses it as the emulator for tests; the test script has prepared the prefix and display.
set -u
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-exec: WINEPREFIX is not set (run the tests through scripts/test.sh)" >&2
  exit 125
fi
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
