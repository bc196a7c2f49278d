#!/usr/bin/env python3
"""squeeze_png.py FILE... -- rewrites each PNG with its image data deflated.

The tools write PNGs with stored (uncompressed) zlib blocks, to need no
compression library; the pictures that leave the project (the release's
screenshot, the web page's link preview) are squeezed here: the same
pixels in fewer bytes. Other chunks are kept as they are.
"""
import struct
import sys
import zlib


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    while pos + 12 <= len(data):
        (size,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        if pos + 12 + size > len(data):
            raise ValueError("a chunk runs past the end")
        yield kind, data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IEND":
            return
    raise ValueError("no IEND chunk")


def chunk(kind, body):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def squeeze(data):
    parts = list(chunks(data))
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    packed = zlib.compress(raw, 9)
    out = [b"\x89PNG\r\n\x1a\n"]
    written = False
    for kind, body in parts:
        if kind != b"IDAT":
            out.append(chunk(kind, body))
        elif not written:
            out.append(chunk(b"IDAT", packed))
            written = True
    return b"".join(out)


def main(paths):
    if not paths:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        try:
            smaller = squeeze(data)
        except (ValueError, zlib.error) as e:
            print(f"squeeze_png.py: {path}: {e}", file=sys.stderr)
            return 1
        if len(smaller) < len(data):
            with open(path, "wb") as f:
                f.write(smaller)
        print(f"{path}: {len(data)} -> {min(len(data), len(smaller))} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
