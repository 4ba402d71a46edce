#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test against its own Xvfb server.
# "wayland" runs the viewer's cases under a headless Wayland compositor instead, for the native
# build and for the program unpacked from a Debian package (DEB, or one made from the build):
# on Debian 13, where the compositor and the protocol files are; elsewhere in a fresh Debian 13
# root (scripts/in-debian.sh).
# Usage: scripts/test.sh [ci|asan|clang|wayland [DEB]]   (default ci; asan builds with the
# sanitizers, clang with Clang)
set -euo pipefail
preset=${1:-ci}
if [ "$preset" = wayland ] && [ -n "${2:-}" ]; then
  deb=$(realpath "$2")
fi
cd "$(dirname "$0")/.."

case $preset in
  clang) scripts/deps.sh test clang ;;
  wayland)
    if [ "$(. /etc/os-release && echo "${VERSION_ID%%.*}")" -lt 13 ]; then
      [ -z "${deb:-}" ] || { mkdir -p dist && cp "$deb" dist/ && deb=dist/$(basename "$deb"); }
      exec scripts/in-debian.sh 13 scripts/test.sh wayland ${deb:+"$deb"}
    fi
    scripts/deps.sh test wayland package
    ;;
  *) scripts/deps.sh test ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
scripts/with-xvfb.sh ctest --preset "$preset"
[ "$preset" = wayland ] || exit 0

# The same cases against the program as the package installs it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "${deb:-}" ]; then
  (cd "build/$preset" && cpack -B "$work" >/dev/null)
  deb=$(ls "$work"/*.deb)
fi
dpkg-deb -x "$deb" "$work/root"
echo "the Wayland cases against $(basename "$deb"), unpacked"
"build/$preset/tests/wayland_tests" -- "$work/root/usr/bin/cube-frame-viewer"
