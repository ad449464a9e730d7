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
number=""
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  [ -n "$number" ] && rm -f "/tmp/.X$number-lock"
  rm -rf "$work"
}
trap cleanup EXIT

# A display number is taken with the X servers' own lock file, created only where none
# exists (noclobber), before the server starts and until it has ended: no other server, test
# or xvfb-run takes a locked number. Numbers from 200 up are above those that xvfb-run -a
# (99 up) and servers choosing their own number (0 up) are likely to use. A number with a
# socket but no lock belongs to a server that did not lock it and is skipped too.
lock_display() {  # lock_display <number>: true when the number is now ours
  [ -e "/tmp/.X11-unix/X$1" ] && return 1
  (set -C; printf '%10d\n' "$$" > "/tmp/.X$1-lock") 2>/dev/null
}

# Starts Xvfb on a locked number; true once it accepts connections (it writes its number to
# fd 3 then), false when it ends first. -noreset: by default the server resets whenever its
# last client leaves, and refuses a client that connects meanwhile.
start_server() {  # start_server <number>
  : > "$work/display"
  Xvfb ":$1" -nolock -noreset -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 1 600); do
    [ -s "$work/display" ] && grep -q . "$work/display" && return 0
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
  return 1
}

failures=0
for candidate in $(seq 200 999); do
  lock_display "$candidate" || continue
  if start_server "$candidate"; then
    number=$candidate
    break
  fi
  rm -f "/tmp/.X$candidate-lock"
  failures=$((failures + 1))
  [ "$failures" -ge 10 ] && break
done
if [ -z "$number" ]; then
  echo "run_with_display: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
"$@"
status=$?
exit "$status"
