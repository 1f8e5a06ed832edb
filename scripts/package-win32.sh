#!/usr/bin/env bash
# Builds the 32-bit Windows release (the win32 preset, a Release build) and
# packs what a Windows user installs:
#   dist/r3driver-VERSION-win32.zip, whose folder r3driver-VERSION-win32
#     holds r3driver.dll and r3report.exe without their symbols and debug
#     information, README-Windows.txt (docs/README-Windows.txt with the
#     version filled in), LICENSE, and the screenshots of docs/screenshots;
#   dist/r3driver.dll.debug and dist/r3report.exe.debug beside it: what was
#     stripped, named by a debug link in each stripped file, for debuggers.
# VERSION is the project version of the top-level CMakeLists.txt, as the
# build's cache holds it. The zip's path is the last line printed.
# Usage: scripts/package-win32.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/win32
dist=$PWD/dist
objcopy=i686-w64-mingw32-objcopy

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package-win32: no project version in $build/CMakeCache.txt"; exit 1; }
name=r3driver-$version-win32
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/$name
mkdir -p "$folder/screenshots" "$dist"

# Keeps the debug information of a binary in DIST/<its name>.debug and puts
# the binary without it into the package, with a debug link to that file.
strip_into_package() {
  local binary=$1
  local debug=$dist/$(basename "$binary").debug
  $objcopy --only-keep-debug "$binary" "$debug"
  $objcopy --strip-all --add-gnu-debuglink="$debug" "$binary" "$folder/$(basename "$binary")"
}
strip_into_package "$build/driver/r3driver.dll"
strip_into_package "$build/host/r3report.exe"

# Text files with Windows line ends, for Notepad and its kin.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' docs/README-Windows.txt >"$folder/README-Windows.txt"
sed -e 's/$/\r/' LICENSE >"$folder/LICENSE"
cp docs/screenshots/*.png "$folder/screenshots/"

zip=$dist/$name.zip
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip "$name")
echo "package-win32: $(cd "$stage" && find "$name" -type f | wc -l) files, $(du -k "$zip" | cut -f1) KiB"
echo "dist/$name.zip"
