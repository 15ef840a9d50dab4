#!/usr/bin/env python3
"""Checks that a screenshot the game wrote is a real picture.

    tools/check-screenshot.py FILE [MIN_COLOURS]

Exits 0 when FILE is a PNG (8-bit RGB or RGBA, as the game writes them) that
holds at least MIN_COLOURS distinct colours (default 16); otherwise prints one
line saying what is wrong and exits 1. A window that drew nothing, or only its
clear colour, fails.
"""
import struct
import sys
import zlib


def fail(message):
    print(f"check-screenshot: {message}", file=sys.stderr)
    sys.exit(1)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rows(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        fail(f"cannot read {path}: {e.strerror}")
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG file")
    pos, header, idat = 8, None, bytearray()
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        fail(f"{path} has no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        fail(f"{path}: only 8-bit RGB or RGBA without interlacing is checked")
    channels = 3 if colour == 2 else 4
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error:
        fail(f"{path}: the picture data is damaged")
    stride = width * channels
    if len(raw) < height * (stride + 1):
        fail(f"{path}: the picture data is short")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                fail(f"{path}: unknown row filter {kind}")
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: check-screenshot.py FILE [MIN_COLOURS]")
    wanted = int(sys.argv[2]) if len(sys.argv) == 3 else 16
    width, height, channels, rows = read_rows(sys.argv[1])
    colours = set()
    for line in rows:
        for x in range(0, width * channels, channels):
            colours.add(bytes(line[x:x + 3]))
    if len(colours) < wanted:
        fail(f"{sys.argv[1]} ({width} x {height}) holds {len(colours)} colours, fewer than {wanted}:"
             " the window drew next to nothing")
    print(f"check-screenshot: {sys.argv[1]} is {width} x {height} with {len(colours)} colours")


if __name__ == "__main__":
    main()
