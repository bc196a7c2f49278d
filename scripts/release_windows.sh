#!/bin/bash
# release_windows.sh -- cross-builds the Windows program for each target
# (i686: 32-bit Windows, x86_64: 64-bit) and writes out/windows/ with, per
# target, a folder invtro-windows-TARGET/ (invtro.exe and Data/) and its .zip.
# Each program's imports are checked against the oldest Windows it is for
# (i686: XP SP3, x86_64: 7; scripts/windows_imports.txt): a function that
# Windows lacks fails the release.
set -e
source "$(dirname "$0")/common.sh"

ensure_packages $WINDOWS_PACKAGES
OUT="$ROOT/out/windows"
mkdir -p "$OUT"
for target in ${INVTRO_WINDOWS_TARGETS:-i686 x86_64}; do
    dir="$ROOT/build-release-win-$target"
    INVTRO_BUILD_TYPE=Release configure_windows "$target" "$dir" lenient
    cmake --build "$dir" --target invtro invtro_data -j "$(nproc)" >/dev/null
    name="invtro-windows-$target"
    rm -rf "${OUT:?}/$name" "$OUT/$name.zip"
    mkdir -p "$OUT/$name"
    "$target-w64-mingw32-strip" -o "$OUT/$name/invtro.exe" "$dir/invtro.exe"
    cp -r "$dir/Data" "$OUT/$name/Data"
    (cd "$OUT" && zip -qr "$name.zip" "$name")
    echo "$OUT/$name.zip: $(stat -c %s "$OUT/$name.zip") bytes"
    "$target-w64-mingw32-objdump" -p "$OUT/$name/invtro.exe" >"$dir/objdump-p.txt"
    python3 "$ROOT/scripts/windows_imports.py" "$dir/objdump-p.txt" "$ROOT/scripts/windows_imports.txt" "$target" \
        >"$dir/imports.txt" || { cat "$dir/imports.txt"; echo "$name: imports a function its oldest Windows lacks" >&2; exit 1; }
    echo "  $(tail -n 1 "$dir/imports.txt")"
done
