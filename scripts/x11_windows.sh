# x11_windows.sh -- finding a program's windows on a private X server and
# waiting for the program to end, for the end-to-end runs. Sourced.

# windows_named CAPTION: top-level windows captioned CAPTION, one
# "ID WIDTHxHEIGHT" per line.
windows_named() {
    xwininfo -root -children 2>/dev/null | grep -F "\"$1\"" | awk '{print $1, $(NF-1)}' | sed 's/+.*//'
}

is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# wait_exit SECONDS: waits for the program whose PID is in `pid` to end,
# then sets `code` to its exit code and clears `pid`; fails on the timeout.
wait_exit() {
    local end=$((SECONDS + $1))
    while [ $SECONDS -lt $end ]; do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; code=$?; pid=""; return 0; }
        sleep 0.05
    done
    return 1
}
