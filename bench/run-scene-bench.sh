#!/usr/bin/env bash
# The analysis measured on drum recordings with known bleed, run by hand (never
# by the tests): renders a scene from each known kit of Debian's
# hydrogen-drumkits package (installed here when missing), analyses it, exports
# it at focus 0, 2.5 and 5 (fine 0) and scores the close microphones; then
# times the analysis of 8 tracks of 3 minutes at 44100 Hz.
#
# Usage: bench/run-scene-bench.sh [seconds per scene] [work folder]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/tarvolin-scenes.XXXXXX")}
kits=/usr/share/hydrogen/data/drumkits

if ! dpkg-query -W -f='${Status}' hydrogen-drumkits 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing hydrogen-drumkits (about 220 MB)"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends hydrogen-drumkits
fi

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLIN_BUILD_TESTS=OFF > /dev/null
cmake --build build/release --target tarvolin_bench tarvolin_analysis_data
bench=build/release/bench/tarvolin-bench

for kit in ColomboAcousticDrumkit ForzeeStereo VariBreaks Millo_MultiLayered2; do
    "$bench" scene "$work/$kit" --kit "$kits/$kit" --seconds "$seconds"

    for focus in 0 2.5 5; do
        echo "== $kit, focus $focus, fine 0"
        "$bench" process "$work/$kit/mics" "$work/$kit/out-$focus" --focus "$focus" --fine 0 \
            | grep -E "^(import|analysis|peak|export)"
        "$bench" score "$work/$kit" "$work/$kit/out-$focus"
    done
done

echo "== 8 tracks x 3 minutes at 44100 Hz (6 close microphones, 2 overheads)"
"$bench" scene "$work/three-minutes" --kit "$kits/ColomboAcousticDrumkit" --seconds 180
"$bench" process "$work/three-minutes/mics" "$work/three-minutes/out" --focus 5 | grep -E "^(import|analysis|peak|export)"

echo "Scenes and outputs are in $work"
