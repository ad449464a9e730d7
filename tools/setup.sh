#!/usr/bin/env bash
# Sets up a fresh Debian machine for Brivan, builds it and then either plays the demo content
# ("play"), runs every test ("test") or renews the README's pictures ("pictures").
#   bash tools/setup.sh play      install, build the programs, write the demo base/ tree into
#                                 build/demo (keeping what the player made there), start Brivan
#   bash tools/setup.sh test      install, build everything, run all tests (also under the
#                                 sanitizers)
#   bash tools/setup.sh pictures  install, build, take the demo's pictures with the end-to-end
#                                 test content_demo_tour and copy them into docs/
set -euo pipefail
mode="${1:-test}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  zlib1g-dev libminizip-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core
  libgtk-3-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev googletest
  xvfb xauth xdotool x11-utils unar clang-format
  zenity
)

install_packages() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup: installing packages needs root: run as root or install sudo" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure() {  # configure <folder> [cmake options...]
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

build() {  # build <folder> [cmake options...]: every target
  configure "$@"
  cmake --build "$1" -j "$(nproc)"
}

# The test run also builds everything with clang.
[ "$mode" = test ] && packages+=(clang-14)
install_packages
# The test runs build with warnings as errors; "play" and "pictures" do not, so a newer
# compiler's new warnings never stop someone from playing.
werror=OFF
[ "$mode" = test ] && werror=ON
release=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVAN_WERROR=$werror)

case "$mode" in
  play)
    # The programs a player starts, the content builder and the level checker, none of the tests.
    configure build "${release[@]}"
    cmake --build build -j "$(nproc)" --target Brivan configurator brivan_content brivan_level
    bash tools/demo_tree.sh build/brivan_content build/demo
    cd build/demo
    exec ../Brivan
    ;;
  test)
    build build "${release[@]}"
    status=0
    # Everything built once more with clang, warnings as errors, so that code one compiler
    # lets through and the other stops never lands (about a minute; the tests run on the GCC
    # builds only).
    if ! CC=clang-14 CXX=clang++-14 build build-clang -DBRIVAN_WERROR=ON; then
      echo "setup: the build with clang 14 failed" >&2
      status=1
    fi
    # Tests that fail are run once more; those that pass only then are flaky and are named
    # again at the very end of the run.
    export RERUN_LIST="$top/build/rerun-passed.txt"
    : > "$RERUN_LIST"
    # -noreset: the server would otherwise reset whenever its last client leaves, refusing a
    # test that connects at that moment.
    display=(xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset")
    # GL tests share one virtual screen (end-to-end tests start their own).
    "${display[@]}" bash tools/run_tests.sh build -LE bench || status=1
    # Every test again under AddressSanitizer and UndefinedBehaviorSanitizer (at -O1, which
    # keeps the stacks readable and the end-to-end programs fast enough); what D-Bus and
    # GTK's libraries keep until exit is suppressed, and only theirs. The GL driver is loaded
    # from the start and so never unloaded: unloading it at exit would orphan the memory its
    # own globals hold, with allocation stacks in a library no longer there to be named.
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
        -DBRIVAN_SANITIZE=ON -DBRIVAN_WERROR=ON
    driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
    LD_PRELOAD="$driver" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0 \
    LSAN_OPTIONS="suppressions=$top/tests/lsan_suppressions.txt:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 \
        "${display[@]}" bash tools/run_tests.sh build-asan -LE bench || status=1
    # Benchmarks print their figures; they never fail the run on speed.
    (cd build && "${display[@]}" ctest -L bench -V) || true
    if [ -s "$RERUN_LIST" ]; then
      echo "setup: FLAKY: these tests failed and then passed on their second run:"
      sed 's/^/  /' "$RERUN_LIST"
    fi
    exit $status
    ;;
  pictures)
    build build "${release[@]}"
    rm -rf build/pictures
    (cd build && ctest --output-on-failure -R '^content_demo_tour$')
    mkdir -p docs
    cp build/pictures/*.png docs/
    ;;
  *)
    echo "usage: bash tools/setup.sh play|test|pictures" >&2
    exit 2
    ;;
esac
