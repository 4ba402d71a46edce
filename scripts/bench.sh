#!/usr/bin/env bash
# Runs the benchmarks under a fresh Xvfb server: wall times with ratios against the floors, then
# instructions per frame (callgrind) of display against the bare calls a frame must make; then
# the web page's start-up against a bare WebGL page in Chromium, and its bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-50}

scripts/deps.sh test
cmake --preset ci >/dev/null
cmake --build --preset ci --target bench bare_calls -j "$(nproc)"

scripts/with-xvfb.sh build/ci/bench/bench "$@"

# Rasterising on the calling thread keeps the counts the same from run to run.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  LP_NUM_THREADS=0 scripts/with-xvfb.sh valgrind --tool=callgrind --toggle-collect='*countedFrames*' \
    --callgrind-out-file="$out/$1" build/ci/bench/bare_calls count "$1" "$frames" 2>/dev/null
  awk '/^(summary|totals):/ { print $2; exit }' "$out/$1"
}
display=$(count display)
bare=$(count bare)
awk -v d="$display" -v b="$bare" -v n="$frames" 'BEGIN {
  printf "\ninstructions per frame (callgrind, %d frames at 250x250):\n", n
  printf "  display      %14.0f\n  bare calls   %14.0f\n  ratio        %14.4f\n", d / n, b / n, d / b
}'

# The web page, built as scripts/web.sh builds it.
scripts/web.sh >/dev/null
echo
node bench/web_bench.mjs dist/web
