# Sourced by the entry scripts: what they share in building, reproducing and testing a build.

# Whether the sources are a git checkout of their own, not a tarball's unpacked (perhaps inside
# some other checkout).
in_checkout() {
  [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]
}

# Every file stamped with the time of the last commit, or where the sources come without git,
# with the time of the change log's latest entry, as Debian dates a package's files: the same
# sources give the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if in_checkout; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(sed -n 's/^ -- .*>  //p' docs/changelog | head -n 1 | date -f - +%s)
  fi
fi
export SOURCE_DATE_EPOCH

# The sources, tracked files only in a checkout, copied into DIR, configured there with PRESET and
# any further arguments, and built: a second build elsewhere, to be compared byte for byte with
# the first.
build_elsewhere() {
  local dir=$1 preset=$2
  shift 2
  mkdir -p "$dir"
  if in_checkout; then
    git ls-files -z
  else
    find . -path ./build -prune -o -path ./dist -prune -o -name node_modules -prune -o \
      -type f -printf '%P\0'
  fi | xargs -0 cp --parents -t "$dir"
  (cd "$dir" && cmake --preset "$preset" "$@" >/dev/null &&
    cmake --build --preset "$preset" -j "$(nproc)" >/dev/null)
}

# FILE and its second build OTHER hold the same bytes, or it says so and fails.
same_bytes() {
  cmp "$1" "$2" || { echo "a second build of $1 differs" >&2; return 1; }
}

# The end-to-end suite, built with PRESET, against a program on each of DESKTOPS in turn
# (tests/e2e/desktop.h names them), with an Xvfb server of its own for the X ones.
# Usage: end_to_end PRESET "DESKTOP..." [SUITE FLAGS] -- COMMAND [ARGS...]
end_to_end() {
  local preset=$1 desktop dir
  read -ra desktops <<<"$2"
  shift 2
  # Where the preset builds, as CMake says (the wayland preset adds to the ci build).
  dir=$(cmake --preset "$preset" | sed -n 's/^-- Build files have been written to: //p')
  cmake --build --preset "$preset" --target e2e_tests -j "$(nproc)"
  for desktop in "${desktops[@]}"; do
    echo "the end-to-end cases on the $desktop desktop"
    scripts/with-xvfb.sh "$dir/tests/e2e_tests" --desktop "$desktop" "$@" || return
  done
}
