#!/usr/bin/env bash
# Makes the docs' pictures from their sources beside them, with Graphviz's dot: each
# docs/how-it-works*.svg from its docs/how-it-works*.dot, one for each language. A picture names
# the source it was made from by its SHA-256, which a test checks with what dot makes of the
# source now.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh docs
for source in docs/how-it-works.dot docs/how-it-works.fr.dot; do
  picture=${source%.dot}.svg
  sum=$(sha256sum "$source" | cut -d' ' -f1)
  dot -Tsvg "$source" | sed "/^<svg /i <!-- made from $(basename "$source"), sha256 $sum -->" >"$picture.new"
  mv "$picture.new" "$picture"
  echo "made $picture from $source"
done
