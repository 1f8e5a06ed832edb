#!/usr/bin/env bash
# Installs what the native build and the demo need on a Debian 12 machine,
# and nothing else; safe to run again. scripts/setup.sh adds what the tests
# need (the Windows cross build, Wine, the fuzzing compiler, abaplint).
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# The native configure reads the whole tree: the stand-ins need SQLite,
# OpenSSL's crypto and Python (resource data), the host CLI11 and
# nlohmann-json, and the test and benchmark folders GoogleTest and Google
# Benchmark (headers and small libraries; nothing of them runs for the demo);
# r3sim reads abapGit files with libxml2.
packages=(
  build-essential cmake ninja-build python3
  libsqlite3-dev libssl-dev libcli11-dev nlohmann-json3-dev libxml2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-native: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup-native: ready"
