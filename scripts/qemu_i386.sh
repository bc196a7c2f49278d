# qemu_i386.sh -- lets this machine run 32-bit x86 Linux programs through
# QEMU's user-mode emulator while a test needs it, and leaves the machine as
# it found it afterwards. Its kernel refuses them ("Exec format error"); the
# kernel's binfmt_misc hands them to qemu-i386-static instead. Root only.
# Sourced.

QEMU_I386_ENTRY=invtro-qemu-i386
QEMU_I386_MOUNTED=""
QEMU_I386_REGISTERED=""

# qemu_i386_enable PROGRAM: makes the 32-bit PROGRAM runnable (runs it with
# --help to see); fails when it cannot.
qemu_i386_enable() {
    local program="$1" binfmt=/proc/sys/fs/binfmt_misc
    "$program" --help >/dev/null 2>&1 && return 0
    [ "$(id -u)" -eq 0 ] || { echo "running 32-bit programs through QEMU needs root" >&2; return 1; }
    if [ ! -e "$binfmt/register" ]; then
        mount -t binfmt_misc binfmt_misc "$binfmt" || return 1
        QEMU_I386_MOUNTED=1
    fi
    if [ ! -e "$binfmt/$QEMU_I386_ENTRY" ]; then
        # i386 ELF executables; F opens the emulator now, so that it also
        # serves programs in other mount namespaces.
        printf '%s' ":$QEMU_I386_ENTRY:M::"'\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'":"'\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'":/usr/bin/qemu-i386-static:F" \
            >"$binfmt/register" || return 1
        QEMU_I386_REGISTERED=1
    fi
    "$program" --help >/dev/null 2>&1
}

# qemu_i386_disable: removes what qemu_i386_enable added.
qemu_i386_disable() {
    local binfmt=/proc/sys/fs/binfmt_misc
    [ -n "$QEMU_I386_REGISTERED" ] && echo -1 >"$binfmt/$QEMU_I386_ENTRY"
    [ -n "$QEMU_I386_MOUNTED" ] && umount "$binfmt"
    QEMU_I386_REGISTERED=""
    QEMU_I386_MOUNTED=""
    return 0
}
