#!/usr/bin/env python3
"""windows_imports.py OBJDUMP_OUTPUT LIST TARGET

Checks a Windows program's imports against the oldest Windows it is for:
Windows XP SP3 for the 32-bit program (TARGET i686), Windows 7 for the
64-bit one (x86_64). OBJDUMP_OUTPUT is what `objdump -p` prints for the
program; LIST is the repository's list of the functions the program may
import, each with the oldest Windows that has it
(scripts/windows_imports.txt). Prints every imported function with its
minimum and fails (exit 1) on one that the list lacks or that the target's
oldest Windows lacks."""
import re
import sys

ORDER = ["2000", "xp", "xp-sp2", "xp-sp3", "vista", "7", "8", "8.1", "10"]
# Each target's oldest Windows: XP SP3 is the oldest 32-bit Windows still
# found on old party machines; the first 64-bit Windows that is still met
# is 7 (64-bit XP and Vista were rare).
OLDEST = {"i686": "xp-sp3", "x86_64": "7"}


def imports(objdump_text):
    """[(dll, function)] in objdump's order; an import by ordinal is '#N'."""
    found = []
    dll = None
    for line in objdump_text.splitlines():
        match = re.match(r"\s*DLL Name:\s*(\S+)", line)
        if match:
            dll = match.group(1).lower()
            continue
        if dll is None:
            continue
        if not line.strip():
            dll = None
            continue
        match = re.match(r"\s*[0-9a-f]+\s+(\d+)\s+(\S+)\s*$", line)
        if match:
            found.append((dll, match.group(2)))
        elif re.match(r"\s*[0-9a-f]+\s+<none>\s+([0-9a-f]+)", line):
            found.append((dll, "#%d" % int(line.split()[2], 16)))
    return found


def read_list(path):
    minimum = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 3 or fields[2] not in ORDER:
                sys.exit("%s:%d: want DLL FUNCTION MINIMUM (one of %s)" % (path, number, " ".join(ORDER)))
            minimum[(fields[0].lower(), fields[1])] = fields[2]
    return minimum


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in OLDEST:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        found = imports(f.read())
    minimum = read_list(sys.argv[2])
    oldest_name = OLDEST[sys.argv[3]]
    oldest = ORDER.index(oldest_name)
    failed = 0
    for dll, function in found:
        needs = minimum.get((dll, function))
        if needs is None:
            verdict = "FAIL: not in the list (look up its documented minimum and add it)"
        elif ORDER.index(needs) > oldest:
            verdict = "FAIL: needs Windows %s" % needs
        else:
            verdict = "ok"
        failed += verdict != "ok"
        print("  %-12s %-32s %-7s %s" % (dll, function, needs or "?", verdict))
    print("%d imports, %d failed against Windows %s" % (len(found), failed, oldest_name))
    return 1 if failed or not found else 0


if __name__ == "__main__":
    sys.exit(main())
