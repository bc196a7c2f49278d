#!/usr/bin/env python3
"""windows_imports.py OBJDUMP_OUTPUT LIST OLDEST

Checks a Windows program's imports against the oldest Windows it must run
on. OBJDUMP_OUTPUT is what `objdump -p` prints for the program; LIST is the
repository's list of the functions the program may import, each with the
oldest Windows that has it (scripts/windows_imports.txt); OLDEST is that
Windows' name in the list's order (2000, xp, xp-sp3, vista, 7, ...).
Prints every imported function with its minimum and fails (exit 1) on one
that the list lacks or that OLDEST lacks."""
import re
import sys

ORDER = ["2000", "xp", "xp-sp2", "xp-sp3", "vista", "7", "8", "8.1", "10"]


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
    if len(sys.argv) != 4 or sys.argv[3] not in ORDER:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        found = imports(f.read())
    minimum = read_list(sys.argv[2])
    oldest = ORDER.index(sys.argv[3])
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
    print("%d imports, %d failed against Windows %s" % (len(found), failed, sys.argv[3]))
    return 1 if failed or not found else 0


if __name__ == "__main__":
    sys.exit(main())
