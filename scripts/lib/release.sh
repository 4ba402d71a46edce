# Sourced by the scripts: the Debian releases the project is built on, by the names a user gives
# them (12, 13 and testing, the next release), and which of them this machine runs.

releases=(12 13 testing)
declare -A codenames=([12]=bookworm [13]=trixie [testing]=forky)

# This machine's release: 12 or 13 as os-release numbers it, "testing" where it names its codename
# only (testing and unstable carry no VERSION_ID), whatever else the system's VERSION_ID is, or
# "unknown". Read from /etc/os-release, or from the file OS_RELEASE names (a case names another
# release's).
this_release() {
  local file=${OS_RELEASE:-/etc/os-release} version codename name
  [ -r "$file" ] || { echo unknown; return; }
  version=$(. "$file" && echo "${VERSION_ID:-}")
  codename=$(. "$file" && echo "${VERSION_CODENAME:-}")
  if [ -n "$version" ]; then
    echo "${version%%.*}"
    return
  fi
  for name in "${releases[@]}"; do
    [ "${codenames[$name]}" != "$codename" ] || { echo "$name"; return; }
  done
  echo "${codename:-unknown}"
}

# Whether release $1 is $2 or later: testing comes after every numbered release.
release_from() {
  [ "$1" = testing ] && return 0
  [ "$2" = testing ] && return 1
  [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -ge "$2" ]
}
