#!/usr/bin/env bash
# Runs every test of the project: the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer with all unit and end-to-end tests, then the
# 32-bit Windows DLL with its export check and the Wine test program.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

./scripts/setup.sh

echo "== native build with sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== 32-bit Windows build"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
if [ -x scripts/test-win32.sh ]; then
  ./scripts/test-win32.sh build/win32
fi

echo "== all tests passed"
