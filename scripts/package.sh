#!/usr/bin/env bash
# Makes the Debian package dist/cube-frame-viewer_VERSION_ARCH.deb with CPack and has lintian
# check it: no errors and no warnings. The amd64 package comes from the ci build here; the arm64
# one (Raspberry Pi OS, Debian's arm64 port) is cross-built in a fresh Debian 12 root with arm64
# added. With "test" it also checks the package's fields and paths, that its program is hardened as
# Debian's own are (hardening-check), and that a second build from the same sources elsewhere is
# the same byte for byte, and runs the end-to-end suite against the program: the amd64 one
# unpacked here (where it is not the ci build's, whose cases scripts/test.sh runs), the arm64 one
# installed in fresh roots of each release and run there by qemu's user-mode emulator. With
# "installed DEB" it installs that package with apt instead (one made on another release, say)
# and runs the suite against what it installed: on a bare X server and under openbox, and from
# Debian 13 on under sway, mutter and KWin too.
# Usage: scripts/package.sh [arm64] [test] | installed DEB
set -euo pipefail
if [ "${1:-}" = installed ]; then
  [ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: $0 installed DEB" >&2; exit 2; }
  deb=$(realpath "$2")
fi
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

if [ "${1:-}" = installed ]; then
  architecture=$(dpkg-deb -f "$deb" Architecture)
  foreign=$([ "$architecture" = "$(dpkg --print-architecture)" ] || echo yes)
  suite=(--)
  if [ -n "$foreign" ]; then
    # A second architecture changes how apt sets up a system: only in a root made for it.
    [ -n "${IN_DEBIAN:-}" ] || {
      echo "$0: a package for $architecture is installed in a fresh root only:" \
        "scripts/in-debian.sh 12|13 $0 installed $2" >&2
      exit 2
    }
    "${as_root[@]}" dpkg --add-architecture "$architecture"
  fi
  # Before anything else is installed, so that apt brings what the package depends on itself.
  echo "installing $deb with apt"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
  program=$(dpkg -L cube-frame-viewer | grep '/bin/cube-frame-viewer$')
  # From Debian 13 on, the native program is also tested under the Wayland desktops; the emulated
  # one on the X ones only.
  source scripts/lib/release.sh
  if [ -z "$foreign" ] && release_from "$(this_release)" 13; then
    scripts/deps.sh test wayland
    end_to_end wayland "x openbox sway mutter kwin" -- "$program"
    exit 0
  fi
  scripts/deps.sh test
  if [ -n "$foreign" ]; then
    [ "$architecture" = arm64 ] || { echo "$0: no emulator known for $architecture" >&2; exit 2; }
    # qemu's user-mode emulator unpacked from Debian's package, none of whose scripts run: nothing
    # registers it with the kernel (binfmt_misc) for the machine the root shares.
    emulator=$(mktemp -d)
    trap 'rm -rf "$emulator"' EXIT
    # Debian 12's static emulator is qemu-user-static's; from 13 on qemu-user itself is built
    # statically: 13's qemu-user-static names links into it, and testing has no such package.
    qemu=""
    for package in qemu-user-static qemu-user; do
      (cd "$emulator" && apt-get download -q "$package" >/dev/null 2>&1 &&
        dpkg-deb -x "$package"_*.deb .) || true
      for name in qemu-aarch64-static qemu-aarch64; do
        if [ -z "$qemu" ] && [ -x "$emulator/usr/bin/$name" ]; then
          qemu=$emulator/usr/bin/$name
        fi
      done
      [ -z "$qemu" ] || break
    done
    [ -n "$qemu" ] || { echo "$0: no static qemu-aarch64 in Debian's qemu packages" >&2; exit 1; }
    suite=(--emulated -- "$qemu")
    echo "the $architecture program runs under $("$qemu" --version | head -n 1)"
  fi
  end_to_end ci "x openbox" "${suite[@]}" "$program"
  exit 0
fi

architecture=amd64
if [ "${1:-}" = arm64 ]; then
  architecture=arm64
  shift
fi
[ "${1:-}" = "" ] || [ "${1:-}" = test ] || { echo "usage: $0 [arm64] [test] | installed DEB" >&2; exit 2; }
version=$(sed -n 's/^project(cube-frame-viewer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=dist/cube-frame-viewer_${version}_$architecture.deb

if [ "$architecture" = arm64 ] && [ -z "${IN_DEBIAN:-}" ]; then
  scripts/in-debian.sh --bring-back dist 12 scripts/package.sh arm64 "$@"
  [ "${1:-}" = test ] || exit 0
  # One package for every release, as the amd64 one is.
  source scripts/lib/release.sh
  for release in "${releases[@]}"; do
    scripts/in-debian.sh "$release" scripts/package.sh installed "$deb"
  done
  exit 0
fi

if [ "$architecture" = arm64 ]; then
  "${as_root[@]}" dpkg --add-architecture arm64
  scripts/deps.sh arm64 package
  preset=arm64
else
  scripts/deps.sh test package
  preset=ci
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "build/$preset" && cpack -B "$work" >/dev/null)
mkdir -p dist
# Whole or not at all, for whoever waits for it (a CI leg of another release).
cp "$work/$(basename "$deb")" "$deb.new"
mv "$deb.new" "$deb"
echo "built $deb"

# Any error or warning fails; info tags are listed only.
lintian --display-info "$deb" | tee "$work/lintian"
! grep -qE '^[EW]:' "$work/lintian" || { echo "lintian found errors or warnings" >&2; exit 1; }

[ "${1:-}" = test ] || exit 0

cmake -DPACKAGE="$deb" -DARCHITECTURE="$architecture" -DROOT="$work/root" \
  -P tests/package_check.cmake

# Hardened as Debian builds its packages: hardening-check fails on any feature it does not find,
# but for control-flow and branch protection where the release's own programs lack them too. Debian
# 12's build flags ask for neither, and from 13 on, though they do, the C library's start files
# carry no such marking, so no program linked there is marked as having it.
release_own=$(hardening-check /usr/bin/ls || true)
unasked=()
[[ $release_own == *"Control flow integrity: yes"* ]] || unasked+=(--nocfprotection)
[[ $release_own != *"Branch Protection: no"* ]] || unasked+=(--nobranchprotection)
hardening-check "${unasked[@]}" "$work/root/usr/bin/cube-frame-viewer"

build_elsewhere "$work/again" "$preset" -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
(cd "$work/again/build/$preset" && cpack -B "$work/again-dist" >/dev/null)
same_bytes "$deb" "$work/again-dist/$(basename "$deb")"
echo "reproducible: $(sha256sum "$deb" | cut -d' ' -f1) from both builds"

# The arm64 program is tested where it is installed, in fresh roots (above). The amd64 one is the
# ci build's, stripped, whose cases scripts/test.sh runs: where it is that program byte for byte,
# the same cases would prove nothing more.
[ "$architecture" = amd64 ] || exit 0
program=$work/root/usr/bin/cube-frame-viewer
strip -o "$work/built-stripped" build/ci/src/app/cube-frame-viewer
if cmp -s "$program" "$work/built-stripped"; then
  echo "the package's program is the ci build's, stripped: its end-to-end cases are scripts/test.sh's"
  exit 0
fi
end_to_end ci "x openbox" -- "$program"
