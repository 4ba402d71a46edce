#!/usr/bin/env bash
# Runs a command of the project's in a fresh Debian root of another release, as on a new machine
# of that release: made with mmdebstrap from the Debian archive this machine's apt sources name
# (its mirror, keys and apt's proxy), trusting the certificates this machine trusts, with git and
# the certificates only. The project's files (and dist/, what was built here) are copied in, the
# command runs there as root (with IN_DEBIAN set to the release), and the root is removed at the
# end (kept with IN_DEBIAN_KEEP=1). With --bring-back DIR, what the command made or changed in the
# tree's folder DIR is copied back into this tree's DIR first. With --wait-for FILE, the command
# waits until FILE is there (another command makes it meanwhile), which is copied in instead of
# dist/. The packages apt downloads in the root are taken from, and left in, IN_DEBIAN_CACHE where
# that names a folder: roots of one run download each package once.
# Usage: scripts/in-debian.sh [--bring-back DIR] [--wait-for FILE] 12|13|testing COMMAND [ARGS...]
#   for example: scripts/in-debian.sh 13 scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
options=("$@")
back=""
wait_for=""
while [ $# -ge 2 ]; do
  case $1 in
    --bring-back) back=$2 ;;
    --wait-for) wait_for=$2 ;;
    *) break ;;
  esac
  shift 2
done
[ $# -ge 2 ] ||
  { echo "usage: $0 [--bring-back DIR] [--wait-for FILE] 12|13|testing COMMAND [ARGS...]" >&2; exit 2; }
source scripts/lib/release.sh
source scripts/lib/mounts.sh
release=${codenames[$1]:-}
[ -n "$release" ] ||
  { echo "$0: Debian $1 is not one this project is built on (${releases[*]})" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "$0: making a root and entering it takes root" >&2; exit 1; }
  exec sudo --preserve-env -- "$0" "${options[@]}"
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

finish() {
  local status=$?
  [ -z "${IN_DEBIAN_CACHE:-}" ] || [ ! -d "$root/var/cache/apt/archives" ] ||
    cached_into "$root/var/cache/apt/archives" "$IN_DEBIAN_CACHE"
  unmount_under "$root"
  if [ "${IN_DEBIAN_KEEP:-}" = 1 ]; then
    echo "the Debian $release root is kept at $root"
  elif [ -z "$(mounts_under "$root")" ]; then
    rm -rf --one-file-system "$work"
  else
    echo "$0: $root is left, as something is still mounted in it" >&2
  fi
  exit $status
}
trap finish EXIT
# Ended by another (a CI leg that failed beside this one), it cleans up all the same.
trap 'exit 143' TERM

# The packages of FROM that TO lacks, linked where they can be: apt checks each against the
# archive's index before it takes it.
cached_into() {
  local deb
  mkdir -p "$2"
  for deb in "$1"/*.deb; do
    [ -e "$deb" ] && [ ! -e "$2/${deb##*/}" ] || continue
    ln "$deb" "$2/" 2>/dev/null || [ -e "$2/${deb##*/}" ] || cp "$deb" "$2/"
  done
}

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
# A root of the project's, thrown away at the end: dpkg need not make sure that every file has
# reached the disk, nor install manuals and documents (the licences stay).
SECONDS=0
mmdebstrap --quiet --variant=apt --include=ca-certificates,git "${aptopts[@]}" \
  --dpkgopt=force-unsafe-io --dpkgopt='path-exclude=/usr/share/man/*' \
  --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright' \
  "$release" "$root" "$sources"
[ -z "${IN_DEBIAN_CACHE:-}" ] || cached_into "$IN_DEBIAN_CACHE" "$root/var/cache/apt/archives"

# The keys the sources name, where the root has no such file; what this machine trusts.
for key in $(sed -n 's/^Signed-By: *\(\/.*\)$/\1/p' "$sources"); do
  [ -e "$root$key" ] || install -D -m 644 "$key" "$root$key"
done
mkdir -p "$root/usr/local/share/ca-certificates"
cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
# This machine's TMPDIR (where the root itself may be) is no folder inside the root.
inside=(/usr/bin/env -u TMPDIR -u IN_DEBIAN_CACHE HOME=/root IN_DEBIAN="$number"
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
trusted=$(chroot "$root" "${inside[@]}" update-ca-certificates 2>&1) ||
  { echo "$0: the root's update-ca-certificates failed: $trusted" >&2; exit 1; }
cp /etc/resolv.conf /etc/hosts "$root/etc/"

tree=/root/cube-frame-viewer
mkdir -p "$root$tree"
git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$root$tree"
cp -r .git "$root$tree/"
[ -n "$wait_for" ] || [ ! -d dist ] || cp -r dist "$root$tree/"
echo "step $number root: $SECONDS s"
if [ -n "$wait_for" ]; then
  SECONDS=0
  echo "waiting for $wait_for"
  until [ -f "$wait_for" ]; do
    [ "$SECONDS" -lt 3600 ] || { echo "$0: $wait_for did not come within an hour" >&2; exit 1; }
    sleep 2
  done
  install -D -m 644 "$wait_for" "$root$tree/$wait_for"
  echo "step $number waiting for $(basename "$wait_for"): $SECONDS s"
fi

clear_left_mounts "$root"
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
SECONDS=0
chroot "$root" "${inside[@]}" bash -c 'cd "$0" && exec "$@"' "$tree" "$@" || status=$?
echo "in Debian $release: $* ended with status $status"
echo "step $number $*: $SECONDS s"
if [ "$status" -eq 0 ] && [ -n "$back" ]; then
  listing | comm -13 "$work/before" - | cut -c67- | while read -r file; do
    install -D -m "$(stat -c %a "$root$tree/$back/$file")" "$root$tree/$back/$file" "$back/$file"
    echo "brought back from the root: $back/${file#./}"
  done
fi
exit $status
