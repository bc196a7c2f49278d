#!/usr/bin/env python3
"""static_checks.py TARGET INVTRO.EXE SRC_DIR

Checks a cross-built Windows program without running it (the 32-bit one
runs nowhere here):
  - every imported function is in scripts/windows_imports.txt and the oldest
    Windows of TARGET has it (i686: Windows XP SP3, x86_64: Windows 7);
  - it is a GUI program (no console window);
  - it carries the resources the backend loads (resource_ids.h) and the
    manifest;
  - i686 only: each procedure that Windows calls is stdcall (its symbol
    says how many bytes of arguments it pops) and realigns the stack before
    any SSE2 instruction or call can run, and so does the C runtime's main,
    through which WinMain is reached. The symbols come from the unstripped
    build."""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import windows_imports  # noqa: E402

# (symbol pattern, argument bytes) of what Windows calls into.
CALLED_BY_WINDOWS = [
    (r"__ZN8platform12_GLOBAL__N_110windowProcE\w*@(\d+)", 16),
    (r"__ZN8platform12_GLOBAL__N_114ModeDialogProcE\w*@(\d+)", 16),
    (r"__ZN8platform12_GLOBAL__N_110threadMainE\w*@(\d+)", 4),
]
RT_BITMAP, RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_MANIFEST = 2, 3, 5, 14, 24


def tool(target, name, *args):
    return subprocess.run(["%s-w64-mingw32-%s" % (target, name)] + list(args), check=True,
                          capture_output=True, text=True).stdout


def resource_ids(src):
    with open(os.path.join(src, "platform", "win32", "resource_ids.h")) as f:
        return dict((k, int(v)) for k, v in re.findall(r"#define (\w+) (\d+)", f.read()))


def resources(objdump_text):
    """{type: [ids]} from objdump's dump of the resource directory."""
    found = {}
    kind = None
    for line in objdump_text.split("The .rsrc Resource Directory section:", 1)[-1].splitlines():
        # The indent after the offset tells the level: type, name, language.
        match = re.match(r"\s*[0-9a-f]+(\s+)Entry: ID: 0x([0-9a-f]+)", line)
        if not match:
            continue
        depth, number = len(match.group(1)), int(match.group(2), 16)
        if depth <= 3:
            kind = number
            found[kind] = []
        elif depth <= 5 and kind is not None:
            found[kind].append(number)
    return found


def realigns_first(disassembly):
    """True when the stack is realigned to 16 bytes before the first SSE
    register is touched and before the first call."""
    for line in disassembly.splitlines():
        if "and    $0xfffffff0,%esp" in line:
            return True
        if "%xmm" in line or re.search(r"\scall\s", line):
            return False
    return False


def check_procedures(exe, failures):
    symbols = tool("i686", "nm", exe)
    wanted = [(p, n) for p, n in CALLED_BY_WINDOWS] + [(r"_main()$", None)]
    for pattern, argument_bytes in wanted:
        match = re.search(r"^[0-9a-f]+ [tT] (%s)" % pattern, symbols, re.M)
        if not match:
            failures.append("no symbol matching %s" % pattern)
            continue
        symbol = match.group(1)
        if argument_bytes is not None and int(match.group(2)) != argument_bytes:
            failures.append("%s: not stdcall with %d bytes of arguments" % (symbol, argument_bytes))
        code = tool("i686", "objdump", "-d", "--no-show-raw-insn", "--disassemble=" + symbol, exe)
        ok = realigns_first(code)
        print("  %-60s %s" % (symbol, "realigns the stack first" if ok else "FAIL: does not realign first"))
        if not ok:
            failures.append("%s does not realign the stack before SSE code or a call" % symbol)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in windows_imports.OLDEST:
        sys.exit(__doc__)
    target, exe, src = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    headers = tool(target, "objdump", "-p", exe)
    dump = os.path.join(os.path.dirname(os.path.abspath(exe)), "objdump-p.txt")
    with open(dump, "w") as f:
        f.write(headers)
    listed = subprocess.run([sys.executable, windows_imports.__file__, dump,
                             os.path.join(HERE, "..", "..", "scripts", "windows_imports.txt"), target],
                            capture_output=True, text=True)
    print(listed.stdout.splitlines()[-1] if listed.stdout else listed.stderr)
    if listed.returncode != 0:
        failures += [line.strip() for line in listed.stdout.splitlines() if "FAIL" in line] or ["import check"]
    if not re.search(r"^Subsystem\s+00000002", headers, re.M):
        failures.append("not a Windows GUI program")
    else:
        print("  subsystem: Windows GUI")
    ids = resource_ids(src)
    found = resources(headers)
    for kind, number, name in [(RT_DIALOG, ids["IDD_MODE_DIALOG"], "dialog"),
                               (RT_BITMAP, ids["IDB_DIALOG_PICTURE"], "dialog picture"),
                               (RT_GROUP_ICON, ids["IDI_PROGRAM"], "icon"),
                               (RT_MANIFEST, 1, "manifest")]:
        present = number in found.get(kind, [])
        print("  resource %-15s type %2d id %5d: %s" % (name, kind, number, "present" if present else "MISSING"))
        if not present:
            failures.append("no %s resource" % name)
    if target == "i686":
        check_procedures(exe, failures)
    for failure in failures:
        print("FAIL: " + failure)
    print("static checks of %s (%s): %s" % (os.path.basename(exe), target, "failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
