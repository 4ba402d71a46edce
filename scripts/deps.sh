#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing the viewer needs, when missing.
# Usage: scripts/deps.sh run|test|lint ...
set -euo pipefail

declare -A wanted=(
  [run]="cmake g++ make freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri"
  [test]="libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev libxdamage-dev libpng-dev valgrind"
  [lint]="clang-format clang-tidy cppcheck"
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

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
