#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test against its own Xvfb server.
# Usage: scripts/test.sh [ci|asan|clang]   (default ci; asan builds with the sanitizers, clang
# with Clang)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-ci}

scripts/deps.sh test $([ "$preset" != clang ] || echo clang)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
scripts/with-xvfb.sh ctest --preset "$preset"
