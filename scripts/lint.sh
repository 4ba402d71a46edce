#!/usr/bin/env bash
# Static checks over the sources: the layout (clang-format), clang-tidy and cppcheck, none of
# which may find anything. Needs the compile commands of the ci build (scripts/test.sh makes it,
# and scripts/test.sh desktops adds the Wayland desktops' helper to it); those of the Windows and
# web builds (scripts/windows.sh, scripts/web.sh) where they have been made.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh lint
[ -f build/ci/compile_commands.json ] || cmake --preset ci >/dev/null

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
mapfile -t units < <(git ls-files '*.cpp')

echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# Each file is checked as the first build that compiles it sees it: the native build, then the
# Windows and web builds once scripts/windows.sh and scripts/web.sh have made them.
checked=()
tidy() {
  local build=$1
  shift
  [ -f "$build/compile_commands.json" ] || return 0
  mapfile -t mine < <(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' "$build/compile_commands.json" |
    sed "s|^$PWD/||" | sort -u | grep -Fx -f <(printf '%s\n' "${units[@]}") |
    grep -Fxv -f <(printf '%s\n' "${checked[@]}" "-") || true)
  checked+=("${mine[@]}")
  [ ${#mine[@]} -gt 0 ] || return 0
  echo "clang-tidy, as $build compiles them: ${#mine[@]} files"
  printf '%s\n' "${mine[@]}" | xargs -P "$(nproc)" -n 2 clang-tidy -p "$build" --quiet "$@" \
    2> >(grep -v "warnings generated" >&2)
}
# clang-tidy does not find a cross compiler's C++ headers on its own; the compiler names them.
cross_headers() {
  "$1" -E -x c++ - -v </dev/null 2>&1 | sed -n '/<\.\.\.> search starts/,/End of search/p' |
    sed -n 's|^ \(.*/c++.*\)|--extra-arg=-isystem\1|p'
}
tidy build/ci
if [ -f build/windows/compile_commands.json ]; then
  tidy build/windows $(cross_headers x86_64-w64-mingw32-g++-posix)
fi
# emcc hands clang the target, the system root and its definitions itself; it says which. It
# compiles without thread-safe statics (the page has one thread), where clang-tidy takes every
# global a header declares, an extern declaration too, for one initialised at run time.
if [ -f build/web/compile_commands.json ]; then
  tidy build/web $(NODE_PATH=/usr/share/nodejs em++ --cflags | sed 's/-mllvm [^ ]*//g' |
    tr ' ' '\n' | sed -n 's/^\(.\+\)$/--extra-arg=\1/p') --checks=-bugprone-dynamic-static-initializers
fi
unchecked=$(printf '%s\n' "${units[@]}" | grep -Fxv -f <(printf '%s\n' "${checked[@]}") || true)
[ -z "$unchecked" ] || echo "not checked by clang-tidy, as no build here compiles them yet:" $unchecked

echo "cppcheck"
# Members reached only through GoogleTest's parameters and std::variant look unused to it, and
# Google Benchmark's state looks unchanged, as it is changed by iterating over it. Newer releases
# say where they cut their analysis of branches short: a note, not a finding.
cppcheck --project=build/ci/compile_commands.json -i build --std=c++17 \
  --library=googletest --library=opengl --library=posix \
  --enable=warning,style,performance,portability --suppress=missingIncludeSystem \
  --suppress='unusedStructMember:tests/*' --suppress='constParameterCallback:bench/*' \
  --suppress=normalCheckLevelMaxBranches \
  --inline-suppr --error-exitcode=1 --quiet -j "$(nproc)"

echo "static checks: no findings"
