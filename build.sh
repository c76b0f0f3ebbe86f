#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program (run) or
# runs every test (test). Usage: ./build.sh run [files...] | ./build.sh test
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkgconf ccache juce-modules-source libjack-jackd2-dev
          libgtest-dev libfftw3-dev libopenblas-dev libflac-dev libvorbis-dev libogg-dev libx11-dev
          jackd2 xvfb xauth x11-utils fonts-dejavu-core)

install_missing_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

jobs=$(nproc)
export CCACHE_SLOPPINESS=time_macros
# Paths inside the checkout hash relative, so clones and worktrees share the cache.
export CCACHE_BASEDIR="$PWD"

case "${1:-}" in
    run)
        shift
        install_missing_packages
        cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLIN_BUILD_TESTS=OFF
        cmake --build build/release --target Tarvolin -j "$jobs"
        exec build/release/tarvolin "$@"
        ;;
    test)
        install_missing_packages
        cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOLIN_SANITIZE=ON
        cmake --build build/test -j "$jobs"
        # Any sanitizer report ends the test that caused it.
        export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
        export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
            ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 900
        ;;
    *)
        echo "usage: $0 run [files...] | $0 test" >&2
        exit 2
        ;;
esac
