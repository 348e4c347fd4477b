#!/usr/bin/env python3
"""Draws the Marquill icon and writes it as .ico and/or .png.

The picture (48 x 48): a dark rounded square holding a bold lime-green "M"
followed by an underscore caret, as if the letter had just been typed.

Usage:
  make_icon.py                  writes marquill.ico and marquill-48.png
                                next to this script
  make_icon.py --ico OUT        writes only the .ico to OUT
  make_icon.py --png OUT        writes only the .png to OUT
  (--ico and --png may be combined)

Standard library only; the output is byte-for-byte the same on every run.
"""

import argparse
import os
import struct
import zlib

SIZE = 48
SUPERSAMPLE = 8  # samples per pixel along each axis

# Colours (R, G, B).
BG_TOP = (0x26, 0x2B, 0x26)
BG_BOTTOM = (0x12, 0x15, 0x12)
RIM = (0x4A, 0x5A, 0x3C)
LIME = (0x9B, 0xF2, 0x1E)

# Rounded square: inset from the edge, corner radius, rim width.
INSET = 1.5
RADIUS = 9.0
RIM_WIDTH = 1.0

# Bold "M" outline, in pixel units (y grows downwards).
M_OUTLINE = [
    (7.0, 35.0), (7.0, 13.0), (13.5, 13.0), (19.5, 23.5),
    (25.5, 13.0), (32.0, 13.0), (32.0, 35.0), (26.0, 35.0),
    (26.0, 22.5), (21.5, 31.0), (17.5, 31.0), (13.0, 22.5),
    (13.0, 35.0),
]

# Underscore caret after the "M", on the same baseline.
CARET_BOX = (34.0, 32.0, 41.0, 35.0)  # left, top, right, bottom


def rounded_square_distance(x, y):
    """Signed distance to the rounded square; negative inside."""
    half = (SIZE - 2 * INSET) / 2
    centre = SIZE / 2
    qx = abs(x - centre) - (half - RADIUS)
    qy = abs(y - centre) - (half - RADIUS)
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5
    return outside + min(max(qx, qy), 0.0) - RADIUS


def inside_polygon(x, y, points):
    """Even-odd rule point-in-polygon test."""
    inside = False
    count = len(points)
    for i in range(count):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % count]
        if (y0 > y) != (y1 > y):
            cross_x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if x < cross_x:
                inside = not inside
    return inside


def inside_box(x, y, box):
    left, top, right, bottom = box
    return left <= x < right and top <= y < bottom


def mix(a, b, t):
    return tuple(ca + (cb - ca) * t for ca, cb in zip(a, b))


def render():
    """Returns SIZE rows, top first, of (r, g, b, a) tuples (0..255)."""
    step = 1.0 / SUPERSAMPLE
    samples = SUPERSAMPLE * SUPERSAMPLE
    rows = []
    for py in range(SIZE):
        row = []
        background = mix(BG_TOP, BG_BOTTOM, py / (SIZE - 1))
        for px in range(SIZE):
            covered = rim = ink = 0
            for sy in range(SUPERSAMPLE):
                y = py + (sy + 0.5) * step
                for sx in range(SUPERSAMPLE):
                    x = px + (sx + 0.5) * step
                    d = rounded_square_distance(x, y)
                    if d > 0.0:
                        continue
                    covered += 1
                    if d > -RIM_WIDTH:
                        rim += 1
                    elif (inside_polygon(x, y, M_OUTLINE)
                          or inside_box(x, y, CARET_BOX)):
                        ink += 1
            if covered == 0:
                row.append((0, 0, 0, 0))
                continue
            # Colour: average over the covered samples; alpha: coverage.
            plain = covered - rim - ink
            parts = ((background, plain), (RIM, rim), (LIME, ink))
            r, g, b = (int(round(sum(c[i] * n for c, n in parts) / covered))
                       for i in range(3))
            a = int(round(255 * covered / samples))
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def ico_bytes(rows):
    """A single-image 32-bit .ico: ICONDIR, one entry, DIB with AND mask."""
    width = height = SIZE
    xor_size = width * height * 4
    mask_stride = ((width + 31) // 32) * 4
    and_size = mask_stride * height
    header_size = 40
    image_size = header_size + xor_size + and_size
    image_offset = 6 + 16

    out = bytearray()
    # ICONDIR: reserved, type (1 = icon), image count.
    out += struct.pack("<HHH", 0, 1, 1)
    # ICONDIRENTRY: width, height, colour count, reserved, planes,
    # bit count, bytes in resource, image offset.
    out += struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32,
                       image_size, image_offset)
    # BITMAPINFOHEADER; the height covers the colour image and the mask.
    out += struct.pack("<IiiHHIIiiII", header_size, width, 2 * height, 1, 32,
                       0, xor_size + and_size, 0, 0, 0, 0)
    # Colour image, BGRA, bottom row first.
    for row in reversed(rows):
        for r, g, b, a in row:
            out += bytes((b, g, r, a))
    # AND mask, 1 bit per pixel (1 = transparent), bottom row first.
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    assert len(out) == image_offset + image_size
    return bytes(out)


def png_bytes(rows):
    """An 8-bit RGBA PNG, no interlace, filter type 0 on every row."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + \
            struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in rows:
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ico", metavar="OUT", help="write the .ico to OUT")
    parser.add_argument("--png", metavar="OUT", help="write a 48x48 PNG to OUT")
    args = parser.parse_args()
    if args.ico is None and args.png is None:
        here = os.path.dirname(os.path.abspath(__file__))
        args.ico = os.path.join(here, "marquill.ico")
        args.png = os.path.join(here, "marquill-48.png")
    rows = render()
    if args.ico:
        write(args.ico, ico_bytes(rows))
    if args.png:
        write(args.png, png_bytes(rows))


if __name__ == "__main__":
    main()
