#!/usr/bin/env bash
# Builds the web page, dist/web/, with emscripten from the same sources, against GLU's quadric
# code from the upstream tarball that Debian's GLU source package names. "serve" then serves it
# on 127.0.0.1:8000 as a careful static host does; "test" checks that a second build from the
# same sources elsewhere gives the same files byte for byte, draws the native viewer's frames and
# the generated scenes of OpenGL calls under Xvfb for comparison, checks the folder's names and
# copies, the loopback server and the hand-written page the start-up is measured against, and
# runs the web suite against the page in Debian's Chromium, Firefox and WebKitGTK (WEB_ENGINES
# names fewer), with Lighthouse's audits in Chromium, leaving screenshots of the page in
# build/web/screenshots.
# Usage: scripts/web.sh [serve|test]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib/build.sh
glu_debian=9.0.2-1.1
glu=build/web/glu-source
site=build/web/site

case ${1:-} in
  "" | serve) scripts/deps.sh web ;;
  test) scripts/deps.sh web test screen-reader ;;
  *) echo "usage: $0 [serve|test]" >&2; exit 2 ;;
esac

if [ ! -f "$glu/glu-9.0.2/src/libutil/quad.c" ]; then
  rm -rf "$glu"
  scripts/debian-source.sh --upstream "libglu1-mesa=$glu_debian" "$glu"
fi
# The closure compiler of this emscripten's own time, as its lock file pins it.
emscripten=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
closure=src/platform/web/site/closure/emscripten-$emscripten
[ -f "$closure/package-lock.json" ] ||
  { echo "$0: no closure compiler is pinned for emscripten $emscripten (in $closure)" >&2; exit 1; }
if ! cmp -s "$closure/package-lock.json" build/web/closure/package-lock.json ||
  [ ! -f build/web/closure/node_modules/.package-lock.json ]; then
  echo "installing the closure compiler of emscripten $emscripten from npm into build/web/closure"
  rm -rf build/web/closure
  mkdir -p build/web/closure
  cp "$closure/package.json" "$closure/package-lock.json" build/web/closure/
  # npm ci (of npm 12) refuses a lock that leaves out an optional package that was never published,
  # as closure's Windows binary of 20260429 was not; npm install takes the lock as it is, and must
  # leave it so.
  (cd build/web/closure && npm install --no-audit --no-fund --loglevel=error)
  cmp -s "$closure/package-lock.json" build/web/closure/package-lock.json ||
    { echo "$0: npm changed the closure compiler's lock ($closure/package-lock.json)" >&2; exit 1; }
fi
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
rm -rf dist/web
mkdir -p dist/web
cp "$site"/* dist/web/
echo "built dist/web: $(cd dist/web && ls | grep -cv '\.\(gz\|br\)$') files ($(cd dist/web &&
  ls | grep -v '\.\(gz\|br\)$' | xargs cat | wc -c) bytes), each with its gzip and brotli copies"

case ${1:-} in
  serve) exec node scripts/web-server.mjs dist/web 8000 ;;
  test) ;;
  *) exit 0 ;;
esac

# The same tracked sources in another directory, built against the same GLU source and closure.
again=$(mktemp -d)
trap 'rm -rf "$again"' EXIT
mkdir -p "$again/build/web"
ln -s "$root/build/web/closure" "$again/build/web/closure"
build_elsewhere "$again" web -DGLU_SOURCE_DIR="$root/$glu/glu-9.0.2"
for file in dist/web/*; do
  same_bytes "$file" "$again/$site/$(basename "$file")"
done
echo "reproducible: $(cat dist/web/* | sha256sum | cut -d' ' -f1) from both builds"

cmake --preset ci >/dev/null
cmake --build --preset ci --target cube-frame-viewer reference-frames gl-scenes frame-feedback -j "$(nproc)"
reference=build/ci/web-reference
rm -rf "$reference"
mkdir -p "$reference"
scripts/with-xvfb.sh build/ci/tests/reference-frames build/ci/src/app/cube-frame-viewer "$reference" --traced
echo "native frames to compare with: $(cd "$reference" && ls ./*.png | tr '\n' ' ')"
# Each traced viewer's calls as apitrace dumps them, with the data its arrays point to.
for trace in "$root/$reference"/*.trace; do
  mkdir "${trace%.trace}.blobs"
  (cd "${trace%.trace}.blobs" && apitrace dump -v --blobs --color=never "$trace" >"${trace%.trace}.calls")
done
echo "native calls to compare with, recorded by apitrace $(dpkg-query -W -f='${Version}' apitrace)"
# The state after each call of the frames the capture's cases take, as apitrace's replay dumps it.
scripts/with-xvfb.sh node tests/web/native-states.mjs "$reference" first right30 down20
# Where GL puts each vertex of the same frames and how it lights it, from its feedback mode.
scripts/with-xvfb.sh build/ci/tests/frame-feedback first:0:0 right30:0:30 down20:20:0 \
  >"$reference/feedback.jsonl"
# The generated scenes as Mesa draws them, for the page's layer to be held to.
scenes=build/ci/gl-scenes.jsonl
scripts/with-xvfb.sh build/ci/tests/gl-scenes >"$scenes"
echo "scenes drawn by Mesa to compare with: $(wc -l <"$scenes")"

screenshots=build/web/screenshots
rm -rf "$screenshots"
mkdir -p "$screenshots"
export WEB_SITE=$root/dist/web WEB_REFERENCE=$root/$reference WEB_SCREENSHOTS=$root/$screenshots \
  WEB_GL_CALLS=$root/build/web/program WEB_GL_SCENES=$root/$scenes
# A process an engine, side by side, and one for the files of no engine beside them: most of a
# case is waiting (for a frame, for the page to rest, for a browser to start), which the engines
# do at once. Two files at a time in each, on any machine; each process's report is printed whole
# once all have ended.
reports=$(mktemp -d)
trap 'rm -rf "$again" "$reports"' EXIT
suite() {
  local name=$1 status=0
  shift
  "$@" >"$reports/$name.log" 2>&1 || status=$?
  echo "$status" >"$reports/$name.status"
}
# Orca runs one at a time for a user: its case runs in this one process, beside no other.
suite pages node --test --test-concurrency=2 tests/web/server.test.mjs tests/web/site.test.mjs \
  tests/web/screen-reader.test.mjs &
for engine in ${WEB_ENGINES:-chromium firefox webkit}; do
  suite "$engine" env WEB_ENGINES="$engine" node --test --test-concurrency=2 \
    tests/web/gl-calls.test.mjs tests/web/gl-scenes.test.mjs tests/web/page.test.mjs \
    tests/web/accessibility.test.mjs tests/web/lighthouse.test.mjs tests/web/limit.test.mjs &
done
wait
failed=0
for status in "$reports"/*.status; do
  name=$(basename "$status" .status)
  echo "== the web suite: $name"
  cat "$reports/$name.log"
  [ "$(cat "$status")" -eq 0 ] || { echo "the web suite failed in $name"; failed=1; }
done
echo "screenshots of the page in each engine, to look at: $screenshots"
exit "$failed"
