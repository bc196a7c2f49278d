#!/bin/bash
# run.sh -- installs what is missing, builds, and starts the intro.
set -e
source "$(dirname "$0")/scripts/common.sh"

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ "$SDL_VIDEODRIVER" != "offscreen" ]; then
    echo "No display: the intro needs a graphical session (DISPLAY is not set)." >&2
    exit 1
fi
ensure_packages $RUN_PACKAGES
configure_and_build lenient --target invtro invtro_data
cd "$BUILD_DIR"
exec ./invtro
