#!/usr/bin/env bash
# Runs one test program with an X display: the one in DISPLAY when there is one,
# otherwise a private Xvfb server started for this test alone.
set -u
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
