# Sourced by the entry scripts: what they share in building, reproducing and testing a build.

# Every file stamped with the time of the last commit: the same sources give the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}

# The tracked sources copied into DIR, configured there with PRESET and any further arguments,
# and built: a second build elsewhere, to be compared byte for byte with the first.
build_elsewhere() {
  local dir=$1 preset=$2
  shift 2
  mkdir -p "$dir"
  git ls-files -z | xargs -0 cp --parents -t "$dir"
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
  local preset=$1 desktop
  read -ra desktops <<<"$2"
  shift 2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target e2e_tests -j "$(nproc)"
  for desktop in "${desktops[@]}"; do
    echo "the end-to-end cases on the $desktop desktop"
    scripts/with-xvfb.sh "build/$preset/tests/e2e_tests" --desktop "$desktop" "$@" || return
  done
}
