#!/usr/bin/env bash
# Installs what building, running and testing Glimmora needs on Debian 12, as root.
# Idempotent: checks first and only installs what is missing.
set -euo pipefail

LIBVIPS_VERSION=1.3.3
DEPS_DIR="${GLIMMORA_DEPS_DIR:-/opt/glimmora-deps}"

say() { echo "[install] $*"; }

need_pkgs=()
want() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || need_pkgs+=("$1"); }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  say "adding the i386 architecture (for 32-bit Wine)"
  dpkg --add-architecture i386
  NEED_UPDATE=1
fi

for p in wine wine32:i386 wine64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
         binutils-mingw-w64-i686 cmake ninja-build googletest xvfb xauth \
         x11-apps imagemagick python3 fonts-wine \
         clang libclang-rt-14-dev libstb-dev libvips-tools python3-aiosmtpd; do
  want "$p"
done
# Debian's npm only where no npm is on the path (a Node.js distribution may bring its own).
command -v npm >/dev/null || want npm

if [ ${#need_pkgs[@]} -gt 0 ]; then
  say "installing: ${need_pkgs[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need_pkgs[@]}" >/dev/null
else
  say "Debian packages: all present"
fi

# Prebuilt 32-bit Windows libvips and its headers, from the npm registry (no node_modules).
fetch_npm() { # name dir
  local name="$1" dir="$2"
  if [ -f "$dir/.done-$LIBVIPS_VERSION" ]; then return; fi
  say "fetching $name@$LIBVIPS_VERSION"
  rm -rf "$dir"; mkdir -p "$dir"
  local tmp; tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$name@$LIBVIPS_VERSION" >/dev/null)
  tar -xzf "$tmp"/*.tgz -C "$dir" --strip-components=1
  rm -rf "$tmp"
  touch "$dir/.done-$LIBVIPS_VERSION"
}
mkdir -p "$DEPS_DIR"
fetch_npm @img/sharp-libvips-win32-ia32 "$DEPS_DIR/libvips-win32-ia32"
fetch_npm @img/sharp-libvips-dev "$DEPS_DIR/libvips-dev"
say "libvips: $DEPS_DIR"
