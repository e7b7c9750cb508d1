#!/usr/bin/env python3
"""Draws the main window's mouse cursors: 32 x 32 monochrome .cur files with their hot spots.

Pan (an open hand), Blank (nothing), Move and Copy (the arrow with a page, Copy with a plus),
Goto (the arrow with a folder), Cross (cross-hairs), MoveNonDrag and CopyNonDrag (the page and
the plus without the arrow, for moves that are not drags), Drag (the arrow with an empty box:
a drag whose drop asks what to do).
Usage: make_cursors.py OUT_DIR
"""
import os
import struct
import sys

N = 32
ARROW = [
    "B",
    "BB",
    "BWB",
    "BWWB",
    "BWWWB",
    "BWWWWB",
    "BWWWWWB",
    "BWWWWWWB",
    "BWWWWWWWB",
    "BWWWWWWWWB",
    "BWWWWWBBBBB",
    "BWWBWWB",
    "BWB.BWWB",
    "BB..BWWB",
    "B....BWWB",
    ".....BWWB",
    "......BB",
]
HAND = [
    ".....BB.........",
    "....BWWBBB......",
    "....BWWBWWBBB...",
    "....BWWBWWBWWB..",
    "....BWWBWWBWWBB.",
    "....BWWBWWBWWBWB",
    "BBB.BWWWWWWWWBWB",
    "BWWBBWWWWWWWWWWB",
    "BWWWBWWWWWWWWWWB",
    ".BWWWWWWWWWWWWWB",
    "..BWWWWWWWWWWWWB",
    "..BWWWWWWWWWWWB.",
    "...BWWWWWWWWWWB.",
    "....BWWWWWWWWB..",
    ".....BWWWWWWWB..",
    ".....BBBBBBBBB..",
]


class Cursor:
    def __init__(self, hot=(0, 0)):
        self.px = [["."] * N for _ in range(N)]
        self.hot = hot

    def put(self, rows, x0, y0):
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if c != ".":
                    self.px[y0 + y][x0 + x] = c

    def box(self, x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                self.px[y][x] = "B" if edge else "W"

    def plus(self, cx, cy):
        self.box(cx - 4, cy - 4, cx + 4, cy + 4)
        for d in range(-2, 3):
            self.px[cy][cx + d] = "B"
            self.px[cy + d][cx] = "B"

    def folder(self, x0, y0):
        self.box(x0, y0 + 2, x0 + 11, y0 + 9)
        for x in range(x0, x0 + 5):
            self.px[y0 + 1][x] = "B"
        self.px[y0 + 2][x0 + 5] = "B"


def page(c, x0, y0):
    c.box(x0, y0, x0 + 9, y0 + 11)
    for y in (y0 + 3, y0 + 5, y0 + 7):
        for x in range(x0 + 2, x0 + 8):
            c.px[y][x] = "B"


def make():
    cursors = {}
    c = Cursor((8, 8))
    c.put(HAND, 0, 0)
    cursors["pan"] = c
    cursors["blank"] = Cursor((0, 0))
    c = Cursor((0, 0))
    c.put(ARROW, 0, 0)
    page(c, 12, 16)
    cursors["move"] = c
    c = Cursor((0, 0))
    c.put(ARROW, 0, 0)
    page(c, 12, 16)
    c.plus(25, 25)
    cursors["copy"] = c
    c = Cursor((0, 0))
    c.put(ARROW, 0, 0)
    c.folder(13, 17)
    cursors["goto"] = c
    c = Cursor((15, 15))
    for d in range(0, 31):
        if abs(d - 15) > 2:
            c.px[15][d] = "B"
            c.px[d][15] = "B"
    cursors["cross"] = c
    c = Cursor((0, 0))
    page(c, 0, 0)
    cursors["movenondrag"] = c
    c = Cursor((0, 0))
    page(c, 0, 0)
    c.plus(13, 13)
    cursors["copynondrag"] = c
    c = Cursor((0, 0))
    c.put(ARROW, 0, 0)
    c.box(12, 17, 23, 25)
    cursors["drag"] = c
    return cursors


def write_cur(path, cur):
    xor_rows, and_rows = [], []
    for y in range(N - 1, -1, -1):  # bottom-up
        xb, ab = 0, 0
        for x in range(N):
            c = cur.px[y][x]
            xb = (xb << 1) | (1 if c == "W" else 0)
            ab = (ab << 1) | (1 if c == "." else 0)
        xor_rows.append(struct.pack(">I", xb))
        and_rows.append(struct.pack(">I", ab))
    info = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", N, N, 0, 0, cur.hot[0], cur.hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, cur in make().items():
        write_cur(os.path.join(out, name + ".cur"), cur)


if __name__ == "__main__":
    main()
