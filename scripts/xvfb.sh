# xvfb.sh -- a private virtual X server for tests and tools. Sourced.

# start_xvfb SIZE FIRST LAST: runs Xvfb with a SIZE screen (e.g. 640x480) on
# the first free display number from FIRST to LAST, exports DISPLAY, sets
# XVFB_PID and waits until the server answers. Callers use separate ranges
# so that nested runs never pick the same number.
start_xvfb() {
    local size="$1" n
    XVFB_PID=""
    for n in $(seq "$2" "$3"); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        break
    done
    [ -n "$XVFB_PID" ] || return 1
    for _ in $(seq 1 50); do
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
