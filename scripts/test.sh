#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test against its own Xvfb server.
# "desktops" runs the viewer's end-to-end cases under the headless Wayland desktops instead
# (sway, GNOME's mutter, KDE's KWin): on Debian 13 and testing, where the compositors and the
# protocol files are; on 12 in a fresh Debian 13 root (scripts/in-debian.sh). A package's program is tested
# under them by scripts/package.sh installed.
# Usage: scripts/test.sh [ci|asan|clang|desktops]   (default ci; asan builds with the sanitizers,
# clang with Clang)
set -euo pipefail
what=${1:-ci}
cd "$(dirname "$0")/.."

preset=$what
case $what in
  clang) scripts/deps.sh test clang ;;
  desktops)
    source scripts/lib/release.sh
    if ! release_from "$(this_release)" 13; then
      exec scripts/in-debian.sh 13 scripts/test.sh desktops
    fi
    scripts/deps.sh test wayland
    preset=wayland
    ;;
  ci | asan) scripts/deps.sh test ;;
  *) echo "usage: $0 [ci|asan|clang|desktops]" >&2; exit 2 ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
scripts/with-xvfb.sh ctest --preset "$preset"
