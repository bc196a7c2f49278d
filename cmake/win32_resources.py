#!/usr/bin/env python3
"""win32_resources.py SRC_DIR OUT_DIR

Writes the program's Windows resources from its own embedded data: the
display-mode dialog's picture as a 16-colour BMP, the window icon as a
32 x 32 16-colour ICO, and the .rc script with the dialog template."""
import re
import struct
import sys


def c_array(source, name):
    match = re.search(name + r"\[\]\s*=\s*\{(.*?)\};", source, re.S)
    if not match:
        sys.exit("win32_resources: no array %s" % name)
    return [int(v, 0) for v in re.findall(r"0x[0-9A-Fa-f]+|\d+", match.group(1))]


def c_constant(source, name):
    match = re.search(r"\b%s\s*=\s*(\d+)" % name, source)
    if not match:
        sys.exit("win32_resources: no constant %s" % name)
    return int(match.group(1))


def c_string(source, name):
    match = re.search(name + r'\s*=\s*"((?:[^"\\]|\\.)*)"', source)
    if not match:
        sys.exit("win32_resources: no string %s" % name)
    return match.group(1)


def rgbquad(rgb):
    return struct.pack("<BBBB", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, 0)


def pack_4bit_rows(indices, width, height):
    """Bottom-up rows of 4-bit indices, each padded to 32 bits."""
    stride = (width * 4 + 31) // 32 * 4
    out = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            v = indices[y * width + x] & 0x0F
            row[x // 2] |= v << 4 if x % 2 == 0 else v
        out += row
    return bytes(out)


def bitmap_info(width, height, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, 0, 0, 0, colours, 0)


def dialog_bmp(palette, pixels, width, height):
    if len(palette) != 16 or len(pixels) != width * height:
        sys.exit("win32_resources: dialog picture has the wrong size")
    header = bitmap_info(width, height, 16) + b"".join(rgbquad(c) for c in palette)
    bits = pack_4bit_rows(pixels, width, height)
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + header + bits


def icon_ico(argb, size):
    if len(argb) != size * size:
        sys.exit("win32_resources: icon has the wrong size")
    palette = [0]  # index 0: black, also under the transparent pixels
    indices = []
    for p in argb:
        opaque = (p >> 24) >= 0x80
        rgb = p & 0xFFFFFF
        if not opaque:
            indices.append(0)
            continue
        if rgb not in palette:
            palette.append(rgb)
        indices.append(palette.index(rgb))
    if len(palette) > 16:
        sys.exit("win32_resources: icon has more than 16 colours")
    palette += [0] * (16 - len(palette))
    xor_bits = pack_4bit_rows(indices, size, size)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(size):
            if (argb[y * size + x] >> 24) < 0x80:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    # An icon's bitmap header counts the XOR and AND halves in its height.
    image = bitmap_info(size, size * 2, 16) + b"".join(rgbquad(c) for c in palette) + xor_bits + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


RC_TEMPLATE = """// Written by the build from the program's embedded pictures; do not edit.
#include <windows.h>
#include "platform/win32/resource_ids.h"

IDI_PROGRAM ICON "program.ico"
IDB_DIALOG_PICTURE BITMAP "dialog.bmp"

IDD_MODE_DIALOG DIALOGEX 0, 0, 142, 81
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "{title}"
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON "GO!", IDOK, 5, 60, 60, 14, WS_TABSTOP
    PUSHBUTTON "Cancel", IDCANCEL, 75, 60, 60, 14, WS_TABSTOP
    CONTROL "Fullscreen", IDC_FULLSCREEN, "Button", BS_AUTORADIOBUTTON, 81, 20, 48, 10
    CONTROL "Windowed", IDC_WINDOWED, "Button", BS_AUTORADIOBUTTON, 81, 35, 50, 10
    CONTROL "Mode", -1, "Button", BS_GROUPBOX, 75, 5, 60, 50
    CONTROL IDB_DIALOG_PICTURE, -1, "Static", SS_BITMAP | SS_SUNKEN, 5, 10, 51, 40, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE
END
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src, out = sys.argv[1], sys.argv[2]
    import os
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(src, "data", "icon_data.cpp")) as f:
        icon_source = f.read()
    with open(os.path.join(src, "data", "pictures.h")) as f:
        header = f.read()
    with open(os.path.join(src, "data", "messages.cpp")) as f:
        title = c_string(f.read(), "kProgramTitle")
    width = c_constant(header, "kDialogPictureWidth")
    height = c_constant(header, "kDialogPictureHeight")
    size = c_constant(header, "kIconSize")
    with open(os.path.join(out, "dialog.bmp"), "wb") as f:
        f.write(dialog_bmp(c_array(icon_source, "dialogPalette"), c_array(icon_source, "dialogPixels"), width, height))
    with open(os.path.join(out, "program.ico"), "wb") as f:
        f.write(icon_ico(c_array(icon_source, "iconPixels"), size))
    with open(os.path.join(out, "invtro.rc"), "w") as f:
        f.write(RC_TEMPLATE.format(title=title))


if __name__ == "__main__":
    main()
