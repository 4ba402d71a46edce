#!/usr/bin/env bash
# Makes the docs' picture from its source beside it: docs/how-it-works.svg from
# docs/how-it-works.dot, with Graphviz's dot. The picture names the source it was made from by its
# SHA-256, which a test checks with what dot makes of the source now.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh docs
source=docs/how-it-works.dot
picture=docs/how-it-works.svg
sum=$(sha256sum "$source" | cut -d' ' -f1)
dot -Tsvg "$source" | sed "/^<svg /i <!-- made from $(basename "$source"), sha256 $sum -->" >"$picture.new"
mv "$picture.new" "$picture"
echo "made $picture from $source"
