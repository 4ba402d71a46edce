#!/usr/bin/env bash
# Fetches a source package of Debian 12 (bookworm) into a folder, unpacked: from the Debian archive
# that this machine's apt sources name (a mirror, say), with that entry's signing keys, through a
# source list of the script's own. The machine's apt configuration, its proxies too, is used but
# not changed. apt checks what it fetches against the archive's signed index.
# Usage: scripts/debian-source.sh PACKAGE=VERSION DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PACKAGE=VERSION DIR" >&2; exit 2; }
package=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
mkdir -p "$dir/apt/lists/partial" "$dir/apt/parts" "$dir/apt/cache/archives/partial"

entry=$(apt-get indextargets --format '$(SOURCESENTRY)' "Origin: Debian" "Label: Debian" \
  "Identifier: Packages" | head -n 1)
if [ -z "$entry" ]; then
  echo "apt's sources name no Debian archive to fetch $package from (or apt-get update has not" \
    "read them yet)" >&2
  exit 1
fi
file=${entry%:*}
n=${entry##*:}
if [[ $file == *.sources ]]; then
  # The n-th stanza (comment-only paragraphs are none), as a source stanza for bookworm's main,
  # with its other fields, Signed-By among them, as they are.
  awk -v n="$n" 'BEGIN { RS = ""; FS = "\n" }
    { for (i = 1; i <= NF; i++) if ($i !~ /^#/) { stanza++; break } }
    stanza == n {
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^(Types|Suites|Components):/) { skip = 1; continue }
        if (skip && $i ~ /^[ \t]/) continue
        skip = 0
        print $i
      }
      print "Types: deb-src\nSuites: bookworm\nComponents: main"
      exit
    }' "$file" >"$dir/apt/parts/debian.sources"
else
  # The n-th line, "deb [options] URI suite components...", as a source line for bookworm's main.
  sed -n "${n}p" "$file" | awk '{
    line = "deb-src"; i = 2
    if ($2 ~ /^\[/) { while ($i !~ /\]$/) line = line " " $(i++); line = line " " $(i++) }
    print line " " $i " bookworm main" }' >"$dir/apt/parts/debian.list"
fi
echo "$package from $(awk '/^URIs:/ { print $2 } /^deb-src/ { print $0 }' "$dir"/apt/parts/*)"

apt=(apt-get -qq -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/apt/parts"
  -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache="$dir/apt/cache")
# As root apt would drop to its _apt user, who may not write here; it would warn and go on.
[ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)
"${apt[@]}" update
(cd "$dir" && "${apt[@]}" source "$package")
