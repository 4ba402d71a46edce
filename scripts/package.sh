#!/usr/bin/env bash
# Makes the Debian package dist/cube-frame-viewer_VERSION_amd64.deb from the ci build with CPack,
# and has lintian check it: no errors and no warnings. With "test" it also checks the package's
# fields and paths, that a second build from the same sources elsewhere is the same byte for
# byte, and runs the end-to-end suite against the program unpacked from it. With "installed DEB"
# it installs that package with apt instead (one made on another release, say) and runs the
# end-to-end suite against the program it installed.
# Usage: scripts/package.sh [test | installed DEB]
set -euo pipefail
if [ "${1:-}" = installed ]; then
  [ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: $0 installed DEB" >&2; exit 2; }
  deb=$(realpath "$2")
fi
cd "$(dirname "$0")/.."
root=$PWD

if [ "${1:-}" = installed ]; then
  # Before anything else is installed, so that apt brings what the package depends on itself.
  echo "installing $deb with apt"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
  scripts/deps.sh test
  program=$(dpkg -L cube-frame-viewer | grep '/bin/cube-frame-viewer$')
  cmake --preset ci >/dev/null
  cmake --build --preset ci --target e2e_tests -j "$(nproc)"
  exec scripts/with-xvfb.sh build/ci/tests/e2e_tests -- "$program"
fi

scripts/deps.sh test package
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)"

# Every file stamped with the time of the last commit: the same sources give the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd build/ci && cpack -B "$work" >/dev/null)
mkdir -p dist
deb=$(cd "$work" && ls ./*.deb)
mv "$work/$deb" "dist/$deb"
deb=dist/${deb#./}
echo "built $deb"

# Any error or warning fails; info tags are listed only.
lintian --display-info "$deb" | tee "$work/lintian"
! grep -qE '^[EW]:' "$work/lintian" || { echo "lintian found errors or warnings" >&2; exit 1; }

[ "${1:-}" = test ] || exit 0

cmake -DPACKAGE="$deb" -DROOT="$work/root" -P tests/package_check.cmake

# The same tracked sources in another directory, built and packed the same way.
again=$work/again
mkdir "$again"
git ls-files -z | xargs -0 cp --parents -t "$again"
(cd "$again" && cmake --preset ci -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF >/dev/null &&
  cmake --build --preset ci -j "$(nproc)" >/dev/null && cd build/ci && cpack -B "$work/again-dist" >/dev/null)
cmp "$deb" "$work/again-dist/${deb#dist/}" || { echo "a second build of $deb differs" >&2; exit 1; }
echo "reproducible: $(sha256sum "$deb" | cut -d' ' -f1) from both builds"

scripts/with-xvfb.sh build/ci/tests/e2e_tests -- "$work/root/usr/bin/cube-frame-viewer"
