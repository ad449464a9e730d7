#!/usr/bin/env bash
# Every C and C++ file of the project is laid out as .clang-format says: clang-format --dry-run
# --Werror over the files git tracks (over the source folders where the tree is no git checkout).
#   format_check.sh <source folder>
# Exit status 0 when every file is laid out; 1 when a file is not, or clang-format 14 is missing.
set -uo pipefail
top="${1:?usage: format_check.sh <source folder>}"
cd "$top" || exit 2

# Each major version of clang-format lays out some code differently; the project's layout is
# that of clang-format 14, the one Debian 12 ships.
tool=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q 'version 14\.'; then
    tool="$candidate"
    break
  fi
done
if [ -z "$tool" ]; then
  echo "format_check: clang-format 14 is not installed: apt-get install clang-format (tools/setup.sh installs it)" >&2
  exit 1
fi

patterns=('*.h' '*.hh' '*.hpp' '*.hxx' '*.inl' '*.inc' '*.c' '*.cc' '*.cpp' '*.cxx')
listed=()
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  mapfile -d '' listed < <(git ls-files -z -- "${patterns[@]}")
else
  names=()
  for p in "${patterns[@]}"; do names+=(-o -name "$p"); done
  folders=()
  for d in platform engine game main configurator tools tests; do [ -d "$d" ] && folders+=("$d"); done
  [ "${#folders[@]}" -gt 0 ] && mapfile -d '' listed < <(find "${folders[@]}" -type f \( "${names[@]:1}" \) -print0 | sort -z)
fi
# A tracked file deleted in the work tree is not there to check.
files=()
for f in "${listed[@]}"; do [ -f "$f" ] && files+=("$f"); done
if [ "${#files[@]}" -eq 0 ]; then
  echo "format_check: no C or C++ files found under $top" >&2
  exit 1
fi

output=$("$tool" --dry-run --Werror "${files[@]}" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
  echo "format_check: ${#files[@]} files laid out as .clang-format says ($tool)"
  exit 0
fi
echo "$output"
echo
echo "format_check: these files differ from .clang-format; run $tool -i on them:"
echo "$output" | sed -n 's/^\([^ :][^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u | sed 's/^/  /'
exit 1
