#!/usr/bin/env bash
# The program's start and idle cost, measured by hand (never by the tests) on
# the Release build under Xvfb, playing through a JACK dummy server:
#   - time from start to the main window shown (median of 5 starts);
#   - resident memory when idle, with no group and with one group of 8 tracks
#     of 3 minutes (44100 Hz, 24 bit) named on the command line;
#   - CPU use while idle (the 33 ms timer and the meter), over 10 seconds.
#
# Usage: bench/run-shell-bench.sh [work folder]
# Run it inside xvfb-run (or with DISPLAY set):
#   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bench/run-shell-bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/tarvolin-shell.XXXXXX")}
mkdir -p "$work"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLIN_BUILD_TESTS=OFF > /dev/null
cmake --build build/release --target Tarvolin tarvolin_images tarvolin_analysis_data > /dev/null
program=$root/build/release/tarvolin

# A JACK server of this run's own, stopped by its process id.
server="tarvolin-shell-bench-$$"
"$root/tests/jack-server.sh" start "$server" "$work/jack" > /dev/null
trap '"$root/tests/jack-server.sh" stop "$server" "$work/jack"' EXIT
export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1

# HOME of the run: an earlier start is recorded, so no settings dialog opens.
home=$work/home
mkdir -p "$home/.config/Tarvolin"
cat > "$home/.config/Tarvolin/tarvolin.config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="FirstTime" val="TRUE"/>
</PROPERTIES>
EOF

# Eight takes of three minutes.
takes=$work/takes
mkdir -p "$takes"
python3 - "$takes" <<'EOF'
import math, struct, sys, wave, random
folder = sys.argv[1]
rate, seconds = 44100, 180
names = ["kick", "snare", "hihat", "tom1", "tom2", "floortom", "ohl", "ohr"]
for k, name in enumerate(names):
    path = f"{folder}/{name}.wav"
    with wave.open(path, "wb") as w:
        w.setnchannels(1); w.setsampwidth(3); w.setframerate(rate)
        rng = random.Random(k)
        block = bytearray()
        for i in range(rate):
            v = int(0.3 * 8388607 * math.sin(2 * math.pi * (60 + 40 * k) * i / rate) * math.exp(-(i % 22050) / 4000.0))
            v += rng.randint(-2000, 2000)
            block += struct.pack("<i", v)[:3]
        for _ in range(seconds):
            w.writeframes(block)
EOF

window_shown() {
    xwininfo -root -tree 2>/dev/null | grep -q '"tarvolin"'
}

now_ms() { date +%s%3N; }

rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Starts the program, waits for its window, and leaves its pid in $pid and
# the time to the window in $shown_ms (not a subshell: $pid must survive).
start_program() {
    local t0
    t0=$(now_ms)
    HOME=$home "$program" "$@" > "$work/program.log" 2>&1 &
    pid=$!
    until window_shown; do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended early"; cat "$work/program.log"; exit 1; }
        sleep 0.01
    done
    shown_ms=$(( $(now_ms) - t0 ))
}

stop_program() {
    kill -TERM "$pid"
    wait "$pid" || true
}

# Waits until the program has used no CPU for two seconds (an import done).
wait_until_idle() {
    local before after
    before=$(cpu_ticks "$pid")
    while sleep 2; after=$(cpu_ticks "$pid"); [ $(( after - before )) -gt 10 ]; do
        before=$after
    done
}

idle_cpu_percent() {
    local ticks0 ticks1 hz
    hz=$(getconf CLK_TCK)
    ticks0=$(cpu_ticks "$pid")
    sleep 10
    ticks1=$(cpu_ticks "$pid")
    awk -v t=$(( ticks1 - ticks0 )) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }'
}

times=()
for run in 1 2 3 4 5; do
    start_program
    times+=("$shown_ms")
    sleep 1
    stop_program
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "start to window shown: median ${median} ms of 5 (${times[*]})"

start_program
wait_until_idle
echo "idle, no group: resident $(( $(rss_kb "$pid") / 1024 )) MiB, CPU $(idle_cpu_percent) % of one core"
stop_program

start_program "$takes"/*.wav
wait_until_idle
echo "idle, one group of 8 tracks x 3 min: resident $(( $(rss_kb "$pid") / 1024 )) MiB, CPU $(idle_cpu_percent) % of one core"
# The group is unsaved: the quit asks, so it ends by its process id.
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
