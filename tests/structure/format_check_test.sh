#!/usr/bin/env bash
# The format check itself, on small trees: a file off the layout fails it and is named, in a git
# checkout (where only tracked files count) and in a tree that is none.
#   format_check_test.sh <source folder>
set -uo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/format_check.sh"
src="${1:?usage: format_check_test.sh <source folder>}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
laid_out=$'int f() { return 1; }\n'
off_layout=$'int  f( ) {return 1;}\n'
passed=0
failed=0

# case <what> <git|plain> <expected status> <named file or -> <path=text>...; "+path" is not tracked.
case_() {
  local what="$1" kind="$2" want="$3" named="$4"
  shift 4
  local tree="$work/tree"
  rm -rf "$tree" && mkdir -p "$tree" && cp "$src/.clang-format" "$tree/"
  [ "$kind" = git ] && git -C "$tree" init -q
  local entry path
  for entry in "$@"; do
    path="${entry%%=*}"
    mkdir -p "$(dirname "$tree/${path#+}")"
    printf '%s' "${entry#*=}" > "$tree/${path#+}"
    [ "$kind" = git ] && [ "${path:0:1}" != + ] && git -C "$tree" add "$path"
  done
  local output status
  output=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || { [ "$named" != - ] && ! grep -qx "  $named" <<<"$output"; }; then
    echo "FAIL: $what: status $status (wanted $want)$([ "$named" != - ] && echo ", naming $named"):"
    sed 's/^/    /' <<<"$output"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

case_ "a plain tree laid out" plain 0 - "engine/a.cpp=$laid_out" "game/b.h=$laid_out"
case_ "a plain tree with a file off the layout" plain 1 engine/math/bad.h \
  "engine/a.cpp=$laid_out" "engine/math/bad.h=$off_layout"
case_ "a git checkout with a tracked file off the layout" git 1 tools/bad.cpp \
  "engine/a.cpp=$laid_out" "tools/bad.cpp=$off_layout"
case_ "a git checkout whose only file off the layout is not tracked" git 0 - \
  "engine/a.cpp=$laid_out" "+engine/scratch.cpp=$off_layout"
case_ "a tree with no C or C++ file" plain 1 - "docs/readme.txt=text"

echo "format_check_test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
