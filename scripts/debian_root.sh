# debian_root.sh -- minimal Debian systems in folders, for building the Linux
# release on an older C library and for running it on the systems people
# use. Sourced; needs root and debootstrap.

# host_mirror: the first Debian archive the host uses for bookworm itself (not
# the security archive), from one-line or deb822 sources. Every suite this
# project asks for lives in the same archive.
host_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -r "$f" ] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                           if ($(i + 1) == "bookworm") { print $i; exit } }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -r "$f" ] || continue
        # Stanzas are separated by blank lines; keep a stanza's URIs when its
        # suites name bookworm.
        awk 'BEGIN { RS = ""; FS = "\n" }
             { uris = ""; suites = ""; types = ""; enabled = "yes"
               for (k = 1; k <= NF; k++) {
                   if ($k ~ /^URIs:/) { uris = $k; sub(/^URIs:[ \t]*/, "", uris) }
                   if ($k ~ /^Suites:/) { suites = " " $k " " }
                   if ($k ~ /^Types:/) { types = " " $k " " }
                   if ($k ~ /^Enabled:[ \t]*no/) { enabled = "no" } }
               if (enabled == "yes" && types ~ / deb / && suites ~ /[ \t]bookworm[ \t]/) { split(uris, u, /[ \t]+/); print u[1]; exit } }' "$f"
    done
}

# unmount_root DIR: unmounts everything under DIR, deepest first, including
# what an interrupted debootstrap left mounted.
unmount_root() {
    local m
    for m in $(awk -v t="$1" 'index($2, t) == 1 {print $2}' /proc/mounts | sort -r); do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "could not unmount $m" >&2
    done
}

# kill_in_root DIR: ends every process whose root is DIR (servers started
# inside).
kill_in_root() {
    local pids
    pids="$(pids_in_root "$1")"
    [ -z "$pids" ] && return 0
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null
    sleep 0.5
    pids="$(pids_in_root "$1")"
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null
    true
}
pids_in_root() { find /proc -mindepth 2 -maxdepth 2 -name root -lname "$1" 2>/dev/null | cut -d/ -f3; }

# debian_root SUITE DIR [PACKAGES]: a minimal (minbase) SUITE system in DIR,
# with the Debian PACKAGES (space-separated) installed by its own apt.
# DIR/.complete marks a finished one, which is kept and reused: debootstraps
# are slow. A cut-short one is started again from nothing. Callers unmount
# DIR (unmount_root) on their way out, also when interrupted.
debian_root() {
    local suite="$1" dir="$2" packages="${3:-}" mirror log
    [ -f "$dir/.complete" ] && return 0
    mirror="$(host_mirror | head -1)"
    [ -n "$mirror" ] || { echo "debian_root: found no Debian archive in the host's apt sources" >&2; return 1; }
    unmount_root "$dir"
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    log="$dir.log"
    echo "   debootstrap $suite${packages:+ with $packages} (log: $log)"
    if ! debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$log" 2>&1; then
        unmount_root "$dir"
        tail -5 "$log" >&2
        echo "debian_root: debootstrap $suite failed" >&2
        return 1
    fi
    unmount_root "$dir"
    cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null
    if [ -n "$packages" ] && ! in_root "$dir" "apt-get update -qq && apt-get install -y -qq --no-install-recommends $packages" >>"$log" 2>&1; then
        tail -5 "$log" >&2
        echo "debian_root: installing $packages in $suite failed" >&2
        return 1
    fi
    touch "$dir/.complete"
}

# mount_root DIR: /proc, /sys, /dev and /dev/shm inside DIR, for running
# programs there; unmount_root undoes it.
mount_root() {
    local dir="$1" where
    for where in proc sys dev dev/shm; do
        mkdir -p "$dir/$where"
        mountpoint -q "$dir/$where" && continue
        case "$where" in
        proc) mount -t proc proc "$dir/proc" ;;
        sys) mount -t sysfs sysfs "$dir/sys" ;;
        dev) mount --bind /dev "$dir/dev" ;;
        dev/shm) mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm" ;;
        esac || { echo "mount_root: cannot mount $dir/$where" >&2; return 1; }
    done
}

# in_root DIR COMMAND...: runs a shell command line as root inside DIR with a
# clean environment.
in_root() {
    local dir="$1"
    shift
    chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$*"
}
