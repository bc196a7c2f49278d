#!/bin/bash
# test_web.sh -- the web entry of test.sh (./test.sh web): installs what is
# missing, builds the page (scripts/build_web.sh) and the desktop tools it is
# compared with (invtro-frame, xmrender, invtro-timeline), serves the page on
# 127.0.0.1 and drives it in both browser engines (tests/web/run.js):
# Chromium headless, then Firefox on a private X server with a private
# PulseAudio null sink (its headless mode has no WebGL here, and its Web
# Audio needs a sound server). Prints what each part took; the screenshots
# go to build/web-shots/ENGINE/ (INVTRO_WEB_SHOTS).
#
#   ./test.sh web [CASE,CASE]  (cases: share no-webgl no-web-audio cancel
#                   no-audio escape busy phone show; all by default)
#   INVTRO_WEB_ENGINES="chromium firefox" (the default) picks the engines.
set -e
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/pulse.sh"

SHOTS="${INVTRO_WEB_SHOTS:-$BUILD_DIR/web-shots}"
only="${1:-}"
start=$SECONDS
part() { echo "== $1: $(($SECONDS - t0)) s"; }

t0=$SECONDS
# The desktop tools are built with the Linux program's tests, so their
# packages come too.
ensure_packages $RUN_PACKAGES $TEST_PACKAGES $WEB_TEST_PACKAGES
# Node.js and npm from Debian only where there are none: Debian's npm does
# not install beside a Node.js of another origin.
node_packages=""
command -v node >/dev/null || node_packages="nodejs"
command -v npm >/dev/null || node_packages="$node_packages npm"
# shellcheck disable=SC2086
[ -z "$node_packages" ] || ensure_packages $node_packages
part "packages"

t0=$SECONDS
configure_and_build strict --target invtro-frame xmrender invtro-timeline
part "the desktop tools (invtro-frame, xmrender, invtro-timeline)"

t0=$SECONDS
# The driver's packages from the lock file; no browser is downloaded, the
# driver starts Debian's.
(cd "$ROOT/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
part "the driver's npm packages"

t0=$SECONDS
"$ROOT/scripts/build_web.sh"
part "the page (scripts/build_web.sh)"
[ -f "$ROOT/dist/web/index.html" ] || { echo "test_web.sh: scripts/build_web.sh wrote no dist/web/index.html" >&2; exit 1; }

work="$(mktemp -d)"
server=""
pulse=""
cleanup() {
    # serve_web.sh execs the server: its process is the one started here.
    [ -n "$server" ] && kill "$server" 2>/dev/null && { wait "$server" 2>/dev/null || true; }
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    [ -n "$pulse" ] && stop_pulse
    rm -rf "$work"
    true
}
trap cleanup EXIT

# The reference for the sound: the song's first 12 s through the desktop
# mixer.
"$BUILD_DIR/tools/xmrender/xmrender" --seconds 12 --embedded "$work/render.wav" >/dev/null
# The show's positions, from the program's timeline.
"$BUILD_DIR/tools/invtro-timeline/invtro-timeline" >"$work/timeline.json"

# A free port on the loopback, unless one is given.
port="${INVTRO_WEB_PORT:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}"
"$ROOT/scripts/serve_web.sh" "$port" >"$work/server.log" 2>&1 &
server=$!
url="http://127.0.0.1:$port/"
python3 - "$url" <<'EOF' || { echo "test_web.sh: the server did not answer at $url" >&2; cat "$work/server.log" >&2; exit 1; }
import sys, time, urllib.request
for _ in range(100):
    try:
        urllib.request.urlopen(sys.argv[1] + "index.html", timeout=2).read()
        sys.exit(0)
    except OSError:
        time.sleep(0.1)
sys.exit(1)
EOF
echo "== the page is served at $url"

status=0
for engine in ${INVTRO_WEB_ENGINES:-chromium firefox}; do
    t0=$SECONDS
    if [ "$engine" = firefox ] && [ -z "${XVFB_PID:-}" ]; then
        # One X server and one sound server for Firefox, kept to the end.
        start_xvfb 1024x768 140 149 || { echo "test_web.sh: no X server for Firefox" >&2; status=1; continue; }
        pulse=1
        start_pulse_sink "$work" invtro_web || { echo "test_web.sh: no sound server for Firefox" >&2; status=1; continue; }
    fi
    node "$ROOT/tests/web/run.js" --browser "$engine" --url "$url" --shots "$SHOTS/$engine" --wav "$work/render.wav" \
        --timeline "$work/timeline.json" --frame-tool "$BUILD_DIR/tools/invtro-frame/invtro-frame" --data-root "$ROOT" \
        ${only:+--only "$only"} || status=1
    part "the browser tests in $engine"
done
echo "== test_web.sh: $((SECONDS - start)) s in all"
exit $status
