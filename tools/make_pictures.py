#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the module's pictures and writes them as Windows BMP and ICO files.

    tools/make_pictures.py [--preview DIR]

Writes src/startup/res/PIJL.ico and src/form/res/SpeedButton{1,2,3}.bmp below the
repository root; with --preview also an 8x enlarged PNG of each into DIR, to look at.
The generated files are committed; run this again only after changing a drawing.
Toolbar glyphs are drawn without smoothing: the button paints the colour of the
bottom-left pixel transparent, and blended edge pixels would show as a halo.
"""

import argparse
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The 16 colours of the standard Windows palette, in palette order.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


class Canvas:
    """A grid of colour values (RGB tuples or palette indices) with a few shapes.

    A pixel belongs to a shape when at least half of a 4x4 grid of samples inside it
    does, which keeps edges crisp but places them where the geometry says."""

    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.px = [[background] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x]

    def fill(self, inside, colour):
        for y in range(self.height):
            for x in range(self.width):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                if hits >= 8:
                    self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Inclusive pixel rectangle."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.set(x, y0, colour)
            self.set(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.set(x0, y, colour)
            self.set(x1, y, colour)

    def polygon(self, points, colour):
        self.fill(lambda x, y: inside_polygon(points, x, y), colour)

    def outline(self, region, colour):
        """Pixels of `region` (a set of (x, y)) that touch a pixel outside it."""
        for (x, y) in region:
            if any((x + dx, y + dy) not in region for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                self.set(x, y, colour)

    def region(self, colour):
        return {(x, y) for y in range(self.height) for x in range(self.width) if self.px[y][x] == colour}


def inside_polygon(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def in_ring(cx, cy, r_in, r_out, x, y):
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    return r_in * r_in <= d2 <= r_out * r_out


def angle_deg(cx, cy, x, y):
    """Angle of (x, y) around the centre, 0 to the right, counting upwards (screen y down)."""
    import math
    return math.degrees(math.atan2(cy - y, x - cx)) % 360


# --- the application icon -----------------------------------------------------------

def draw_arrow():
    """16x16: a yellow triangle pointing right, black left edge, olive slanted edges."""
    c = Canvas(16, 16, None)
    c.polygon([(3, 1), (14.5, 8), (3, 15)], YELLOW)
    arrow = c.region(YELLOW)
    c.outline(arrow, OLIVE)
    for (x, y) in arrow:
        if x == min(px for px, py in arrow if py == y):
            c.set(x, y, BLACK)
    return c


def ico_16x16x4(canvas):
    """A complete .ico: header, one directory entry, BITMAPINFOHEADER, 16 colours,
    the 4-bit colour bitmap and the 1-bit AND mask (1 = transparent)."""
    w = h = 16
    xor_rows, and_rows = [], []
    for y in reversed(range(h)):  # bitmaps are stored bottom row first
        row = [canvas.get(x, y) for x in range(w)]
        nibbles = [0 if v is None else v for v in row]
        xor_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, w, 2)))
        bits = 0
        for x, v in enumerate(row):
            if v is None:
                bits |= 1 << (15 - x)
        and_rows.append(struct.pack('>H', bits) + b'\0\0')  # rows padded to 32 bits
    xor, mask = b''.join(xor_rows), b''.join(and_rows)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in VGA16)
    info = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 4, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + palette + xor + mask
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', w, h, 16, 0, 1, 4, len(image), 6 + 16)
    data = header + entry + image
    assert len(data) == 318, len(data)
    return data


# --- toolbar glyphs -----------------------------------------------------------------

def draw_euro():
    """44x32, on white: the euro sign in blue (0, 81, 230)."""
    c = Canvas(44, 32, 0)
    cx, cy = 25.0, 16.0

    def c_shape(x, y):
        a = angle_deg(cx, cy, x, y)
        return in_ring(cx, cy, 8.6, 12.6, x, y) and not (a < 42 or a > 318)

    def bars(x, y):
        return 7.5 <= x <= 27 and (12.0 <= y <= 14.4 or 17.6 <= y <= 20.0) and \
            (x - cx) ** 2 + (y - cy) ** 2 >= 0 and x <= 27 - (0 if y < 16 else 1.5)

    c.fill(lambda x, y: c_shape(x, y) or bars(x, y), 1)
    return c


def euro_palette():
    pal = [(255, 255, 255), (0, 81, 230)]
    return pal + [(0, 0, 0)] * (256 - len(pal))


OLIVE_RGB = (128, 128, 0)


def draw_waste_basket():
    """32x32 true colour, on olive: a grey waste basket full of paper, with a blue
    recycling arrow on its front."""
    bg = OLIVE_RGB
    c = Canvas(32, 32, bg)
    dark, mid, light, pale = (64, 64, 64), (150, 150, 150), (190, 190, 190), (215, 215, 215)

    # Paper scraps heaped above the rim, drawn first so the rim covers their feet.
    scraps = [
        ([(6, 11), (7, 5), (11, 3), (13, 7), (12, 11)], (255, 255, 255)),
        ([(11, 11), (13, 2), (18, 1), (19, 6), (17, 11)], (240, 240, 225)),
        ([(16, 11), (18, 4), (23, 3), (26, 8), (25, 11)], (255, 255, 255)),
        ([(9, 11), (10, 7), (15, 6), (14, 11)], (250, 236, 190)),
        ([(20, 11), (21, 7), (24, 6), (23, 11)], (225, 235, 250)),
    ]
    for points, colour in scraps:
        before = c.region(colour)
        c.polygon(points, colour)
        scrap = c.region(colour) - before
        for (x, y) in scrap:
            if any(c.get(x + dx, y + dy) == bg for dx, dy in ((1, 0), (-1, 0), (0, -1))
                   if 0 <= x + dx < 32 and 0 <= y + dy < 32):
                c.set(x, y, (110, 110, 100))
    # Crumple lines on the scraps.
    for (x, y) in [(9, 6), (10, 7), (15, 4), (16, 5), (21, 6), (22, 7), (12, 9), (19, 9)]:
        c.set(x, y, (170, 170, 160))

    # The basket: a trapezoid, wider at the top, with ribs.
    body = [(5, 12), (27, 12), (24, 30), (8, 30)]
    c.polygon(body, mid)
    basket = c.region(mid)
    for (x, y) in basket:
        if x % 4 == 1:
            c.set(x, y, light)
        elif x % 4 == 3:
            c.set(x, y, (120, 120, 120))
    c.outline(basket, dark)
    # The rim.
    c.rect(4, 10, 27, 12, pale)
    c.frame(4, 10, 27, 12, dark)

    # Recycling arrow: three quarters of a ring, its upper end turned into a head
    # that points the way round.
    blue, navy = (0, 70, 230), (0, 30, 120)
    ax, ay = 16.0, 22.0

    def ring(x, y):
        a = angle_deg(ax, ay, x, y)
        return in_ring(ax, ay, 2.4, 5.2, x, y) and not (0 <= a < 88)

    before = c.region(blue)
    c.fill(ring, blue)
    c.polygon([(15.5, 13.2), (21.8, 18.2), (15.5, 21.0)], blue)
    arrow = c.region(blue) - before
    c.outline(arrow, navy)
    return c


def draw_calculator():
    """32x32 in 16 colours, on silver: a cyan pocket calculator, yellow display,
    black keys."""
    c = Canvas(32, 32, SILVER)
    c.rect(6, 2, 25, 29, AQUA)
    # Shading on the right and bottom, for depth.
    c.rect(24, 3, 24, 28, TEAL)
    c.rect(7, 28, 24, 28, TEAL)
    c.frame(6, 2, 25, 29, BLACK)
    for x, y in ((6, 2), (25, 2), (6, 29), (25, 29)):
        c.set(x, y, SILVER)
    # Display showing a nought at its right end, as a calculator that was just switched on.
    c.rect(8, 3, 22, 11, YELLOW)
    c.frame(8, 3, 22, 11, BLACK)
    for dy, line in enumerate(["###", "#.#", "#.#", "#.#", "###"]):
        for dx, mark in enumerate(line):
            if mark == '#':
                c.set(18 + dx, 5 + dy, BLACK)
    # Keys: four rows of four.
    for row in range(4):
        for col in range(4):
            x, y = 8 + 4 * col, 13 + 4 * row
            c.rect(x, y, x + 2, y + 2, BLACK)
    return c


# --- file formats -------------------------------------------------------------------

def bmp(canvas, bits, palette=None):
    w, h = canvas.width, canvas.height
    rows = []
    for y in reversed(range(h)):
        values = [canvas.get(x, y) for x in range(w)]
        if bits == 24:
            row = b''.join(struct.pack('<BBB', b, g, r) for (r, g, b) in values)
        elif bits == 8:
            row = bytes(values)
        elif bits == 4:
            values += [0] * (len(values) % 2)
            row = bytes((values[i] << 4) | values[i + 1] for i in range(0, len(values), 2))
        else:
            raise ValueError(bits)
        rows.append(row + b'\0' * (-len(row) % 4))
    pixels = b''.join(rows)
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in (palette or []))
    offset = 14 + 40 + len(pal)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(pixels), 0, 0, len(palette or []), 0)
    return struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset) + info + pal + pixels


def png(canvas, to_rgb, scale=8):
    w, h = canvas.width * scale, canvas.height * scale
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            v = canvas.get(x // scale, y // scale)
            raw += bytes(to_rgb(v))
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    print(f"{os.path.relpath(path, ROOT)}: {len(data)} bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--preview', metavar='DIR', help='also write enlarged PNG copies into DIR')
    args = parser.parse_args()

    arrow = draw_arrow()
    euro = draw_euro()
    basket = draw_waste_basket()
    calc = draw_calculator()
    write(os.path.join(ROOT, 'src/startup/res/PIJL.ico'), ico_16x16x4(arrow))
    write(os.path.join(ROOT, 'src/form/res/SpeedButton1.bmp'), bmp(euro, 8, euro_palette()))
    write(os.path.join(ROOT, 'src/form/res/SpeedButton2.bmp'), bmp(basket, 24))
    write(os.path.join(ROOT, 'src/form/res/SpeedButton3.bmp'), bmp(calc, 4, VGA16))

    if args.preview:
        checker = lambda v: (200, 200, 255, 255) if v is None else VGA16[v] + (255,)
        pal = euro_palette()
        previews = {
            'PIJL.png': (arrow, checker),
            'SpeedButton1.png': (euro, lambda v: pal[v] + (255,)),
            'SpeedButton2.png': (basket, lambda v: v + (255,)),
            'SpeedButton3.png': (calc, lambda v: VGA16[v] + (255,)),
        }
        for name, (canvas, to_rgb) in previews.items():
            write(os.path.join(os.path.abspath(args.preview), name), png(canvas, to_rgb))


if __name__ == '__main__':
    main()
