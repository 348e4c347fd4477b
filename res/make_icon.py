#!/usr/bin/env python3
"""Draws the Marquill icon and writes it as .ico, .png and .svg.

The picture (drawn on a 48 x 48 grid): a dark rounded square holding a bold
lime-green "M" followed by an underscore caret, as if the letter had just been
typed.

Usage:
  make_icon.py                  writes marquill.ico (48 x 48, the program's own
                                icon) next to this script, and the desktop's
                                icons into icons/ beside it: marquill-N.png at
                                each size N of HICOLOR_SIZES and marquill.svg
  make_icon.py --ico OUT        writes only the .ico to OUT
  make_icon.py --png OUT [--size N]
                                writes only an N x N PNG (48 unless told) to OUT
  make_icon.py --svg OUT        writes only the scalable picture to OUT
  (--ico, --png and --svg may be combined)

Standard library only; the output is byte-for-byte the same on every run.
"""

import argparse
import os
import struct
import zlib

SIZE = 48  # the grid the picture is drawn on, and the .ico's size
# The sizes a desktop looks for in the hicolor icon theme.
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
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


def render(size=SIZE):
    """Returns `size` rows, top first, of (r, g, b, a) tuples (0..255): the
    picture scaled from its grid to size x size pixels."""
    step = 1.0 / SUPERSAMPLE
    scale = SIZE / size  # grid units per pixel; exactly 1 at the grid's own size
    samples = SUPERSAMPLE * SUPERSAMPLE
    rows = []
    for py in range(size):
        row = []
        background = mix(BG_TOP, BG_BOTTOM, py / (size - 1))
        for px in range(size):
            covered = rim = ink = 0
            for sy in range(SUPERSAMPLE):
                y = (py + (sy + 0.5) * step) * scale
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) * step) * scale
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
    """An 8-bit RGBA PNG of the square picture `rows`, no interlace, filter
    type 0 on every row."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + \
            struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in rows:
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)
    size = len(rows)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def hex_colour(colour):
    return "#%02x%02x%02x" % colour


def svg_text():
    """The same picture as a scalable SVG, in the grid's own units. The
    background's gradient runs from the centre of the top pixel row to that of
    the bottom one, like the rendered rows; the rim is the band one unit wide
    just inside the rounded square, drawn as a stroke along its middle."""
    inner = INSET + RIM_WIDTH / 2
    m_points = " ".join("%g,%g" % point for point in M_OUTLINE)
    left, top, right, bottom = CARET_BOX
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
        'viewBox="0 0 %d %d">\n' % (SIZE, SIZE, SIZE, SIZE) +
        '  <title>Marquill</title>\n'
        '  <defs>\n'
        '    <linearGradient id="background" gradientUnits="userSpaceOnUse" '
        'x1="0" y1="0.5" x2="0" y2="%g">\n' % (SIZE - 0.5) +
        '      <stop offset="0" stop-color="%s"/>\n' % hex_colour(BG_TOP) +
        '      <stop offset="1" stop-color="%s"/>\n' % hex_colour(BG_BOTTOM) +
        '    </linearGradient>\n'
        '  </defs>\n'
        '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" '
        % (inner, inner, SIZE - 2 * inner, SIZE - 2 * inner,
           RADIUS - RIM_WIDTH / 2) +
        'fill="url(#background)" stroke="%s" stroke-width="%g"/>\n'
        % (hex_colour(RIM), RIM_WIDTH) +
        '  <polygon points="%s" fill="%s"/>\n' % (m_points, hex_colour(LIME)) +
        '  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>\n'
        % (left, top, right - left, bottom - top, hex_colour(LIME)) +
        '</svg>\n')


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ico", metavar="OUT", help="write the .ico to OUT")
    parser.add_argument("--png", metavar="OUT", help="write a PNG to OUT")
    parser.add_argument("--size", type=int, default=SIZE,
                        help="the PNG's width and height (default %d)" % SIZE)
    parser.add_argument("--svg", metavar="OUT", help="write the SVG to OUT")
    args = parser.parse_args()
    if args.size < 2:
        parser.error("--size must be 2 or more")
    if args.ico is None and args.png is None and args.svg is None:
        here = os.path.dirname(os.path.abspath(__file__))
        icons = os.path.join(here, "icons")
        os.makedirs(icons, exist_ok=True)
        write(os.path.join(here, "marquill.ico"), ico_bytes(render()))
        for size in HICOLOR_SIZES:
            write(os.path.join(icons, "marquill-%d.png" % size),
                  png_bytes(render(size)))
        write(os.path.join(icons, "marquill.svg"), svg_text().encode())
        return
    if args.ico:
        write(args.ico, ico_bytes(render()))
    if args.png:
        write(args.png, png_bytes(render(args.size)))
    if args.svg:
        write(args.svg, svg_text().encode())


if __name__ == "__main__":
    main()
