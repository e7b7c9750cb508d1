#!/usr/bin/env python3
"""Draws the splash picture: splash.bmp, 400 x 220 pixels, 24 bits per pixel.

A night-blue to violet sky with a few four-pointed sparkles, a small stack of framed photographs
on the right and the program's name in large capitals on the left (a 5 x 7 block font, scaled
up). Every pixel is sampled 3 x 3 times, so edges are smooth. The splash and the about window
show it; the splash writes the version below it.
Usage: make_splash.py OUT_DIR
"""
import math
import os
import sys

from bmp24 import write_bmp24

W, H = 400, 220
SAMPLES = 3

TOP, BOTTOM = (0x0E, 0x16, 0x36), (0x3C, 0x1E, 0x5E)
GOLD, GOLD_EDGE = (0xF6, 0xD8, 0x7A), (0xB0, 0x84, 0x30)
FRAME = (0xF2, 0xF0, 0xE8)

# 5 x 7 capitals, rows top to bottom, "#" lit.
FONT = {
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
}
TITLE = "GLIMMORA"
CELL = 4.2           # one font dot, in pixels
TITLE_X, TITLE_Y = 22.0, 60.0

SPARKLES = [(52, 30, 9), (190, 22, 6), (250, 150, 5), (120, 168, 7), (372, 24, 8), (30, 190, 4), (300, 200, 5)]

# Photographs: centre, half size, angle in degrees, and the two colours of their landscape.
PHOTOS = [
    ((318, 112), (52, 40), -14, (0x58, 0x8C, 0xD8), (0x2C, 0x7A, 0x3A)),
    ((330, 120), (52, 40), 6, (0xF0, 0x9C, 0x58), (0x7A, 0x3C, 0x6A)),
    ((322, 128), (52, 40), -3, (0x74, 0xB8, 0xE8), (0x3A, 0x8A, 0x42)),
]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def title_hit(x, y):
    """Whether the point lies on a dot of the title."""
    col = (x - TITLE_X) / CELL
    row = (y - TITLE_Y) / CELL
    if row < 0 or row >= 7 or col < 0:
        return False
    letter, dx = divmod(int(col), 6)
    if letter >= len(TITLE) or dx >= 5:
        return False
    return FONT[TITLE[letter]][int(row)][dx] == "#"


def sparkle(x, y):
    """Brightness 0..1 of the sparkles at the point."""
    best = 0.0
    for cx, cy, r in SPARKLES:
        dx, dy = abs(x - cx), abs(y - cy)
        ray = max(0.0, 1 - (dx / r + dy / (r * 0.18))) + max(0.0, 1 - (dy / r + dx / (r * 0.18)))
        glow = max(0.0, 1 - math.hypot(dx, dy) / (r * 0.7)) * 0.6
        best = max(best, min(1.0, ray + glow))
    return best


def photo(x, y):
    """The colour of the topmost photograph at the point, or None."""
    for (cx, cy), (hw, hh), angle, sky, land in reversed(PHOTOS):
        a = math.radians(angle)
        u = (x - cx) * math.cos(a) + (y - cy) * math.sin(a)
        v = -(x - cx) * math.sin(a) + (y - cy) * math.cos(a)
        if abs(u) > hw or abs(v) > hh:
            continue
        if abs(u) > hw - 5 or abs(v) > hh - 5:
            return FRAME
        hill = 8 * math.sin(u / 11.0) + 6
        if v > hill:
            return mix(land, (0, 0, 0), min(0.5, (v - hill) / 60))
        return mix(sky, (0xFF, 0xFF, 0xFF), max(0.0, (v + hh) / (2 * hh)) * 0.5)
    return None


def colour_at(x, y):
    c = photo(x, y)
    if c is not None:
        return c
    if title_hit(x, y):
        return mix(GOLD, GOLD_EDGE, (y - TITLE_Y) / (7 * CELL))
    back = mix(TOP, BOTTOM, y / H)
    if title_hit(x - 2, y - 2):  # the title's shadow
        back = mix(back, (0, 0, 0), 0.55)
    # A faint line under the title.
    if abs(y - (TITLE_Y + 7 * CELL + 12)) < 0.8 and TITLE_X <= x <= TITLE_X + 6 * CELL * len(TITLE) - CELL:
        back = mix(back, GOLD, 0.6)
    return mix(back, (0xFF, 0xFF, 0xF0), sparkle(x, y))


def draw():
    px = []
    step = 1.0 / SAMPLES
    for py in range(H):
        row = []
        for pxl in range(W):
            acc = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(pxl + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    for i in range(3):
                        acc[i] += c[i]
            n = SAMPLES * SAMPLES
            row.append(tuple(v // n for v in acc))
        px.append(row)
    return px




def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp24(os.path.join(out, "splash.bmp"), draw())


if __name__ == "__main__":
    main()
