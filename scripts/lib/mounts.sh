# Sourced by the scripts that make a Debian root: what is mounted inside a folder, and its
# unmounting.

# The mount points inside DIR, deepest first.
mounts_under() {
  awk -v under="$1/" 'index($2, under) == 1 { print $2 }' /proc/self/mounts | sort -r
}

# Unmounts everything inside DIR, deepest first: lazily where it is busy (a process still has a
# file open there), which the kernel finishes once nothing holds it.
unmount_under() {
  local point
  for point in $(mounts_under "$1"); do
    umount "$point" 2>/dev/null || umount -l "$point"
  done
}

# What is still mounted inside a new root before the root's own mounts are made, said and
# unmounted: mmdebstrap, finding its mounts busy beside other work on the machine, leaves them, and
# mounting the same file system there again would fail.
clear_left_mounts() {
  local left
  left=$(mounts_under "$1")
  [ -n "$left" ] || return 0
  echo "still mounted in $1, unmounted before its own mounts are made:" \
    "$(sed "s|^$1||" <<<"$left" | sort | xargs)"
  unmount_under "$1"
}
