#!/usr/bin/env bash
# Runs one test program with an X display.
#   run_with_display.sh [--private] program [args...]
# GL tests use the DISPLAY they are given, or a server of their own when there is none.
# End-to-end tests (--private) always get a server of their own: they change display
# modes, focus and the pointer, which would disturb the tests running beside them.
set -u
private=0
if [ "${1:-}" = "--private" ]; then
  private=1
  shift
fi
if [ "$private" -eq 0 ] && [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The server picks a free display number itself and writes it to fd 3 (-displayfd): no race
# with other servers starting at the same moment.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n 1 "$work/display" 2>/dev/null)
if [ -z "$number" ]; then
  echo "run_with_display: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
