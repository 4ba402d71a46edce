#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test against its own Xvfb server.
# "desktops" runs the viewer's cases under the headless Wayland desktops instead (sway, GNOME's
# mutter, KDE's KWin), for the native build and for the program unpacked from a Debian package
# (DEB, or one made from the build): on Debian 13, where the compositors and the protocol files
# are; elsewhere in a fresh Debian 13 root (scripts/in-debian.sh).
# Usage: scripts/test.sh [ci|asan|clang|desktops [DEB]]   (default ci; asan builds with the
# sanitizers, clang with Clang)
set -euo pipefail
what=${1:-ci}
if [ "$what" = desktops ] && [ -n "${2:-}" ]; then
  deb=$(realpath "$2")
fi
cd "$(dirname "$0")/.."
source scripts/lib/build.sh

preset=$what
case $what in
  clang) scripts/deps.sh test clang ;;
  desktops)
    if [ "$(. /etc/os-release && echo "${VERSION_ID%%.*}")" -lt 13 ]; then
      [ -z "${deb:-}" ] || { mkdir -p dist && cp "$deb" dist/ && deb=dist/$(basename "$deb"); }
      exec scripts/in-debian.sh 13 scripts/test.sh desktops ${deb:+"$deb"}
    fi
    scripts/deps.sh test wayland package
    preset=wayland
    ;;
  ci | asan) scripts/deps.sh test ;;
  *) echo "usage: $0 [ci|asan|clang|desktops [DEB]]" >&2; exit 2 ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
scripts/with-xvfb.sh ctest --preset "$preset"
[ "$what" = desktops ] || exit 0

# The same cases against the program as the package installs it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "${deb:-}" ]; then
  (cd "build/$preset" && cpack -B "$work" >/dev/null)
  deb=$(ls "$work"/*.deb)
fi
dpkg-deb -x "$deb" "$work/root"
echo "the desktops' cases against $(basename "$deb"), unpacked"
end_to_end "$preset" "sway mutter kwin" -- "$work/root/usr/bin/cube-frame-viewer"
