#!/usr/bin/env bash
# The long run of generated scenes, for whoever changes the page's OpenGL layer: COUNT scenes from
# seed FIRST (2000 from 1001 by default, past the web suite's 300), each drawn by Mesa natively and
# by the layer in each engine (WEB_ENGINES names fewer), their errors and pictures compared. A
# failing scene is printed as a case ready for the table in tests/gl_calls.cpp.
# Usage: scripts/gl-scenes.sh [COUNT [FIRST]]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-2000}
first=${2:-1001}
scripts/deps.sh web test
scripts/web.sh
cmake --preset ci >/dev/null
cmake --build --preset ci --target gl-scenes -j "$(nproc)"
scenes=$(mktemp)
trap 'rm -f "$scenes"' EXIT
scripts/with-xvfb.sh build/ci/tests/gl-scenes "$first" "$count" >"$scenes"
echo "Mesa drew $(wc -l <"$scenes") scenes from seed $first"
WEB_GL_CALLS=$PWD/build/web/program WEB_GL_SCENES=$scenes node --test tests/web/gl-scenes.test.mjs
