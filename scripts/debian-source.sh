#!/usr/bin/env bash
# Fetches a source package of Debian 12 (bookworm) into a folder, unpacked: from the Debian archive
# that this machine's apt sources name (a mirror, say), with that entry's signing keys, through a
# source list of the script's own. The machine's apt configuration, its proxies too, is used but
# not changed. apt checks what it fetches against the archive's signed index. With --upstream,
# only the package's description (.dsc) and the upstream tarball it names, checked against it,
# are fetched, and the tarball is unpacked as it is.
# Usage: scripts/debian-source.sh [--upstream] PACKAGE=VERSION DIR
set -euo pipefail
upstream=false
[ "${1:-}" != --upstream ] || { upstream=true; shift; }
[ $# -eq 2 ] || { echo "usage: $0 [--upstream] PACKAGE=VERSION DIR" >&2; exit 2; }
package=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
mkdir -p "$dir/apt/lists/partial" "$dir/apt/parts" "$dir/apt/cache/archives/partial"

source "$(dirname "$0")/debian-archive.sh"
entry=$(debian_entries Debian | head -n 1)
if [ -z "$entry" ]; then
  echo "apt's sources name no Debian archive to fetch $package from (or apt-get update has not" \
    "read them yet)" >&2
  exit 1
fi
debian_stanza "$entry" deb-src bookworm >"$dir/apt/parts/debian.sources"
echo "$package from $(awk '/^URIs:/ { print $2 } /^deb-src/ { print $0 }' "$dir"/apt/parts/*)"

apt=(apt-get -qq -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/apt/parts"
  -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache="$dir/apt/cache")
# As root apt would drop to its _apt user, who may not write here; it would warn and go on.
[ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)
"${apt[@]}" update
if ! $upstream; then
  (cd "$dir" && "${apt[@]}" source "$package")
  exit 0
fi

# Each file with its hash from the signed index, fetched by apt's own means and checked by it.
mapfile -t files < <((cd "$dir" && "${apt[@]}" source --print-uris "$package") |
  awk -F"'" '/^\x27/ { split($3, f, " "); print $2 " " f[1] " " f[3] }' | grep -E '\.dsc |\.orig\.tar\.')
[ ${#files[@]} -eq 2 ] || { echo "no description and upstream tarball listed for $package" >&2; exit 1; }
helper=(/usr/lib/apt/apt-helper -o Dir::Etc::SourceList=/dev/null)
[ "$(id -u)" -ne 0 ] || helper+=(-o APT::Sandbox::User=root)
for file in "${files[@]}"; do
  read -r uri name hash <<<"$file"
  "${helper[@]}" download-file "$uri" "$dir/$name" "$hash" >/dev/null
done
dsc=$(ls "$dir"/*.dsc)
tarball=$(ls "$dir"/*.orig.tar.*)
sum=$(sha256sum "$tarball" | cut -d' ' -f1)
grep -qE "^ $sum [0-9]+ $(basename "$tarball")\$" "$dsc" ||
  { echo "$(basename "$tarball") is not the tarball that $(basename "$dsc") names" >&2; exit 1; }
tar -xf "$tarball" -C "$dir"
echo "$(basename "$tarball"): as $(basename "$dsc") names it, unpacked"
