#!/usr/bin/env bash
# Cross-builds the Windows program, build/windows/cube-frame-viewer.exe, against a static
# freeglut built from Debian's own source package, and packs the release archive in dist/.
# With "test" it then checks the archive's files, that the program imports system DLLs only, that
# a second build from the same sources elsewhere is the same byte for byte, and runs the
# end-to-end suite against it under Wine on an Xvfb server of its own, where the release carries
# Wine (testing may not, for a while).
# Usage: scripts/windows.sh [test]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib/build.sh
out=build/windows
exe=$out/cube-frame-viewer.exe
freeglut=3.4.0
freeglut_debian=3.4.0-1

scripts/deps.sh windows ${1:+test}

if [ ! -f "$out/freeglut/lib/libglut.a" ]; then
  fetch=$out/freeglut-source
  rm -rf "$fetch" "$out/freeglut-build"
  scripts/debian-source.sh "freeglut=$freeglut_debian" "$fetch"
  # freeglut 3.4.0 asks for the CMake of 2.8, whose ways CMake 4 no longer keeps; those of 3.5
  # build it the same (CMake before 4 ignores the setting).
  cmake -S "$fetch/freeglut-$freeglut" -B "$out/freeglut-build" \
    --toolchain "$root/cmake/x86_64-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_DEMOS=OFF \
    -DFREEGLUT_REPLACE_GLUT=ON -DCMAKE_POLICY_VERSION_MINIMUM=3.5 \
    -DCMAKE_INSTALL_PREFIX="$root/$out/freeglut" >/dev/null
  cmake --build "$out/freeglut-build" -j "$(nproc)" >/dev/null
  cmake --install "$out/freeglut-build" >/dev/null
  cp "$fetch/freeglut-$freeglut/COPYING" "$out/freeglut/COPYING"
fi

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The release archive: the program, a README for whoever unpacks it and both licences, as
# Windows text files (CR LF), each file stamped with the time of the last commit so that the
# archive too is the same from the same sources.
version=$(sed -n 's/^project(cube-frame-viewer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
archive=dist/cube-frame-viewer-$version-windows-x86_64.zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/"
sed 's/$/\r/' docs/windows-readme.txt >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed 's/\r*$/\r/' "$out/freeglut/COPYING" >"$stage/LICENSE-freeglut.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
mkdir -p dist
rm -f "$archive"
(cd "$stage" && TZ=UTC zip -q -X -D "$root/$archive" cube-frame-viewer.exe README.txt \
  LICENSE.txt LICENSE-freeglut.txt)
echo "built $exe and $archive"

[ "${1:-}" = test ] || exit 0

cmake -DARCHIVE="$archive" -DROOT="$stage/unpacked" -P tests/windows/archive_check.cmake

echo "imports:"
allowed=" ADVAPI32.dll GDI32.dll GLU32.dll KERNEL32.dll msvcrt.dll OPENGL32.dll USER32.dll WINMM.dll "
for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }'); do
  echo "  $dll"
  [[ $allowed == *" $dll "* ]] || { echo "$exe imports $dll, not a system DLL" >&2; exit 1; }
done

# The same tracked sources in another directory, built against the same freeglut.
build_elsewhere "$stage/again" windows -DCMAKE_FIND_ROOT_PATH="$root/$out/freeglut"
same_bytes "$exe" "$stage/again/$exe"
echo "reproducible: $(sha256sum "$exe" | cut -d' ' -f1) from both builds"

# Wine leaves testing for a while when it has release-critical bugs: the cases need it, and run
# on the releases that carry it.
status=0
scripts/deps.sh wine || status=$?
if [ "$status" -eq 3 ]; then
  source scripts/lib/release.sh
  echo "Debian $(this_release) carries no Wine at the moment, so the Windows program's cases are" \
    "not run here: they run on Debian 12 or 13 (scripts/in-debian.sh 13 scripts/windows.sh test)"
  exit 0
fi
[ "$status" -eq 0 ] || exit "$status"
export WINEPREFIX=$root/$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
trap 'wineserver -k 2>/dev/null || true; rm -rf "$stage"' EXIT
end_to_end ci "x openbox" --windows --client-area "$root/$out/client-area.exe" -- wine "$root/$exe"
