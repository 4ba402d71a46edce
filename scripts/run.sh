#!/usr/bin/env bash
# Builds the viewer and opens it on the current display, handing it the arguments (for the
# toolkit: -display NAME, say).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
cmake --preset dev -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset dev --target cube-frame-viewer -j "$(nproc)"
exec build/dev/src/app/cube-frame-viewer "$@"
