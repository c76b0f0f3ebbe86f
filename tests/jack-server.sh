#!/usr/bin/env bash
# Starts or stops the JACK server on its dummy driver that the device tests
# play through. Usage: jack-server.sh start|stop NAME STATE_DIR
set -u
action=$1 name=$2 state=$3
pidfile="$state/jackd.pid"
export JACK_NO_START_SERVER=1

stop_server() {
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    rm -f "$pidfile"
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    return 0
}

case "$action" in
    start)
        mkdir -p "$state"
        stop_server
        command -v jackd >/dev/null || { echo "jackd is not installed"; exit 1; }
        nohup jackd -n "$name" --no-realtime -d dummy -r 44100 -p 512 -C 2 -P 2 \
            >"$state/jackd.log" 2>&1 </dev/null &
        echo $! >"$pidfile"
        if JACK_DEFAULT_SERVER="$name" timeout 15 jack_wait -w -s "$name" -t 10 >/dev/null 2>&1; then
            echo "JACK server $name is running (pid $(cat "$pidfile"))"
            exit 0
        fi
        echo "JACK server $name did not start:"
        cat "$state/jackd.log"
        stop_server
        exit 1
        ;;
    stop)
        stop_server
        echo "JACK server $name stopped"
        ;;
    *)
        echo "usage: $0 start|stop NAME STATE_DIR"
        exit 2
        ;;
esac
