#!/usr/bin/env python3
"""Draws the sample pictures that scripts/run.sh opens when it is given no folder.

Every picture is computed here (skies, fractals, tilings, shapes) and written through
ImageMagick's `convert` in one of the formats the program reads: JPEG, PNG, GIF, BMP, TIFF,
Targa and PCX. The output is committed; run this again only to change the pictures.

Usage: make_samples.py [OUT_DIR]   (default: the samples folder beside res/)
"""
import colorsys
import math
import os
import random
import shutil
import subprocess
import sys


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (r * 255, g * 255, b * 255)


def ramp(stops, t):
    """Colour at t (0..1) along evenly spaced colour stops."""
    t = min(max(t, 0.0), 1.0) * (len(stops) - 1)
    i = min(int(t), len(stops) - 2)
    return mix(stops[i], stops[i + 1], t - i)


def edge(d):
    """Coverage of a shape at signed distance d (negative inside), one pixel of soft edge."""
    return min(max(0.5 - d, 0.0), 1.0)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0, 0, 0)] * (w * h)

    def paint(self, f):
        """Each pixel from f(x, y, u, v) with u, v in 0..1 across and down."""
        w, h = self.w, self.h
        for y in range(h):
            v = y / (h - 1)
            row = y * w
            for x in range(w):
                self.px[row + x] = f(x, y, x / (w - 1), v)

    def over(self, f):
        """f(x, y, c) returns the new colour given the old one."""
        w = self.w
        for y in range(self.h):
            for x in range(w):
                i = y * w + x
                self.px[i] = f(x, y, self.px[i])

    def disc(self, cx, cy, r, colour, alpha=1.0):
        x0, x1 = max(int(cx - r - 1), 0), min(int(cx + r + 2), self.w)
        y0, y1 = max(int(cy - r - 1), 0), min(int(cy + r + 2), self.h)
        for y in range(y0, y1):
            for x in range(x0, x1):
                a = edge(math.hypot(x - cx, y - cy) - r) * alpha
                if a > 0:
                    i = y * self.w + x
                    self.px[i] = mix(self.px[i], colour, a)

    def ppm(self):
        data = bytearray()
        for c in self.px:
            data += bytes((clamp(c[0]), clamp(c[1]), clamp(c[2])))
        return b"P6 %d %d 255\n" % (self.w, self.h) + bytes(data)


# ---- the pictures -------------------------------------------------------------------------


