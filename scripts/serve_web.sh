#!/bin/bash
# serve_web.sh [PORT] -- serves dist/web/ (scripts/build_web.sh) on
# 127.0.0.1, port 8640 by default, until interrupted.
set -e
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PORT="${1:-8640}"
[ -f "$ROOT/dist/web/index.html" ] || { echo "no dist/web/: run scripts/build_web.sh first" >&2; exit 1; }
echo "http://127.0.0.1:$PORT/index.html"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$ROOT/dist/web"
