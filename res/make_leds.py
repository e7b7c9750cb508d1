#!/usr/bin/env python3
"""Draws the digit strips of the LED read-outs: leds.bmp (green on black) and lcds.bmp (dark on
grey-green), each 188 x 32 pixels, 8 bits per pixel.

Cells, all 32 pixels high: digit d at x 16d to 16d + 16, the blank cell (every segment unlit) at
160 to 176, the lit point at 177 to 181 and the dark point at 183 to 187. The read-out copies
cells side by side, so each cell is drawn on its own and nothing spills into its neighbours.
Segments are seven slanted hexagonal bars, smoothed by sampling each pixel 4 x 4 times; unlit
segments stay faintly visible, as on a real display.
Usage: make_leds.py OUT_DIR
"""
import os
import struct
import sys

W, H = 188, 32
CELL = 16
BLANK_X = 160
LIT_POINT_X, DARK_POINT_X, POINT_W = 177, 183, 4

# Segments lit per digit (a top, b upper right, c lower right, d bottom, e lower left,
# f upper left, g middle).
DIGITS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]

# Segment geometry in cell coordinates before slanting (pixel centres at i + 0.5).
X_LEFT, X_RIGHT = 3.6, 12.0
Y_TOP, Y_MID, Y_BOTTOM = 4.0, 16.0, 28.0
HALF_THICK = 1.35
GAP = 0.55
SLANT = 0.09  # x shift per pixel above the middle line
SAMPLES = 4

STYLES = {
    "leds": {"back": (0, 0, 0), "ghost": (0x10, 0x2A, 0x12), "lit": (0x48, 0xFF, 0x58),
             "core": (0xC8, 0xFF, 0xC8), "glow": (0x18, 0x70, 0x20), "shadow": None},
    "lcds": {"back": (0xA4, 0xB4, 0x8C), "ghost": (0x98, 0xA8, 0x82), "lit": (0x1C, 0x24, 0x1A),
             "core": None, "glow": None, "shadow": (0x84, 0x94, 0x70)},
}


def segments():
    """name -> (centre x, centre y, half length, horizontal)."""
    cx = (X_LEFT + X_RIGHT) / 2
    hx = (X_RIGHT - X_LEFT) / 2 - GAP
    hy_up = (Y_MID - Y_TOP) / 2 - GAP
    hy_down = (Y_BOTTOM - Y_MID) / 2 - GAP
    return {
        "a": (cx, Y_TOP, hx, True),
        "g": (cx, Y_MID, hx, True),
        "d": (cx, Y_BOTTOM, hx, True),
        "f": (X_LEFT, (Y_TOP + Y_MID) / 2, hy_up, False),
        "b": (X_RIGHT, (Y_TOP + Y_MID) / 2, hy_up, False),
        "e": (X_LEFT, (Y_MID + Y_BOTTOM) / 2, hy_down, False),
        "c": (X_RIGHT, (Y_MID + Y_BOTTOM) / 2, hy_down, False),
    }


def inside_segment(seg, x, y, grow=0.0):
    cx, cy, half, horizontal = seg
    x += (y - Y_MID) * SLANT  # undo the slant: the top leans right
    dx, dy = abs(x - cx), abs(y - cy)
    if not horizontal:
        dx, dy = dy, dx
    t = HALF_THICK + grow
    return dy <= t and dx + dy <= half + grow


def coverage(width, test):
    """Fraction of each pixel's samples for which test(x, y) holds."""
    grid = [[0.0] * width for _ in range(H)]
    step = 1.0 / SAMPLES
    for py in range(H):
        for px in range(width):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if test(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                        hits += 1
            grid[py][px] = hits / (SAMPLES * SAMPLES)
    return grid


def blur(grid, radius):
    width = len(grid[0])
    out = [[0.0] * width for _ in range(H)]
    for y in range(H):
        for x in range(width):
            total = weight = 0.0
            for yy in range(y - radius, y + radius + 1):
                for xx in range(x - radius, x + radius + 1):
                    if 0 <= yy < H and 0 <= xx < width:
                        w = 1.0 / (1 + (xx - x) ** 2 + (yy - y) ** 2)
                        total += grid[yy][xx] * w
                    weight += 1.0 / (1 + (xx - x) ** 2 + (yy - y) ** 2)
            out[y][x] = total / weight
    return out


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def quantise(v, levels=8):
    return round(max(0.0, min(1.0, v)) * levels) / levels


def shade(style, lit, ghost, width):
    """The cell's colours from the coverage of its lit and unlit parts."""
    glow = blur(lit, 2) if style["glow"] else None
    core = None
    if style["core"]:
        # A brighter line along the middle of each lit bar.
        core = [[max(0.0, v - 0.75) * 4 for v in row] for row in lit]
    rows = []
    for y in range(H):
        row = []
        for x in range(width):
            c = style["back"]
            if style["shadow"] and y > 0 and x > 0:
                c = mix(c, style["shadow"], quantise(lit[y - 1][x - 1] * 0.8, 4))
            if glow:
                c = mix(c, style["glow"], quantise(glow[y][x] * 0.9, 6))
            c = mix(c, style["ghost"], quantise(ghost[y][x]))
            c = mix(c, style["lit"], quantise(lit[y][x]))
            if core:
                c = mix(c, style["core"], quantise(core[y][x] * 0.6, 4))
            row.append(c)
        rows.append(row)
    return rows


def digit_cell(style, on):
    segs = segments()
    lit = coverage(CELL, lambda x, y: any(inside_segment(segs[s], x, y) for s in on))
    ghost = coverage(CELL, lambda x, y: any(inside_segment(segs[s], x, y) for s in "abcdefg" if s not in on))
    return shade(style, lit, ghost, CELL)


def point_cell(style, is_lit):
    cx, cy, r = POINT_W / 2, Y_BOTTOM + 0.2, 1.45

    def dot(x, y):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    full = coverage(POINT_W, dot)
    empty = [[0.0] * POINT_W for _ in range(H)]
    return shade(style, full, empty, POINT_W) if is_lit else shade(style, empty, full, POINT_W)


def draw_strip(style):
    px = [[style["back"]] * W for _ in range(H)]

    def put(x0, cell):
        for y in range(H):
            for x, c in enumerate(cell[y]):
                px[y][x0 + x] = c

    for d, on in enumerate(DIGITS):
        put(d * CELL, digit_cell(style, on))
    put(BLANK_X, digit_cell(style, ""))
    put(LIT_POINT_X, point_cell(style, True))
    put(DARK_POINT_X, point_cell(style, False))
    return px


def write_bmp8(path, px):
    colours = sorted({c for row in px for c in row})
    if len(colours) > 256:
        raise SystemExit("%s: %d colours do not fit a palette" % (path, len(colours)))
    index = {c: i for i, c in enumerate(colours)}
    row_bytes = (W + 3) // 4 * 4
    data = bytearray()
    for y in range(H - 1, -1, -1):  # bottom-up
        line = bytes(index[c] for c in px[y])
        data += line + bytes(row_bytes - len(line))
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in colours)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(data), 2835, 2835, len(colours), 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, style in STYLES.items():
        write_bmp8(os.path.join(out, name + ".bmp"), draw_strip(style))


if __name__ == "__main__":
    main()
