#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing the viewer needs, when missing:
# itself as root, through sudo otherwise. Where neither can, it names the packages and the command
# to run as root, and fails. Where there is no dpkg or apt, it installs nothing, says what the
# build needs, and lets it go on: CMake names whatever is missing. A package that this release's
# archive does not carry fails it with status 3, naming the package.
# Usage: scripts/deps.sh run|test|lint|clang|windows|wine|arm64|package|web|debian|wayland|docs|screen-reader ...
set -euo pipefail
source "$(dirname "$0")/lib/release.sh"

declare -A wanted=(
  [run]="cmake g++ make freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri"
  [test]="libgtest-dev libbenchmark-dev xvfb openbox libx11-dev libxtst-dev libxdamage-dev libpng-dev valgrind graphviz mount"
  [lint]="clang-format clang-tidy cppcheck"
  [clang]="clang"
  [windows]="g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev zip"
  [wine]="wine wine64"
  [arm64]="crossbuild-essential-arm64 freeglut3-dev:arm64 libglu1-mesa-dev:arm64"
  [package]="dpkg-dev lintian devscripts"
  [web]="emscripten python3-markdown chromium firefox-esr webkit2gtk-driver locales apitrace"
  [debian]="mmdebstrap mount"
  [docs]="graphviz"
  [screen-reader]="orca speech-dispatcher at-spi2-core dbus-daemon libglib2.0-bin xdotool openbox xvfb locales"
  [wayland]="sway xwayland grim jq pkgconf libwayland-dev libwayland-bin libxkbcommon-dev mutter kwin-wayland kwin-style-breeze plasma-wayland-protocols dbus-daemon python3-dbus"
)
# The same needs in words, for a system whose packages have other names.
declare -A needed=(
  [run]="a C++17 compiler, CMake 3.20 or later, freeglut or another GLUT, GLU and OpenGL"
  [test]="GoogleTest, Google Benchmark, Xvfb, openbox, Xlib with XTest and XDamage, libpng, valgrind, Graphviz and mount"
  [lint]="clang-format, clang-tidy and cppcheck"
  [clang]="Clang"
  [windows]="mingw-w64, zip and apt's source packages"
  [wine]="Wine"
  [arm64]="a cross compiler for arm64 and the arm64 freeglut, GLU and OpenGL (arm64 added to dpkg)"
  [package]="dpkg-dev, lintian and devscripts' hardening-check"
  [web]="emscripten, Python-Markdown, Chromium, Firefox, WebKitGTK's WebDriver, the glibc locale sources (WebKit takes its reader's language from the locale), apitrace and npm"
  [debian]="mmdebstrap (Debian's own tool: only on Debian) and mount"
  [docs]="Graphviz"
  [screen-reader]="Orca, speech-dispatcher, the AT-SPI bus, D-Bus's daemon, gdbus, xdotool, openbox, Xvfb and the glibc locale sources"
  [wayland]="sway with XWayland, grim, jq, pkg-config, the Wayland client library and scanner, xkbcommon, the virtual pointer and keyboard protocols' XML files; mutter; KWin with the Breeze decoration and the fake input protocol's XML file; dbus-run-session and Python's D-Bus module"
)

# The packages a release names otherwise than Debian 12 does: [RELEASE:NAME]=its name there.
declare -A renamed=(
  [13:webkit2gtk-driver]=webkitgtk-webdriver
  [testing:webkit2gtk-driver]=webkitgtk-webdriver
)
release=$(this_release)

groups=(run)
for need in "$@"; do
  [ -n "${wanted[$need]:-}" ] || { echo "deps.sh: unknown group $need" >&2; exit 2; }
  [ "$need" = run ] || groups+=("$need")
done

# Debian 12 carries no description of the virtual pointer and keyboard protocols that the Wayland
# cases' devices are made from: said before anything is installed, with where the cases run.
if [[ " ${groups[*]} " == *" wayland "* && $release =~ ^[0-9]+$ ]] && ! release_from "$release" 13; then
  echo "deps.sh: the Wayland cases need Debian 13 or later, and this is Debian $release: run" \
    "scripts/test.sh desktops, which runs them in a fresh Debian 13 root" >&2
  exit 3
fi

# The descriptions of the virtual pointer and keyboard protocols that the Wayland cases' devices
# are made from, which Debian has in its Rust crates of them: unpacked from those two packages into
# build/protocols, where the tests look for them, rather than installed, which would bring some
# 400 packages of Rust sources along. apt checks what it downloads against the archive's index.
protocols() {
  [[ " ${groups[*]} " == *" wayland "* ]] || return 0
  local dir package fetched
  dir=$(cd "$(dirname "$0")/.." && pwd)/build/protocols
  mkdir -p "$dir"
  for package in librust-wayland-protocols-wlr-dev librust-wayland-protocols-misc-dev; do
    [ ! -f "$dir/$package.unpacked" ] || continue
    fetched=$(mktemp -d)
    (cd "$fetched" && apt-get -q -o APT::Sandbox::User=root download "$package" >/dev/null &&
      dpkg-deb -x "$package"_*.deb "$dir") || { rm -rf "$fetched"; return 1; }
    rm -rf "$fetched"
    touch "$dir/$package.unpacked"
    echo "unpacked the protocol descriptions of $package into $dir"
  done
}

# The web suite's driver, from the npm registry as its lock file pins it, without the browser its
# installer would otherwise download: the tests use Debian's Chromium, Firefox and WebKitGTK.
web_driver() {
  [[ " ${groups[*]} " == *" web "* ]] || return 0
  local dir
  dir=$(cd "$(dirname "$0")/../tests/web" && pwd)
  [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ] && return 0
  echo "installing the web suite's driver from npm into $dir/node_modules"
  (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
}

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  words="${needed[run]}"
  for group in "${groups[@]:1}"; do
    words+="; for $group also ${needed[$group]}"
  done
  echo "deps.sh knows only Debian's packages and installs nothing here; the build needs $words" \
    "(see docs/other-systems.md)." >&2
  web_driver
  exit 0
fi

packages=()
for group in "${groups[@]}"; do
  for p in ${wanted[$group]}; do
    packages+=("${renamed[$release:$p]:-$p}")
  done
done
# npm comes with some Node.js builds (NodeSource's among them) and is a package of its own in
# Debian's, which would conflict with those.
[[ " ${groups[*]} " != *" web "* ]] || command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  protocols
  web_driver
  exit 0
fi

cannot_install() {
  {
    echo "These Debian packages are missing and cannot be installed from here: ${missing[*]}"
    echo "Run this as root, then try again:"
    echo "  apt-get install ${missing[*]}"
  } >&2
  exit 1
}

# What apt, its lists brought up to date, has no candidate for: not in this release's archive (a
# package may leave testing for a while), which no installing mends.
carried_or_stop() {
  local p lacking=()
  for p in "${missing[@]}"; do
    [[ $(apt-cache policy "$p" 2>/dev/null) =~ Candidate:\ [^\(] ]] || lacking+=("$p")
  done
  [ ${#lacking[@]} -eq 0 ] && return
  echo "Debian $release's archive carries no ${lacking[*]}" >&2
  exit 3
}

install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  carried_or_stop
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${install[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq || cannot_install
  carried_or_stop
  echo "installing with sudo: ${missing[*]}"
  sudo DEBIAN_FRONTEND=noninteractive "${install[@]}" || cannot_install
else
  cannot_install
fi
protocols
web_driver
