#!/usr/bin/env bash
# Static checks over the sources: the layout (clang-format), clang-tidy and cppcheck, none of
# which may find anything. Needs the compile commands of the ci build (scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh lint
[ -f build/ci/compile_commands.json ] || cmake --preset ci >/dev/null

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
mapfile -t units < <(git ls-files '*.cpp')

echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

echo "clang-tidy: ${#units[@]} files"
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 2 clang-tidy -p build/ci --quiet \
  2> >(grep -v "warnings generated" >&2)

echo "cppcheck"
# Members reached only through GoogleTest's parameters and std::variant look unused to it, and
# Google Benchmark's state looks unchanged, as it is changed by iterating over it.
cppcheck --project=build/ci/compile_commands.json -i build --std=c++17 \
  --library=googletest --library=opengl --library=posix \
  --enable=warning,style,performance,portability --suppress=missingIncludeSystem \
  --suppress='unusedStructMember:tests/*' --suppress='constParameterCallback:bench/*' \
  --inline-suppr --error-exitcode=1 --quiet -j "$(nproc)"

echo "static checks: no findings"
