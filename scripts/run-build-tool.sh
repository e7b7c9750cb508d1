#!/usr/bin/env bash
# Runs a Windows tool of the build under Wine while building (the help pages are written so), in
# the build's private prefix and without a display. The tool's output goes through a file: Wine's
# own services outlive the tool and would hold the build's output pipe open.
# Usage: scripts/run-build-tool.sh BUILD_DIR TOOL.exe [ARGUMENTS...]
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
. "$here/scripts/wine-env.sh" "$build"
unset DISPLAY
# The program's DLLs (libvips and its company) are in bin/; Wine's Z: drive is the root folder.
bin="$(cd "$build/bin" && pwd)"
export WINEPATH="Z:${bin//\//\\}"
glimmora_prepare_prefix </dev/null
log="$(mktemp)"
wine "$@" </dev/null >"$log" 2>&1
status=$?
# The prefix's server goes once the tool is gone; a test run started next starts its own.
timeout 60 wineserver -w >/dev/null 2>&1 </dev/null || true
cat "$log"
rm -f "$log"
exit $status
