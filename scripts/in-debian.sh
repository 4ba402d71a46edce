#!/usr/bin/env bash
# Runs a command of the project's in a fresh Debian root of another release, as on a new machine
# of that release: made with mmdebstrap from the Debian archive this machine's apt sources name
# (its mirror, keys and apt's proxy), trusting the certificates this machine trusts, with git and
# the certificates only. The project's files (and dist/, what was built here) are copied in, the
# command runs there as root (with IN_DEBIAN set to the release), and the root is removed at the
# end (kept with IN_DEBIAN_KEEP=1). With --bring-back DIR, what the command made or changed in the
# tree's folder DIR is copied back into this tree's DIR first.
# Usage: scripts/in-debian.sh [--bring-back DIR] 12|13|testing COMMAND [ARGS...]
#   for example: scripts/in-debian.sh 13 scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
back=""
if [ "${1:-}" = --bring-back ] && [ $# -ge 2 ]; then
  back=$2
  shift 2
fi
[ $# -ge 2 ] || { echo "usage: $0 [--bring-back DIR] 12|13|testing COMMAND [ARGS...]" >&2; exit 2; }
source scripts/lib/release.sh
release=${codenames[$1]:-}
[ -n "$release" ] ||
  { echo "$0: Debian $1 is not one this project is built on (${releases[*]})" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "$0: making a root and entering it takes root" >&2; exit 1; }
  exec sudo --preserve-env -- "$0" ${back:+--bring-back "$back"} "$@"
fi
number=$1
shift
scripts/deps.sh debian >/dev/null

source scripts/debian-archive.sh
here=$(. /etc/os-release && echo "$VERSION_CODENAME")
work=$(mktemp -d "${TMPDIR:-/tmp}/debian-$release-XXXXXX")
root=$work/root
sources=$work/debian.sources
for entry in $(debian_entries 'Debian|Debian-Security'); do
  debian_stanza "$entry" deb "$(debian_suites "$entry" | sed "s/\b$here\b/$release/g")"
done >"$sources"
[ -s "$sources" ] || { echo "$0: apt's sources name no Debian archive" >&2; exit 1; }

# What is mounted inside the root, deepest first.
mounted() {
  awk -v under="$root/" 'index($2, under) == 1 { print $2 }' /proc/self/mounts | sort -r
}
finish() {
  local status=$?
  for point in $(mounted); do
    umount "$point" 2>/dev/null || umount -l "$point"
  done
  if [ "${IN_DEBIAN_KEEP:-}" = 1 ]; then
    echo "the Debian $release root is kept at $root"
  elif [ -z "$(mounted)" ]; then
    rm -rf --one-file-system "$work"
  else
    echo "$0: $root is left, as something is still mounted in it" >&2
  fi
  exit $status
}
trap finish EXIT

echo "making a Debian $release root from $(sed -n 's/^URIs: //p' "$sources" | xargs)"
aptopts=()
while read -r option; do
  [ -z "$option" ] || aptopts+=(--aptopt="$option")
done < <(apt_proxy_options)
# An index past its date is refused by apt, which guards against an old index served again; a
# snapshot of the archive serves testing's so. Signatures are checked all the same.
for uri in $(sed -n 's/^URIs: //p' "$sources"); do
  for suite in $(sed -n 's/^Suites: //p' "$sources"); do
    if until=$(debian_expired "$uri" "$suite"); then
      echo "$uri serves $suite's index past its date ($until), as a snapshot does: apt in the" \
        "root is told not to check dates"
      aptopts+=(--aptopt='Acquire::Check-Valid-Until "false"')
      break 2
    fi
  done
done
mmdebstrap --quiet --variant=apt --include=ca-certificates,git "${aptopts[@]}" \
  "$release" "$root" "$sources"

# The keys the sources name, where the root has no such file; what this machine trusts.
for key in $(sed -n 's/^Signed-By: *\(\/.*\)$/\1/p' "$sources"); do
  [ -e "$root$key" ] || install -D -m 644 "$key" "$root$key"
done
mkdir -p "$root/usr/local/share/ca-certificates"
cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
# This machine's TMPDIR (where the root itself may be) is no folder inside the root.
inside=(/usr/bin/env -u TMPDIR HOME=/root IN_DEBIAN="$number"
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
trusted=$(chroot "$root" "${inside[@]}" update-ca-certificates 2>&1) ||
  { echo "$0: the root's update-ca-certificates failed: $trusted" >&2; exit 1; }
cp /etc/resolv.conf /etc/hosts "$root/etc/"

tree=/root/cube-frame-viewer
mkdir -p "$root$tree"
git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$root$tree"
cp -r .git "$root$tree/"
[ ! -d dist ] || cp -r dist "$root$tree/"

mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

# What DIR holds before the command, to bring back only what it made or changed.
listing() {
  [ ! -d "$root$tree/$back" ] || (cd "$root$tree/$back" && find . -type f -exec sha256sum {} + | sort)
}
[ -z "$back" ] || listing >"$work/before"

echo "in Debian $release ($(cat "$root/etc/debian_version")): $*"
status=0
chroot "$root" "${inside[@]}" bash -c 'cd "$0" && exec "$@"' "$tree" "$@" || status=$?
echo "in Debian $release: $* ended with status $status"
if [ "$status" -eq 0 ] && [ -n "$back" ]; then
  listing | comm -13 "$work/before" - | cut -c67- | while read -r file; do
    install -D -m "$(stat -c %a "$root$tree/$back/$file")" "$root$tree/$back/$file" "$back/$file"
    echo "brought back from the root: $back/${file#./}"
  done
fi
exit $status
