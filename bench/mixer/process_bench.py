#!/usr/bin/env python3
"""process_bench.py XMRENDER [--runs N] SONG.xm ... -- whole-process cost of
rendering songs to WAV: xmrender against the xmp player (Debian's xmp, as a
black box: 44 000 Hz, linear interpolation), each song once through.

Prints the CPU time (user + system) of `xmrender --help` alone, what starting
the program costs; then per song the median CPU time of each program and the
median of the ratios xmp / ours, the two runs of a pair back to back so that
load from elsewhere on the machine mostly cancels; then the median of those
ratios over the songs. Wall-clock times are printed beside, for reference.
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def cpu_of(command):
    """Runs the command; returns (CPU seconds of the child, wall seconds)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        raise RuntimeError("failed: " + " ".join(command))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall


def main():
    args = sys.argv[1:]
    runs = 7
    if "--runs" in args:
        i = args.index("--runs")
        runs = max(1, int(args[i + 1]))
        del args[i:i + 2]
    if len(args) < 2 or args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if args and args[0] in ("-h", "--help") else 2
    xmrender, songs = args[0], args[1:]
    if not shutil.which("xmp"):
        print("process_bench: xmp is missing (apt-get install xmp)")
        return 2
    work = tempfile.mkdtemp()
    try:
        helps = [cpu_of([xmrender, "--help"]) for _ in range(3 * runs)]
        print(f"xmrender --help: {1000 * statistics.median(c for c, _ in helps):.1f} ms CPU, "
              f"{1000 * statistics.median(w for _, w in helps):.1f} ms wall (median of {len(helps)})")
        print(f"{'song':28s} {'ours cpu s':>10s} {'xmp cpu s':>10s} {'xmp/ours':>9s} "
              f"{'ours wall':>10s} {'xmp wall':>9s}")
        ratios = []
        for song in songs:
            ours, theirs, pairs, ours_wall, theirs_wall = [], [], [], [], []
            for _ in range(runs):
                o, ow = cpu_of([xmrender, song, os.path.join(work, "ours.wav")])
                x, xw = cpu_of(["xmp", "-q", "-f", "44000", "-i", "linear", "-o", os.path.join(work, "xmp.wav"),
                                song])
                ours.append(o)
                theirs.append(x)
                ours_wall.append(ow)
                theirs_wall.append(xw)
                pairs.append(x / o if o > 0 else float("inf"))
            ratio = statistics.median(pairs)
            ratios.append(ratio)
            print(f"{os.path.basename(song):28s} {statistics.median(ours):10.3f} {statistics.median(theirs):10.3f} "
                  f"{ratio:8.2f}x {statistics.median(ours_wall):10.3f} {statistics.median(theirs_wall):9.3f}")
        print(f"median over {len(songs)} songs: {statistics.median(ratios):.2f}x "
              f"({runs} paired runs per song)")
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
