#!/usr/bin/env python3
"""wine_checks.py: checks of the Windows end-to-end runs.

  wine_checks.py picture SRC_DIR SHOT.ppm   the dialog's picture is on screen
  wine_checks.py scene SHOT.ppm             a drawn frame: many colours, not black
  wine_checks.py level CAPTURE.raw          RMS level (dBFS) of 16-bit stereo,
                                            fails below -40 dBFS
  wine_checks.py show CAPTURE.raw TIMELINE.json RECORDING_START GO ENDED
                                            a whole show's sound: it sounds for
                                            the song's length, and the program
                                            ended soon after it (times in
                                            seconds on the wall clock: the
                                            recording's start, the click on
                                            GO!, the program's end)
Screenshots are binary PPM files (ImageMagick's import writes them)."""
import math
import os
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("not an 8-bit binary PPM: %s" % path)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


def picture(src, shot):
    """The dialog's picture is on screen: its own colours (not the greys,
    black and white a dialog has anyway) cover an area near the picture's.
    Exact pixels are not compared: the system may scale the picture into
    its control."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
    import win32_resources as res
    with open(os.path.join(src, "data", "icon_data.cpp")) as f:
        source = f.read()
    with open(os.path.join(src, "data", "pictures.h")) as f:
        header = f.read()
    pw = res.c_constant(header, "kDialogPictureWidth")
    ph = res.c_constant(header, "kDialogPictureHeight")
    colours = {}
    for c in res.c_array(source, "dialogPalette"):
        r, g, b = (c >> 16) & 255, (c >> 8) & 255, c & 255
        if max(r, g, b) - min(r, g, b) > 40:  # leaves the greys, black and white
            colours[bytes((r, g, b))] = 0
    width, height, rgb = read_ppm(shot)
    for i in range(0, len(rgb), 3):
        c = rgb[i:i + 3]
        if c in colours:
            colours[c] += 1
    present = sum(1 for n in colours.values() if n >= 5)
    covered = sum(colours.values())
    print("dialog picture: %d of its %d colours on screen, %d pixels (the picture has %d)"
          % (present, len(colours), covered, pw * ph))
    return 0 if present >= len(colours) - 2 and covered >= pw * ph // 3 else 1


def scene(shot):
    width, height, rgb = read_ppm(shot)
    colours = set()
    lit = 0
    for i in range(0, len(rgb), 3 * 7):  # every 7th pixel is plenty
        c = rgb[i:i + 3]
        colours.add(c)
        if max(c) > 24:
            lit += 1
    share = lit / max(1, len(rgb) // (3 * 7))
    print("%dx%d frame: %d colours, %.0f%% of pixels lit" % (width, height, len(colours), share * 100))
    return 0 if len(colours) >= 16 and share >= 0.02 else 1


def level(capture):
    with open(capture, "rb") as f:
        data = f.read()
    count = len(data) // 2
    if count == 0:
        print("empty recording")
        return 1
    import array
    samples = array.array("h", data[:count * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    # Level over the loudest second, and how many seconds carry sound.
    second = 44000 * 2
    loudest = -200.0
    sounding = 0
    for start in range(0, count - second + 1, second):
        chunk = samples[start:start + second]
        rms = math.sqrt(sum(s * s for s in chunk) / len(chunk))
        db = 20 * math.log10(rms / 32768) if rms > 0 else -200.0
        loudest = max(loudest, db)
        if db > -50:
            sounding += 1
    seconds = count / second
    print("recording: %.1f s, %d s with sound, loudest second %.1f dBFS" % (seconds, sounding, loudest))
    return 0 if loudest > -40 and sounding >= 3 else 1


# The sound's length without the silences inside it against the song's:
# what sounded is each row of the song once, at its speed. The whole span
# from the first to the last sound is longer on a busy machine, where the
# sink plays silence while Wine feeds it late and the show waits for it
# (measured: 154 s with 17.7 s of silence inside, at a load of 10 on two
# cores); on a quiet machine 135.9 s with 0.16 s of silence inside.
LENGTH_TOLERANCE_S = 8.0
# From the song's end to the program's exit: the window's teardown under
# Wine (about 4.5 s measured).
EXIT_WITHIN_S = 8.0


def sounding_span(capture, window_s=0.01, floor_db=-50.0):
    """(first, last) second of the recording whose 10 ms windows carry sound,
    the seconds of silence between them and the longest of those silences;
    or None."""
    import array
    with open(capture, "rb") as f:
        data = f.read()
    samples = array.array("h", data[:len(data) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    step = int(44000 * window_s) * 2
    floor = (10 ** (floor_db / 20) * 32768) ** 2
    first = last = None
    silent_inside = longest = run = 0
    for start in range(0, len(samples) - step + 1, step):
        chunk = samples[start:start + step]
        if sum(s * s for s in chunk) / step > floor:
            if first is None:
                first = start
            last = start + step
            silent_inside += run
            longest = max(longest, run)
            run = 0
        elif first is not None:
            run += 1
    if first is None:
        return None
    return first / 88000.0, last / 88000.0, silent_inside * window_s, longest * window_s


def show(capture, timeline_path, recording_start, go, ended):
    import json
    with open(timeline_path) as f:
        song_s = json.load(f)["showEnd"]["audioMs"] / 1000.0
    span = sounding_span(capture)
    if span is None:
        print("no sound in the recording")
        return 1
    first, last, silence, longest = span
    sounded = last - first - silence
    loading = recording_start + first - go
    exit_after = ended - (recording_start + last)
    print("sound: %.2f s from the first to the last, %.2f s of it silence (the longest %.2f s): %.2f s sounded, "
          "the song to the show's end is %.2f s" % (last - first, silence, longest, sounded, song_s))
    print("loading %.2f s from GO!; exit %.2f s after the last sound" % (loading, exit_after))
    ok = abs(sounded - song_s) <= LENGTH_TOLERANCE_S and -1.0 <= exit_after <= EXIT_WITHIN_S
    return 0 if ok else 1


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "show":
        return show(sys.argv[2], sys.argv[3], *(float(v) for v in sys.argv[4:7]))
    if len(sys.argv) >= 2 and sys.argv[1] == "picture" and len(sys.argv) == 4:
        return picture(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 3 and sys.argv[1] == "scene":
        return scene(sys.argv[2])
    if len(sys.argv) == 3 and sys.argv[1] == "level":
        return level(sys.argv[2])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