def sunset(w, h, seed):
    c = Canvas(w, h)
    sky = [(40, 20, 90), (180, 50, 110), (250, 120, 60), (255, 210, 120)]
    horizon = 0.62
    sun_x, sun_y, sun_r = w * (0.3 + 0.4 * (seed % 3) / 2), h * 0.5, h * 0.13

    def ridge(x, k):
        return h * (0.48 + 0.05 * k + 0.05 * math.sin(x / w * (5 + k) + seed + k)
                    + 0.025 * math.sin(x / w * (17 + 3 * k) + k))

    def f(x, y, u, v):
        if v < horizon:
            col = ramp(sky, v / horizon)
        else:  # water: the sky mirrored, darker, with ripples
            m = (2 * horizon - v) + 0.01 * math.sin(y * 1.3 + x * 0.05)
            col = mix(ramp(sky, m / horizon), (20, 20, 60), 0.35 + 0.4 * (v - horizon))
        return col

    c.paint(f)
    c.disc(sun_x, sun_y, sun_r, (255, 240, 190))
    for y in range(int(h * horizon), h):  # the sun's path on the water
        for x in range(int(sun_x - sun_r), int(sun_x + sun_r)):
            if 0 <= x < w and (y + x // 7) % 5 < 2:
                i = y * w + x
                c.px[i] = mix(c.px[i], (255, 220, 150), 0.6 * (1 - abs(x - sun_x) / sun_r))
    for k, shade in ((0, (90, 40, 100)), (1, (50, 25, 70)), (2, (25, 15, 40))):
        for x in range(w):
            top = ridge(x, k)
            for y in range(int(top), int(h * horizon) + 1):
                if 0 <= y < h:
                    i = y * w + x
                    c.px[i] = mix(c.px[i], shade, edge(top - y))
    return c


def mandelbrot(w, h, seed):
    c = Canvas(w, h)
    cx, cy, span = [(-0.6, 0.0, 3.0), (-0.7453, 0.1127, 0.012), (-1.25, 0.02, 0.3)][seed % 3]
    iters = 120
    palette = [(0, 7, 100), (32, 107, 203), (237, 255, 255), (255, 170, 0), (120, 2, 0), (0, 7, 100)]

    def f(x, y, u, v):
        zr = zi = 0.0
        cr = cx + (u - 0.5) * span
        ci = cy + (v - 0.5) * span * h / w
        for n in range(iters):
            zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
            m = zr * zr + zi * zi
            if m > 256:
                smooth = n + 1 - math.log(math.log(m) / 2 / math.log(2)) / math.log(2)
                return ramp(palette, (smooth / 40.0) % 1.0)
        return (0, 0, 0)

    c.paint(f)
    return c


def julia(w, h, seed):
    c = Canvas(w, h)
    kr, ki = [(-0.8, 0.156), (0.285, 0.01), (-0.4, 0.6)][seed % 3]
    base = 0.55 + 0.15 * seed

    def f(x, y, u, v):
        zr = (u - 0.5) * 3.2
        zi = (v - 0.5) * 3.2 * h / w
        for n in range(80):
            zr, zi = zr * zr - zi * zi + kr, 2 * zr * zi + ki
            if zr * zr + zi * zi > 4:
                t = n / 80.0
                return hsv(base + t * 1.5, 0.8, min(1.0, 0.15 + t * 4))
        return (10, 10, 30)

    c.paint(f)
    return c


def colour_wheel(w, h, seed):
    c = Canvas(w, h)
    r = min(w, h) * 0.45

    def f(x, y, u, v):
        dx, dy = x - w / 2, y - h / 2
        d = math.hypot(dx, dy)
        back = mix((235, 235, 240), (180, 185, 200), v)
        if d > r + 1:
            return back
        col = hsv(math.atan2(dy, dx) / (2 * math.pi), min(d / r, 1.0), 1.0)
        return mix(back, col, edge(d - r))

    c.paint(f)
    return c


def rings(w, h, seed):
    c = Canvas(w, h)

    def f(x, y, u, v):
        d = math.hypot(x - w * 0.5, y - h * 0.5)
        band = int(d / 14)
        return hsv(band * 0.07 + seed * 0.3, 0.75, 0.95 if band % 2 else 0.75)

    c.paint(f)
    return c


def interference(w, h, seed):
    c = Canvas(w, h)
    a = (w * 0.3, h * 0.4)
    b = (w * 0.7, h * 0.6)

    def f(x, y, u, v):
        s = math.sin(math.hypot(x - a[0], y - a[1]) * 0.25) + math.sin(math.hypot(x - b[0], y - b[1]) * 0.25)
        t = (s + 2) / 4
        return ramp([(10, 30, 80), (0, 150, 200), (250, 250, 220), (240, 120, 40)], t)

    c.paint(f)
    return c


def voronoi(w, h, seed):
    c = Canvas(w, h)
    rnd = random.Random(seed)
    cells = [(rnd.uniform(0, w), rnd.uniform(0, h), hsv(rnd.random(), 0.55, 0.95)) for _ in range(18)]

    def f(x, y, u, v):
        best = second = 1e9
        col = None
        for cx, cy, cc in cells:
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d < best:
                best, second, col = d, best, cc
            elif d < second:
                second = d
        gap = math.sqrt(second) - math.sqrt(best)
        return mix((40, 40, 50), col, min(gap / 3.0, 1.0))

    c.paint(f)
    return c


def truchet(w, h, seed):
    c = Canvas(w, h)
    rnd = random.Random(seed)
    s = 32
    flips = [[rnd.random() < 0.5 for _ in range(w // s + 1)] for _ in range(h // s + 1)]
    fg, bg = hsv(0.08 + seed * 0.37, 0.8, 0.95), hsv(0.6 + seed * 0.37, 0.7, 0.45)

    def f(x, y, u, v):
        tx, ty = x // s, y // s
        lx, ly = x % s, y % s
        if flips[ty][tx]:
            lx = s - 1 - lx
        d = min(abs(math.hypot(lx, ly) - s / 2), abs(math.hypot(lx - s, ly - s) - s / 2))
        return mix(bg, fg, edge(d - 4))

    c.paint(f)
    return c


def checker(w, h, seed):
    c = Canvas(w, h)

    def f(x, y, u, v):
        # a floor of tiles seen in perspective under a gradient sky
        if v < 0.4:
            return ramp([(90, 160, 240), (200, 230, 255)], v / 0.4)
        depth = (v - 0.4) / 0.6
        z = 1.0 / max(depth, 0.02)
        gx = (u - 0.5) * z * 4
        gz = z * 2
        on = (math.floor(gx) + math.floor(gz)) % 2 == 0
        col = hsv(0.0 + seed * 0.15, 0.8, 0.9) if on else (245, 245, 235)
        return mix((200, 230, 255), col, min(depth * 3, 1.0))

    c.paint(f)
    return c


def tartan(w, h, seed):
    c = Canvas(w, h)
    stripes = [((20, 60, 30), 18), ((160, 20, 30), 10), ((20, 30, 90), 14), ((230, 200, 60), 4), ((20, 60, 30), 8)]
    seq = []
    for col, n in stripes:
        seq += [col] * n
    seq += seq[::-1]

    def f(x, y, u, v):
        a, b = seq[(x + seed * 7) % len(seq)], seq[(y + seed * 3) % len(seq)]
        return a if (x + y) % 4 < 2 else b  # the twill: warp and weft alternate

    c.paint(f)
    return c


def bubbles(w, h, seed):
    c = Canvas(w, h)
    c.paint(lambda x, y, u, v: ramp([(10, 40, 90), (20, 110, 150), (120, 210, 200)], v))
    rnd = random.Random(seed)
    for _ in range(40):
        r = rnd.uniform(5, min(w, h) * 0.14)
        cx, cy = rnd.uniform(0, w), rnd.uniform(0, h)
        c.disc(cx, cy, r, hsv(rnd.uniform(0.4, 0.9), 0.4, 1.0), 0.45)
        c.disc(cx - r * 0.35, cy - r * 0.35, r * 0.2, (255, 255, 255), 0.7)
    return c


def sierpinski(w, h, seed):
    c = Canvas(w, h)

    def f(x, y, u, v):
        yy = int(v * 255)
        xx = int(u * 255)
        if (xx & yy) == 0:
            return hsv(0.9 + u * 0.35 + v * 0.2 + seed * 0.2, 0.85, 1.0)
        return mix((25, 20, 45), (50, 30, 80), v)

    c.paint(f)
    return c


def spiral(w, h, seed):
    c = Canvas(w, h)

    def f(x, y, u, v):
        dx, dy = x - w / 2, y - h / 2
        a = math.atan2(dy, dx)
        d = math.hypot(dx, dy)
        t = (a / (2 * math.pi) * 6 + math.log(d + 1) * 2.2) % 1.0
        return hsv(t * 0.25 + seed * 0.33 + d / 900, 0.85, 0.6 + 0.4 * (t > 0.5))

    c.paint(f)
    return c


def four_corners(w, h, seed):
    c = Canvas(w, h)
    k = [(255, 60, 60), (255, 220, 40), (40, 120, 255), (40, 220, 120)]
    k = k[seed % 4:] + k[:seed % 4]

    def f(x, y, u, v):
        return mix(mix(k[0], k[1], u), mix(k[2], k[3], u), v)

    c.paint(f)
    return c


def waves(w, h, seed):
    c = Canvas(w, h)
    bands = [(255, 240, 200), (120, 200, 230), (40, 140, 200), (20, 80, 160), (10, 40, 100)]

    def f(x, y, u, v):
        for i in range(len(bands) - 1, -1, -1):
            top = h * (0.15 + i * 0.18) + 10 * math.sin(x * 0.04 + i * 1.7 + seed) + 5 * math.sin(x * 0.11 + i)
            if y >= top:
                return mix(bands[i - 1] if i else bands[0], bands[i], edge(top - y))
        return bands[0]

    c.paint(f)
    return c


def night(w, h, seed):
    c = Canvas(w, h)
    c.paint(lambda x, y, u, v: ramp([(5, 5, 25), (20, 25, 70), (70, 50, 110)], v))
    rnd = random.Random(seed)
    for _ in range(70):
        c.disc(rnd.uniform(0, w), rnd.uniform(0, h * 0.8), rnd.uniform(0.4, 1.3), (255, 255, 230))
    c.disc(w * 0.75, h * 0.22, min(w, h) * 0.1, (250, 245, 210))
    c.disc(w * 0.75 + min(w, h) * 0.04, h * 0.2, min(w, h) * 0.09, (12, 12, 40))
    for x in range(w):  # a row of hills and a town's lit windows
        top = h * (0.8 + 0.05 * math.sin(x / w * 7 + seed))
        for y in range(int(top), h):
            c.px[y * w + x] = (10, 10, 15)
    for _ in range(25):
        x, y = int(rnd.uniform(0, w - 3)), int(rnd.uniform(h * 0.87, h - 4))
        for yy in range(y, y + 3):
            for xx in range(x, x + 2):
                c.px[yy * w + xx] = (255, 210, 90)
    return c


def lighthouse(w, h, seed):
    c = Canvas(w, h)
    sky = [(255, 190, 120), (140, 170, 230), (60, 90, 170)]
    c.paint(lambda x, y, u, v: ramp(sky, 1 - v) if v < 0.78 else mix((30, 80, 140), (10, 40, 80), (v - 0.78) * 4))
    cx, top, base = w * 0.5, h * 0.25, h * 0.8

    def tower(x, y, col):
        if top <= y <= base:
            t = (y - top) / (base - top)
            half = w * (0.06 + 0.05 * t)
            if abs(x - cx) <= half:
                return (200, 30, 40) if int(t * 6) % 2 == 0 else (245, 245, 240)
        if top - h * 0.06 <= y < top and abs(x - cx) < w * 0.07:
            return (255, 240, 150)
        if top - h * 0.09 <= y < top - h * 0.06 and abs(x - cx) < w * 0.09 - (y - top + h * 0.09):
            return (40, 40, 50)
        if y > base - 4 and abs(x - cx) < w * 0.3 - (y - base) * 0.5:
            return (70, 60, 50)
        return col

    c.over(tower)
    c.disc(cx, top - h * 0.03, w * 0.2, (255, 250, 200), 0.25)
    return c


def mosaic(w, h, seed):
    c = Canvas(w, h)
    rnd = random.Random(seed)
    s = 20
    hues = {}

    def f(x, y, u, v):
        key = (x // s, y // s)
        if key not in hues:
            hues[key] = hsv(0.5 + 0.25 * u + rnd.uniform(-0.06, 0.06), rnd.uniform(0.5, 0.9), rnd.uniform(0.7, 1.0))
        if x % s < 2 or y % s < 2:
            return (235, 230, 220)
        return hues[key]

    c.paint(f)
    return c


def polka(w, h, seed):
    c = Canvas(w, h)
    bg, fg = hsv(0.95 + seed * 0.3, 0.5, 0.95), (255, 255, 250)

    def f(x, y, u, v):
        s = 28
        row = y // s
        ox = (s // 2) if row % 2 else 0
        lx, ly = (x + ox) % s - s / 2, y % s - s / 2
        return mix(bg, fg, edge(math.hypot(lx, ly) - 7))

    c.paint(f)
    return c


def stripes(w, h, seed):
    c = Canvas(w, h)

    def f(x, y, u, v):
        band = (x + y * (1 + seed)) // 24
        return hsv(band / 12.0, 0.85, 0.95)

    c.paint(f)
    return c


def flag(w, h, seed):
    c = Canvas(w, h)
    cols = [(230, 60, 40), (250, 200, 40), (40, 160, 90), (40, 90, 200), (120, 50, 160)]

    def f(x, y, u, v):
        wave = 0.04 * math.sin(u * 9 + seed)
        band = int(min(max(v + wave, 0), 0.999) * len(cols))
        shade = 0.85 + 0.15 * math.cos(u * 9 + seed)
        col = cols[band]
        return (col[0] * shade, col[1] * shade, col[2] * shade)

    c.paint(f)
    return c


def star_tiles(w, h, seed):
    c = Canvas(w, h)
    size = 18.0
    sq3 = math.sqrt(3)

    def f(x, y, u, v):
        # a hexagonal grid whose cell borders, drawn wide, cross into six-pointed stars
        q = (sq3 / 3 * x - y / 3) / size
        r = (2 / 3 * y) / size
        cx, cz = q, r
        cy = -cx - cz
        rx, ry, rz = round(cx), round(cy), round(cz)
        dx, dy, dz = abs(rx - cx), abs(ry - cy), abs(rz - cz)
        if dx > dy and dx > dz:
            rx = -ry - rz
        elif dy > dz:
            ry = -rx - rz
        else:
            rz = -rx - ry
        border = max(dx, dy, dz)
        col = hsv((rx * 0.07 + rz * 0.11 + seed * 0.2) % 1.0, 0.6, 0.95)
        return mix(col, (50, 50, 60), max(0.0, (border - 0.42) * 12))

    c.paint(f)
    return c


# ---- the folder -------------------------------------------------------------------------

# (file name, picture, width, height, seed, convert options)
JPEG = ["-quality", "86"]
PNG = ["-define", "png:exclude-chunks=date,time"]
PNG_SMALL = ["+dither", "-colors", "96"] + PNG
PNG_WHEEL = ["-colors", "256"] + PNG
GIF = ["+dither", "-colors", "64"]
GIF_DITHER = ["-colors", "128"]
BMP_8 = ["+dither", "-colors", "200", "-type", "Palette"]
BMP_RLE = ["+dither", "-colors", "32", "-type", "Palette", "-compress", "RLE"]
TIFF = ["-compress", "LZW"]
TGA = ["-compress", "RLE"]
PCX = ["+dither", "-colors", "48", "-type", "Palette"]

PICTURES = [
    ("Sunset over the lake.jpg", sunset, 400, 300, 0, JPEG),
    ("Evening sky.jpg", sunset, 320, 240, 2, JPEG),
    ("Mandelbrot.jpg", mandelbrot, 360, 240, 0, JPEG),
    ("Seahorse valley.jpg", mandelbrot, 300, 300, 1, JPEG),
    ("Julia.jpg", julia, 320, 240, 0, JPEG),
    ("Lighthouse.jpg", lighthouse, 225, 300, 0, JPEG),
    ("Night town.jpg", night, 400, 225, 3, JPEG),
    ("Interference.jpg", interference, 320, 240, 0, JPEG),
    ("Colour wheel.png", colour_wheel, 200, 200, 0, PNG_WHEEL),
    ("Voronoi cells.png", voronoi, 320, 240, 4, PNG_SMALL),
    ("Truchet tiles.png", truchet, 288, 224, 1, PNG),
    ("Tartan.png", tartan, 256, 192, 0, PNG),
    ("Mosaic.gif", mosaic, 320, 240, 5, GIF),
    ("Rings.gif", rings, 240, 240, 0, GIF),
    ("Spiral.gif", spiral, 300, 300, 1, GIF_DITHER),
    ("Star tiles.bmp", star_tiles, 200, 150, 0, BMP_8),
    ("Stripes.bmp", stripes, 160, 200, 0, BMP_RLE),
    ("Bubbles.tif", bubbles, 320, 240, 7, TIFF),
    ("Four corners.tif", four_corners, 200, 200, 0, TIFF),
    ("Waves.tga", waves, 320, 200, 0, TGA),
    ("Flag.pcx", flag, 300, 200, 1, PCX),
    ("Sierpinski.pcx", sierpinski, 256, 256, 0, PCX),
    (os.path.join("Patterns", "Polka dots.png"), polka, 240, 180, 0, PNG),
    (os.path.join("Patterns", "Tiled floor.jpg"), checker, 320, 240, 0, JPEG),
    (os.path.join("Patterns", "Four corners.jpg"), four_corners, 160, 200, 1, JPEG),
    (os.path.join("Patterns", "Julia in blue.jpg"), julia, 240, 320, 2, JPEG),
    (os.path.join("Patterns", "More tiles.gif"), truchet, 224, 224, 8, GIF),
    (os.path.join("Patterns", "Cells.bmp"), voronoi, 160, 120, 11, BMP_8),
    (os.path.join("Patterns", "Rainbow stripes.tga"), stripes, 180, 240, 2, TGA),
    (os.path.join("Patterns", "Banners.tif"), flag, 240, 160, 3, TIFF),
]


def write(canvas, path, options):
    fmt = {".jpg": "jpeg", ".png": "png", ".gif": "gif", ".bmp": "bmp3", ".tif": "tiff",
           ".tga": "tga", ".pcx": "pcx"}[os.path.splitext(path)[1].lower()]
    subprocess.run(["convert", "ppm:-", "-strip"] + options + [fmt + ":" + path],
                   input=canvas.ppm(), check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "samples")
    if not shutil.which("convert"):
        sys.exit("make_samples.py: ImageMagick's convert is needed")
    for name, draw, w, h, seed, options in PICTURES:
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(draw(w, h, seed), path, options)
        print("%-34s %4d x %-4d %7d bytes" % (name, w, h, os.path.getsize(path)))


if __name__ == "__main__":
    main()
