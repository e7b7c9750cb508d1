#!/usr/bin/env python3
"""Draws the program's icons: the main icon and one page icon per image file type.

Each .ico holds a 32x32 and a 16x16 image, 32 bits with alpha. Usage: make_icons.py OUT_DIR
"""
import os
import struct
import sys

# resource number -> (name, band colour); the numbers are the ones the .rc file uses.
FILE_TYPES = {
    100: ("stealth", (0x40, 0x40, 0x48)),
    103: ("wpg", (0x80, 0x40, 0xA0)),
    104: ("dcx", (0xC0, 0x60, 0x20)),
    105: ("dib", (0x20, 0x60, 0xC0)),
    106: ("fpx", (0x20, 0xA0, 0xA0)),
    107: ("gif", (0x20, 0xA0, 0x40)),
    108: ("img", (0x90, 0x90, 0x20)),
    109: ("jpeg", (0xD0, 0x30, 0x30)),
    110: ("pcd", (0xE0, 0xA0, 0x00)),
    111: ("pcx", (0xC0, 0x80, 0x40)),
    112: ("png", (0x30, 0x80, 0x30)),
    113: ("rle", (0x40, 0x40, 0xC0)),
    114: ("tga", (0xA0, 0x20, 0x80)),
    115: ("tiff", (0x60, 0x60, 0x60)),
    116: ("bmp", (0x10, 0x40, 0x90)),
}


def blank(n):
    return [[(0, 0, 0, 0)] * n for _ in range(n)]


def page(n, band):
    """A white page with a folded corner and a coloured band holding a small landscape."""
    img = blank(n)
    s = n / 32.0
    left, right, top, bottom, fold = int(5 * s), int(26 * s), int(2 * s), int(29 * s), int(7 * s)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x > right - fold and y < top + fold and (x - (right - fold)) > (y - top):
                continue
            edge = x in (left, right) or y in (top, bottom)
            img[y][x] = (0x50, 0x50, 0x50, 255) if edge else (255, 255, 255, 255)
    for d in range(fold + 1):  # the fold line
        img[top + d][right - fold + d] = (0x50, 0x50, 0x50, 255)
    b0, b1 = int(14 * s), int(25 * s)
    for y in range(b0, b1 + 1):
        for x in range(left + 2, right - 1):
            img[y][x] = band + (255,)
    # a hill and a sun in the band
    for x in range(left + 2, right - 1):
        h = b1 - int((1 - abs((x - (left + right) / 2) / ((right - left) / 2))) * 5 * s)
        for y in range(max(h, b0), b1 + 1):
            img[y][x] = (0xF0, 0xF0, 0xF0, 255)
    cx, cy, r = right - int(6 * s), b0 + int(3 * s), max(1, int(2 * s))
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = (0xFF, 0xE0, 0x40, 255)
    return img


def main_icon(n):
    """A framed picture: sky, a sun, two hills."""
    img = blank(n)
    s = n / 32.0
    m = int(2 * s)
    for y in range(m, n - m):
        for x in range(m, n - m):
            frame = x < m + max(1, int(2 * s)) or x >= n - m - max(1, int(2 * s)) or \
                y < m + max(1, int(2 * s)) or y >= n - m - max(1, int(2 * s))
            if frame:
                img[y][x] = (0x8B, 0x5A, 0x2B, 255)
            else:
                t = (y - m) / (n - 2 * m)
                img[y][x] = (int(0x60 + 0x60 * t), int(0xA0 + 0x40 * t), 0xFF, 255)
    inner0, inner1 = m + max(1, int(2 * s)), n - m - max(1, int(2 * s))
    for x in range(inner0, inner1):
        for (c, w, hgt, col) in ((0.3, 0.5, 0.45, (0x30, 0x90, 0x30)), (0.75, 0.45, 0.35, (0x20, 0x70, 0x20))):
            cx = inner0 + c * (inner1 - inner0)
            d = abs(x - cx) / (w * (inner1 - inner0))
            if d < 1:
                top = int(inner1 - (1 - d * d) * hgt * (inner1 - inner0))
                for y in range(top, inner1):
                    img[y][x] = col + (255,)
    cx, cy, r = int(inner0 + 0.7 * (inner1 - inner0)), int(inner0 + 0.28 * (inner1 - inner0)), max(1, int(3 * s))
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and img[y][x][1] > 0x90:
                img[y][x] = (0xFF, 0xD8, 0x30, 255)
    return img


def dib(img):
    n = len(img)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in range(n - 1, -1, -1):
        for (r, g, b, a) in img[y]:
            pixels += bytes((b, g, r, a))
    mask_row = ((n + 31) // 32) * 4
    mask = bytearray()
    for y in range(n - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(n):
            if img[y][x][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, draw):
    images = [dib(draw(32)), dib(draw(16))]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_ico(os.path.join(out, "main.ico"), main_icon)
    for number, (name, band) in FILE_TYPES.items():
        write_ico(os.path.join(out, f"{name}.ico"), lambda n, b=band: page(n, b))


if __name__ == "__main__":
    main()
