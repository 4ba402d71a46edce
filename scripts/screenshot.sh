#!/usr/bin/env bash
# Remakes docs/screenshot.png from the viewer as it draws today, in a real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
cmake --preset dev >/dev/null
cmake --build --preset dev --target cube-frame-viewer screenshot -j "$(nproc)"
scripts/with-xvfb.sh build/dev/tests/screenshot build/dev/src/app/cube-frame-viewer docs/screenshot.png
echo "wrote docs/screenshot.png"
