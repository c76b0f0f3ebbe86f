#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program (run) or
# runs every test (test). Usage: ./build.sh run [files...] | ./build.sh test
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkgconf ccache juce-modules-source libjack-jackd2-dev
          libgtest-dev libfftw3-dev libopenblas-dev libflac-dev libvorbis-dev libogg-dev libx11-dev
          jackd2 xvfb xauth x11-utils fonts-dejavu-core strace clang libclang-rt-14-dev
          weasyprint poppler-utils xdg-utils xdotool x11-apps x11-xserver-utils openbox zenity util-linux)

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

# The tests that run more than one thread (tests/ThreadedTests.cmake), in a
# ThreadSanitizer build of their programs alone; any report fails the test.
run_threaded_tests_under_tsan() {
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOLIN_TSAN=ON
    cmake --build build/tsan --target tarvolin_threaded_tests -j "$jobs"
    # OpenBLAS's own threads are not instrumented: one thread is enough here.
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
    OPENBLAS_NUM_THREADS=1 \
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
            ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 900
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
        # The loaders' fuzz targets, built by clang with libFuzzer, run once
        # over their seeds and every input that ever made them fail.
        if command -v clang++ >/dev/null; then
            CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOLIN_FUZZ=ON
            cmake --build build/fuzz -j "$jobs"
            ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
        fi
        run_threaded_tests_under_tsan
        ;;
    *)
        echo "usage: $0 run [files...] | $0 test" >&2
        exit 2
        ;;
esac
