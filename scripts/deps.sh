#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing the viewer needs, when missing:
# itself as root, through sudo otherwise. Where neither can, it names the packages and the command
# to run as root, and fails.
# Usage: scripts/deps.sh run|test|lint|windows|package ...
set -euo pipefail

declare -A wanted=(
  [run]="cmake g++ make freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri"
  [test]="libgtest-dev libbenchmark-dev xvfb openbox libx11-dev libxtst-dev libxdamage-dev libpng-dev valgrind"
  [lint]="clang-format clang-tidy cppcheck"
  [windows]="g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev wine wine64 zip"
  [package]="dpkg-dev lintian"
)

packages=()
for need in "$@"; do
  for group in run $need; do
    packages+=(${wanted[$group]:?"unknown group $group"})
  done
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

cannot_install() {
  {
    echo "These Debian packages are missing and cannot be installed from here: ${missing[*]}"
    echo "Run this as root, then try again:"
    echo "  apt-get install ${missing[*]}"
  } >&2
  exit 1
}

install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${install[@]}"
elif command -v sudo >/dev/null 2>&1; then
  echo "installing with sudo: ${missing[*]}"
  { sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"; } || cannot_install
else
  cannot_install
fi
