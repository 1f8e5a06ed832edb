#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine; safe to run
# again. First what the native build and the demo need
# (scripts/setup-native.sh), then what only the tests need: clang for the
# fuzzing, the MinGW cross toolchain, Wine (32-bit) and a virtual display
# (xvfb) for the Windows checks, the sqlite3 shell, and abaplint, pinned in
# tools/abaplint (npm).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-native.sh

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

packages=(
  clang sqlite3
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32 xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js and npm may come from elsewhere than Debian (one package with both);
# Debian's are installed only when there is no npm at all.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
# wine32 lives in the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  missing+=(wine32)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [ -f tools/abaplint/package.json ]; then
  if [ ! -x tools/abaplint/node_modules/.bin/abaplint ]; then
    echo "setup: installing abaplint"
    (cd tools/abaplint && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
echo "setup: ready"
