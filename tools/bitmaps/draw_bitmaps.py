#!/usr/bin/env python3
"""Draws the driver's three database button bitmaps.

Usage: draw_bitmaps.py [--check] [output dir]   (default: driver/resources/bitmaps)
With --check, writes nothing and fails when the files there differ from a
fresh drawing.

Each bitmap is a 142 x 43 push button in 16 colours (4 bits per pixel,
uncompressed, the 16-entry standard palette): a grey face with a small
dark-blue emblem, a square beside a triangle, on the left and the words
SAP R/3 on the right.
  sapbmpu.bmp  raised button
  sapbmps.bmp  pressed button: sunken edge, face shifted down and right
  sapbmpx.bmp  disabled button: emblem and words in grey, etched
The output is deterministic, so the committed files can be checked against
a fresh run.
"""

import os
import struct
import sys

WIDTH, HEIGHT = 142, 43

# The 16-colour standard palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GREY, WHITE = 0, 4, 7, 8, 15

# A 5 x 7 pixel font for the letters the button needs.
GLYPHS = {
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    " ": ["000", "000", "000", "000", "000", "000", "000"],
}
SCALE = 2  # each font pixel is 2 x 2 pixels
GAP = 2  # pixels between letters
LABEL = "SAP R/3"


class Canvas:
    def __init__(self, colour):
        self.pixels = [[colour] * WIDTH for _ in range(HEIGHT)]

    def set(self, x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def hline(self, x0, x1, y, colour):
        self.fill(x0, y, x1, y, colour)

    def vline(self, x, y0, y1, colour):
        self.fill(x, y0, x, y1, colour)


def frame(c, raised):
    """The button's two-pixel edge: light top-left and dark bottom-right
    when raised, the other way round when pressed."""
    r, b = WIDTH - 1, HEIGHT - 1
    if raised:
        outer_tl, inner_tl, outer_br, inner_br = SILVER, WHITE, BLACK, GREY
    else:
        outer_tl, inner_tl, outer_br, inner_br = BLACK, GREY, WHITE, SILVER
    c.hline(0, r, 0, outer_tl)
    c.vline(0, 0, b, outer_tl)
    c.hline(1, r - 1, 1, inner_tl)
    c.vline(1, 1, b - 1, inner_tl)
    c.hline(0, r, b, outer_br)
    c.vline(r, 0, b, outer_br)
    c.hline(1, r - 1, b - 1, inner_br)
    c.vline(r - 1, 1, b - 1, inner_br)


def label_width():
    width = 0
    for ch in LABEL:
        width += len(GLYPHS[ch][0]) * SCALE + GAP
    return width - GAP


def content(c, dx, dy, colour_emblem, colour_text):
    """The emblem and the words, moved by (dx, dy)."""
    top = (HEIGHT - 7 * SCALE) // 2 + dy
    bottom = top + 7 * SCALE - 1  # emblem and words share the base line
    size = 12
    # The square.
    left = 9 + dx
    c.fill(left, bottom - size + 1, left + size - 1, bottom, colour_emblem)
    # The triangle beside it, pointing up.
    tleft = left + size + 3
    twidth = 15
    mid = tleft + twidth // 2
    for row in range(size):
        half = (row * (twidth // 2)) // (size - 1)
        c.hline(mid - half, mid + half, bottom - size + 1 + row, colour_emblem)
    # The words, right-aligned.
    x = WIDTH - 11 - label_width() + dx
    for ch in LABEL:
        rows = GLYPHS[ch]
        for gy, line in enumerate(rows):
            for gx, bit in enumerate(line):
                if bit == "1":
                    c.fill(x + gx * SCALE, top + gy * SCALE,
                           x + gx * SCALE + SCALE - 1, top + gy * SCALE + SCALE - 1, colour_text)
        x += len(rows[0]) * SCALE + GAP


def raised():
    c = Canvas(SILVER)
    frame(c, True)
    content(c, 0, 0, NAVY, BLACK)
    return c


def pressed():
    c = Canvas(SILVER)
    frame(c, False)
    content(c, 1, 1, NAVY, BLACK)
    return c


def disabled():
    c = Canvas(SILVER)
    frame(c, True)
    content(c, 1, 1, WHITE, WHITE)  # the etched highlight
    content(c, 0, 0, GREY, GREY)
    return c


def bmp_bytes(canvas):
    row_bytes = ((WIDTH * 4 + 31) // 32) * 4
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        line = canvas.pixels[y]
        packed = bytearray()
        for x in range(0, WIDTH, 2):
            hi = line[x]
            lo = line[x + 1] if x + 1 < WIDTH else 0
            packed.append((hi << 4) | lo)
        packed.extend(b"\0" * (row_bytes - len(packed)))
        rows.append(bytes(packed))
    pixels = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    file_header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(pixels),
                              2835, 2835, 16, 16)
    return file_header + info_header + palette + pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "driver", "resources", "bitmaps")
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    out_dir = args[0] if args else default
    stale = []
    if not check:
        os.makedirs(out_dir, exist_ok=True)
    for name, draw in (("sapbmpu.bmp", raised), ("sapbmps.bmp", pressed), ("sapbmpx.bmp", disabled)):
        path = os.path.join(out_dir, name)
        data = bmp_bytes(draw())
        if check:
            with open(path, "rb") as f:
                if f.read() != data:
                    stale.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    for path in stale:
        print(f"{path} differs from what tools/bitmaps/draw_bitmaps.py draws", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
