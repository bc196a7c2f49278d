# xvfb.sh -- a private virtual X server for tests and tools. Sourced.

# display_taken N: true when X display N is in use or reserved. Besides the
# socket and lock files, an X server listens on an abstract socket, which is
# shared by every root (a chroot sees the host's), so look for that too.
display_taken() {
    [ -e "/tmp/.X11-unix/X$1" ] || [ -e "/tmp/.X$1-lock" ] && return 0
    [ -r /proc/net/unix ] && grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix && return 0
    return 1
}

# start_xvfb SIZE FIRST LAST: runs Xvfb with a SIZE screen (e.g. 640x480) on
# the first free display number from FIRST to LAST, exports DISPLAY, sets
# XVFB_PID and waits until the server answers. Callers use separate ranges
# so that nested runs never pick the same number.
start_xvfb() {
    local size="$1" n
    XVFB_PID=""
    for n in $(seq "$2" "$3"); do
        display_taken "$n" && continue
        # -noreset: by default the server resets whenever its last client
        # leaves (a probe such as xwininfo), and a program connecting during
        # that moment finds no display.
        Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        break
    done
    [ -n "$XVFB_PID" ] || return 1
    for _ in $(seq 1 50); do
        # A server that died at once lost a race for the number: do not
        # mistake another one for it.
        kill -0 "$XVFB_PID" 2>/dev/null || return 1
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
