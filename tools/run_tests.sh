#!/usr/bin/env bash
# Runs the tests of one build folder with ctest; a test that fails is run once more (a busy
# machine can starve a window or audio test of time), but a test that passes only on that
# second run is a flaky test, not a passing one: it is named at the end, so that it is seen.
#   run_tests.sh <build folder> [ctest options...]
# Exit status 0 when every test passed on its first or second run. With RERUN_LIST set to a
# file, the names of the tests that passed only on their second run are also added to it.
set -uo pipefail
dir="$1"
shift
failed_log="Testing/Temporary/LastTestsFailed.log"
cd "$dir" || exit 2

rm -f "$failed_log"
ctest --output-on-failure -j "$(nproc)" "$@" && exit 0
if [ ! -s "$failed_log" ]; then
  echo "run_tests: ctest failed before any test failed" >&2
  exit 1
fi
first=$(sed 's/^[0-9]*://' "$failed_log" | sort)
echo "run_tests: running the failed tests once more:" $first
ctest --output-on-failure --rerun-failed
rerun_status=$?
again=""
[ "$rerun_status" -ne 0 ] && [ -s "$failed_log" ] && again=$(sed 's/^[0-9]*://' "$failed_log" | sort)
passed_on_rerun=$(comm -23 <(echo "$first") <(echo "$again") | sed '/^$/d')

echo
if [ -n "$passed_on_rerun" ]; then
  echo "run_tests: FLAKY: these tests failed and then passed on their second run:"
  echo "$passed_on_rerun" | sed 's/^/  /'
  if [ -n "${RERUN_LIST:-}" ]; then echo "$passed_on_rerun" | sed "s|^|$dir: |" >> "$RERUN_LIST"; fi
fi
if [ -n "$again" ]; then
  echo "run_tests: these tests failed twice:"
  echo "$again" | sed 's/^/  /'
  exit 1
fi
[ "$rerun_status" -eq 0 ] || exit 1
exit 0
