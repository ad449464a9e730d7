#!/usr/bin/env bash
# Sets up a fresh Debian machine for Brivan, builds everything and then either plays the demo
# content ("play"), runs every test ("test") or renews the README's pictures ("pictures").
#   bash tools/setup.sh play      install, build, build the demo base/ tree, start Brivan in it
#   bash tools/setup.sh test      install, build, run all tests (also under the sanitizers)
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
  xvfb xauth xdotool x11-utils unar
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

build() {  # build <folder> [cmake options...]
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

make_demo() {
  rm -rf build/demo
  build/brivan_content build/demo
}

install_packages
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

case "$mode" in
  play)
    make_demo
    cd build/demo
    exec ../Brivan
    ;;
  test)
    make_demo
    status=0
    # GL tests share one virtual screen (end-to-end tests start their own). A test that
    # fails is run once more: a busy machine can starve a window or audio test of time; its
    # first failure is still printed above the retry.
    (cd build && xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        ctest --output-on-failure -j "$(nproc)" -LE bench --repeat until-pass:2) || status=1
    # Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DBRIVAN_SANITIZE=ON
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j "$(nproc)" -LE "gl|e2e|bench") || status=1
    # Benchmarks print their figures; they never fail the run on speed.
    (cd build && xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        ctest -L bench -V) || true
    exit $status
    ;;
  pictures)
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
