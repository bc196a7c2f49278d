# pulse.sh -- a private PulseAudio server with one null sink at 44 000 Hz, for
# runs that must play through a real audio path and record what it played.
# Sourced.

# start_pulse_sink DIR NAME: starts a server whose runtime files live under
# DIR, with a null sink NAME (44 000 Hz, 16-bit stereo) as its default, and
# keeps one stream of silence playing into it: a new stream on an idle null
# sink can stall for up to 2 s. Exports XDG_RUNTIME_DIR and PULSE_RUNTIME_PATH
# and sets PULSE_SILENCE_PID; the server's messages go to DIR/pulse.log.
# Fails when the server does not start or does not answer.
start_pulse_sink() {
    local dir="$1" sink="$2" _
    export XDG_RUNTIME_DIR="$dir/runtime"
    export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    PULSE_SILENCE_PID=""
    # The flags keep the server private to this run; as root it only warns.
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 --system=false \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=$sink rate=44000 format=s16le channels=2" 2>"$dir/pulse.log" || return 1
    for _ in $(seq 1 50); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    pactl set-default-sink "$sink" || return 1
    pacat --playback -d "$sink" --rate=44000 --channels=2 --format=s16le </dev/zero &
    PULSE_SILENCE_PID=$!
}

# stop_pulse: ends the silence stream and the server that start_pulse_sink
# started (the one of the exported runtime folder).
stop_pulse() {
    [ -n "${PULSE_SILENCE_PID:-}" ] && kill "$PULSE_SILENCE_PID" 2>/dev/null
    PULSE_SILENCE_PID=""
    pulseaudio --kill 2>/dev/null
}
