#!/usr/bin/env python3
"""win32_resources.py SRC_DIR OUT_DIR
win32_resources.py --controls SRC_DIR

Writes the program's Windows resources from its own embedded data: the
display-mode dialog's picture as a 16-colour BMP, the window icon as a
32 x 32 16-colour ICO, the application manifest, and the .rc script with the
dialog template (src/platform/ui/mode_dialog_template.h).

--controls prints the template for scripts that click the dialog: a line
"dialog WIDTH HEIGHT", then a line "ID KIND X Y W H" per control with an
id, in dialog units (ID is the id's name in dialog_model.h: kIdOk, ...)."""
import os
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


def mode_dialog_template(src):
    """(width, height, controls) of the display-mode dialog, in dialog units;
    each control is (kind, id's name or "-1", numeric id, text, x, y, w, h)."""
    with open(os.path.join(src, "platform", "ui", "mode_dialog_template.h")) as f:
        template = f.read()
    with open(os.path.join(src, "platform", "ui", "dialog_model.h")) as f:
        ids = dict((name, int(value)) for name, value in
                   re.findall(r"constexpr int (kId\w+) = (-?\d+);", f.read()))
    controls = []
    pattern = r'\{ControlKind::(\w+), (kId\w+|-1), "((?:[^"\\]|\\.)*)", (\d+), (\d+), (\d+), (\d+)\}'
    for kind, name, text, x, y, w, h in re.findall(pattern, template):
        number = -1 if name == "-1" else ids[name]
        controls.append((kind, name, number, text, int(x), int(y), int(w), int(h)))
    if not controls:
        sys.exit("win32_resources: no controls in the dialog template")
    return (c_constant(template, "kModeDialogWidthUnits"), c_constant(template, "kModeDialogHeightUnits"),
            controls)


def rc_control(kind, name, number, text, x, y, w, h):
    place = "%d, %d, %d, %d" % (x, y, w, h)
    if kind == "DefaultPushButton":
        return 'DEFPUSHBUTTON "%s", %d, %s, WS_TABSTOP' % (text, number, place)
    if kind == "PushButton":
        return 'PUSHBUTTON "%s", %d, %s, WS_TABSTOP' % (text, number, place)
    if kind == "Radio":
        return 'CONTROL "%s", %d, "Button", BS_AUTORADIOBUTTON, %s' % (text, number, place)
    if kind == "GroupBox":
        return 'CONTROL "%s", %d, "Button", BS_GROUPBOX, %s' % (text, number, place)
    if kind == "Picture":
        return ('CONTROL IDB_DIALOG_PICTURE, %d, "Static", SS_BITMAP | SS_SUNKEN, %s, '
                'WS_EX_CLIENTEDGE | WS_EX_STATICEDGE' % (number, place))
    sys.exit("win32_resources: a dialog template has no %s" % kind)


RC_TEMPLATE = """// Written by the build from the program's embedded pictures and the
// dialog's template; do not edit.
#include <windows.h>
#include "platform/win32/resource_ids.h"

IDI_PROGRAM ICON "program.ico"
IDB_DIALOG_PICTURE BITMAP "dialog.bmp"
CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST "invtro.manifest"

IDD_MODE_DIALOG DIALOGEX 0, 0, {width}, {height}
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "{title}"
FONT 8, "MS Sans Serif"
BEGIN
{controls}
END
"""

# System-aware DPI: above 100 % scaling the system no longer stretches the
# window and the dialog into a blur. No common controls 6: the dialog keeps
# the classic look that the other backends draw. The supported systems, Vista
# to 10, keep later ones from applying their compatibility shims; Windows XP
# reads none of this and starts the program as before.
MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Korvan10.Invtro" version="1.0.0.0"/>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>
    </windowsSettings>
  </application>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">
    <application>
      <supportedOS Id="{e2011457-1546-43c5-a5fe-008deee3d3f0}"/>
      <supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>
      <supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>
      <supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>
      <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
    </application>
  </compatibility>
</assembly>
"""


def print_controls(src):
    width, height, controls = mode_dialog_template(src)
    print("dialog %d %d" % (width, height))
    for kind, name, number, text, x, y, w, h in controls:
        if number != -1:
            print("%s %s %d %d %d %d" % (name, kind, x, y, w, h))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if sys.argv[1] == "--controls":
        print_controls(sys.argv[2])
        return
    src, out = sys.argv[1], sys.argv[2]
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
    width, height, controls = mode_dialog_template(src)
    with open(os.path.join(out, "invtro.manifest"), "w") as f:
        f.write(MANIFEST)
    with open(os.path.join(out, "invtro.rc"), "w") as f:
        f.write(RC_TEMPLATE.format(title=title, width=width, height=height,
                                   controls="\n".join("    " + rc_control(*c) for c in controls)))


if __name__ == "__main__":
    main()
