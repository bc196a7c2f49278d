#!/bin/bash
# fresh_machine.sh -- runs ./test.sh as root on a minimal Debian 12 system:
# debootstrap (minbase) into a temporary folder, a clean clone of this
# repository's HEAD inside it, /proc, /sys, /dev and /dev/shm mounted for the
# run. Prints ctest's summary and how long it all took; exits non-zero when
# anything failed. Takes many minutes (downloads, builds, the whole suite).
#
#   scripts/fresh_machine.sh [--keep] [ENTRY]
#
# --keep leaves the system in place; ENTRY is an entry of test.sh (windows,
# web, release) run instead of the Linux suite, or ci: .ci/run, every entry
# one after the other, as CI runs them.
#
# Needs root, debootstrap and git. The package mirror is the host's own, read
# from its apt sources.
set -u
keep=0
[ "${1:-}" = "--keep" ] && { keep=1; shift; }
entry="${1:-}"
case "$entry" in
""|windows|web|release|ci) ;;
*) echo "fresh_machine.sh: unknown entry $entry (windows, web, release, ci)" >&2; exit 2 ;;
esac

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "fresh_machine.sh: run it as root" >&2; exit 2; }
for tool in debootstrap git chroot mount umount; do
    command -v "$tool" >/dev/null || { echo "fresh_machine.sh: needs $tool (apt-get install $tool)" >&2; exit 2; }
done

source "$ROOT/scripts/debian_root.sh"  # host_mirror
mirror="$(host_mirror | head -1)"
[ -n "$mirror" ] || { echo "fresh_machine.sh: found no bookworm archive in the host's apt sources" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/var/tmp}/invtro-fresh.XXXXXX")"
target="$work/root"
log="$work/test.log"

# Undoes everything on every way out: processes left in the chroot (a
# daemonised audio server, an X server of an interrupted run) first, then
# the mounts in reverse order, then the folder.
cleanup() {
    local pid p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$target" ] || continue
        pid="${p#/proc/}"
        kill "$pid" 2>/dev/null
    done
    sleep 1
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$target" ] && kill -9 "${p#/proc/}" 2>/dev/null
    done
    # Ours, and any that an interrupted debootstrap left: deepest first.
    local m
    for m in $(awk -v t="$target" 'index($2, t) == 1 {print $2}' /proc/mounts | sort -r); do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "fresh_machine.sh: could not unmount $m" >&2
    done
    if [ "$keep" -eq 1 ]; then
        echo "kept: $target (test log: $log)"
    elif ! grep -q " $work/" /proc/mounts; then
        rm -rf "$work"
    else
        echo "fresh_machine.sh: something is still mounted under $work; left in place" >&2
    fi
}
trap cleanup EXIT
# Long steps run in the background and are waited for, so that a signal is
# handled at once (bash runs traps only between foreground commands).
child=""
trap '[ -n "$child" ] && kill "$child" 2>/dev/null; exit 130' INT TERM HUP
in_background() {
    "$@" &
    child=$!
    wait "$child"
    local code=$?
    child=""
    return $code
}

mount_in() {  # mount_in WHERE MOUNT-ARGUMENTS...
    local where="$target$1"
    shift
    mkdir -p "$where"
    mount "$@" "$where" || { echo "fresh_machine.sh: mount $* $where failed" >&2; exit 1; }
}

start=$SECONDS
echo "== debootstrap --variant=minbase bookworm (mirror from the host's apt sources)"
if ! in_background debootstrap --variant=minbase bookworm "$target" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -20 "$work/debootstrap.log"
    echo "fresh_machine.sh: debootstrap failed" >&2
    exit 1
fi
echo "   took $((SECONDS - start)) s"

echo "== a clean clone of HEAD"
git clone --quiet --no-hardlinks "$ROOT" "$target/root/invtro" || exit 1
git -C "$target/root/invtro" log -1 --format='   %h %s'
cp /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null

mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/shm -t tmpfs -o mode=1777 tmpfs
# X display numbers are one namespace for the whole machine (X servers also
# listen on abstract sockets): share the socket folder so that servers
# started inside and outside see each other's numbers as taken.
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
mount_in /tmp/.X11-unix --bind /tmp/.X11-unix

# A host whose TLS traffic passes a proxy with a certificate of its own
# names it in NODE_EXTRA_CA_CERTS: npm inside needs it too.
extra_env=()
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$NODE_EXTRA_CA_CERTS" ]; then
    cp "$NODE_EXTRA_CA_CERTS" "$target/root/extra-ca.pem"
    extra_env=(NODE_EXTRA_CA_CERTS=/root/extra-ca.pem)
fi

run_line=(./test.sh $entry)
[ "$entry" = ci ] && run_line=(.ci/run)
echo "== ${run_line[*]} as root inside (log: test.log)"
test_start=$SECONDS
in_background chroot "$target" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${extra_env[@]}" \
    /bin/bash -c 'cd /root/invtro && "$@"' run "${run_line[@]}" >"$log" 2>&1 </dev/null
code=$?
echo "   took $((SECONDS - test_start)) s"

echo "== the summary"
if [ "$entry" = ci ]; then
    # Each entry's summary line and time.
    grep '^ci: \|tests passed\|tests failed\|passed, .* failed\|^FAIL' "$log"
    [ "$code" -eq 0 ] || { echo "== the log's end"; tail -30 "$log"; }
elif grep -q 'tests passed\|tests failed' "$log"; then
    sed -n '/tests passed\|tests failed/,$p' "$log"
elif [ "$entry" = web ] || [ "$entry" = release ] && grep -q '^== ' "$log"; then
    # The entry's parts with their times, and the checks.
    grep '^== \|^ok \|^FAIL\|passed, .* failed' "$log"
    [ "$code" -eq 0 ] || { echo "== the log's end"; tail -30 "$log"; }
else
    tail -40 "$log"
fi
echo "== ${run_line[*]} exited $code; $((SECONDS - start)) s in all"
exit "$code"
