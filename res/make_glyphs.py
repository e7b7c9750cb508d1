#!/usr/bin/env python3
"""Draws the toolbar glyphs: one 16 x 16 picture per command, 24-bit .bmp files, and the colour
button's two arrows.

The background is magenta (the bottom-left pixel tells a button which colour is transparent).
Pictures avoid pure white and silver, which the disabled look treats as background too.
Usage: make_glyphs.py OUT_DIR
"""
import os
import sys

from bmp24 import write_bmp24

N = 16
BG = (255, 0, 255)
INK = (0x20, 0x20, 0x28)
DARK = (0x50, 0x50, 0x58)
GREY = (0x80, 0x80, 0x80)
PAPER = (0xF4, 0xF4, 0xEC)
BLUE = (0x20, 0x50, 0xC0)
SKY = (0x70, 0xA8, 0xE8)
GREEN = (0x20, 0x90, 0x30)
RED = (0xC8, 0x20, 0x20)
YELLOW = (0xF0, 0xC8, 0x20)
ORANGE = (0xE0, 0x80, 0x20)
BROWN = (0x90, 0x60, 0x20)
FOLDER = (0xE8, 0xC0, 0x50)


class Glyph:
    def __init__(self):
        self.px = [[BG] * N for _ in range(N)]

    def set(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, both corners inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def box(self, x0, y0, x1, y1, fill, edge=INK):
        self.rect(x0, y0, x1, y1, fill)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(N):
            for x in range(N):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r * 0.8:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, c):
        for y in range(N):
            for x in range(N):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if r * r - r <= d <= r * r + r:
                    self.set(x, y, c)

    def triangle_right(self, x0, y0, h, c):
        """A solid triangle pointing right, its flat side at x0, h rows high from y0."""
        half = h // 2
        for i in range(h):
            w = half - abs(i - half)
            for x in range(x0, x0 + w + 1):
                self.set(x, y0 + i, c)

    def triangle_left(self, x1, y0, h, c):
        half = h // 2
        for i in range(h):
            w = half - abs(i - half)
            for x in range(x1 - w, x1 + 1):
                self.set(x, y0 + i, c)

    def triangle_up(self, x0, y1, w, c):
        half = w // 2
        for i in range(w):
            hgt = half - abs(i - half)
            for y in range(y1 - hgt, y1 + 1):
                self.set(x0 + i, y, c)


def picture(g, x0=1, y0=3, x1=14, y1=12):
    """A framed landscape: sky, a green hill and a sun."""
    g.box(x0, y0, x1, y1, SKY)
    for x in range(x0 + 1, x1):
        top = y1 - 1 - max(0, 3 - abs(x - (x0 + x1) // 2) // 2)
        for y in range(top, y1):
            g.set(x, y, GREEN)
    g.disc(x1 - 3, y0 + 3, 1, YELLOW)


def page(g, x0=3, y0=1, x1=12, y1=14):
    g.box(x0, y0, x1, y1, PAPER)
    for y in range(y0 + 3, y1 - 1, 2):
        g.line(x0 + 2, y, x1 - 2, y, GREY)


def folder(g, y0=3):
    g.box(1, y0 + 2, 14, 13, FOLDER, BROWN)
    g.box(1, y0, 6, y0 + 2, FOLDER, BROWN)


def arrow_left(g, y, c=BLUE):
    g.triangle_left(6, y - 4, 9, c)
    g.rect(7, y - 1, 13, y + 1, c)


def arrow_right(g, y, c=BLUE):
    g.triangle_right(9, y - 4, 9, c)
    g.rect(2, y - 1, 8, y + 1, c)


def g_slideshow(g):
    g.box(0, 1, 15, 11, INK, INK)
    picture(g, 2, 3, 13, 9)
    g.line(7, 12, 4, 15, DARK)
    g.line(8, 12, 11, 15, DARK)


def g_viewer(g):
    picture(g)
    g.ring(10, 10, 3, INK)
    g.line(12, 12, 15, 15, INK)


def g_editor(g):
    picture(g, 1, 1, 12, 10)
    g.line(5, 15, 14, 6, BROWN)
    g.line(6, 15, 15, 6, BROWN)
    g.set(4, 15, INK)


def g_print(g):
    g.box(4, 1, 11, 6, PAPER)
    g.box(1, 6, 14, 12, GREY)
    g.box(4, 10, 11, 15, PAPER)
    g.set(12, 8, GREEN)


def g_preview(g):
    g.box(0, 1, 15, 14, PAPER)
    g.rect(1, 2, 14, 3, BLUE)
    g.box(2, 5, 7, 13, SKY, DARK)
    g.box(9, 5, 13, 13, PAPER, DARK)


def g_sorter(g):
    for i, c in enumerate((RED, GREEN, BLUE)):
        g.box(1 + i * 5, 2, 4 + i * 5, 6, c)
        g.box(1 + i * 5, 9, 4 + i * 5, 13, (c[0] // 2 + 60, c[1] // 2 + 60, c[2] // 2 + 60))


def g_delete(g):
    g.line(2, 2, 13, 13, RED)
    g.line(3, 2, 14, 13, RED)
    g.line(13, 2, 2, 13, RED)
    g.line(14, 2, 3, 13, RED)


def g_rename(g):
    g.box(1, 4, 14, 11, PAPER)
    g.line(4, 6, 4, 9, INK)
    g.line(6, 6, 6, 9, INK)
    g.line(9, 3, 9, 12, BLUE)
    g.line(8, 3, 10, 3, BLUE)
    g.line(8, 12, 10, 12, BLUE)


def g_properties(g):
    page(g)
    g.box(8, 8, 15, 15, YELLOW)
    g.line(11, 10, 11, 13, INK)
    g.line(12, 10, 12, 13, INK)


def g_find(g):
    g.ring(6, 6, 4, INK)
    g.disc(6, 6, 2, SKY)
    g.line(9, 9, 14, 14, BROWN)
    g.line(10, 9, 15, 14, BROWN)


def g_send(g):
    g.box(1, 4, 14, 12, PAPER)
    g.line(1, 4, 7, 9, INK)
    g.line(14, 4, 8, 9, INK)


def g_trash(g):
    g.box(3, 4, 12, 15, GREY)
    g.rect(2, 2, 13, 3, DARK)
    g.rect(6, 1, 9, 1, DARK)
    for x in (5, 7, 9, 11):
        g.line(x, 6, x, 13, DARK)


def g_preferences(g):
    g.disc(7, 7, 6, DARK)
    g.disc(7, 7, 4, GREY)
    g.disc(7, 7, 1, BG)
    for (x, y) in ((7, 0), (7, 14), (0, 7), (14, 7)):
        g.rect(x - 1, y - 1 if y else y, x + 1, y + 1 if y < 14 else y, DARK)


def g_help(g):
    g.disc(7, 7, 7, BLUE)
    g.rect(6, 3, 9, 4, YELLOW)
    g.rect(9, 4, 10, 6, YELLOW)
    g.rect(7, 7, 8, 8, YELLOW)
    g.rect(7, 11, 8, 12, YELLOW)


def g_homepage(g):
    g.disc(7, 7, 7, SKY)
    g.rect(3, 4, 7, 8, GREEN)
    g.rect(9, 8, 12, 12, GREEN)
    g.ring(7, 7, 7, BLUE)


def g_exit(g):
    g.box(2, 1, 10, 14, BROWN)
    g.rect(8, 7, 8, 8, YELLOW)
    arrow_right(g, 8, RED)


def g_undo(g):
    g.ring(9, 9, 5, BLUE)
    g.rect(9, 9, 15, 15, BG)
    g.rect(4, 9, 9, 15, BG)
    g.triangle_left(5, 0, 9, BLUE)
    g.rect(6, 3, 9, 5, BLUE)
    for y in range(3, 6):
        g.set(10, y + 1, BLUE)


def g_cut(g):
    g.ring(4, 12, 2, INK)
    g.ring(11, 12, 2, INK)
    g.line(5, 10, 11, 1, GREY)
    g.line(10, 10, 4, 1, GREY)


def g_copy(g):
    page(g, 1, 1, 9, 11)
    page(g, 6, 4, 14, 15)


def g_paste(g):
    g.box(2, 2, 11, 14, BROWN)
    g.rect(5, 1, 8, 3, GREY)
    page(g, 7, 6, 15, 15)


def g_first(g):
    g.rect(2, 3, 3, 12, BLUE)
    g.triangle_left(11, 3, 10, BLUE)


def g_previous(g):
    g.triangle_left(10, 3, 10, BLUE)


def g_next(g):
    g.triangle_right(5, 3, 10, BLUE)


def g_last(g):
    g.triangle_right(4, 3, 10, BLUE)
    g.rect(12, 3, 13, 12, BLUE)


def g_crop(g):
    g.rect(3, 0, 4, 11, INK)
    g.rect(3, 11, 15, 12, INK)
    g.rect(0, 3, 12, 4, INK)
    g.rect(11, 3, 12, 15, INK)


def g_details(g):
    for y in (2, 6, 10, 14):
        g.rect(1, y, 2, y + 1, BLUE)
        g.rect(4, y, 14, y, INK)


def g_favorite(g):
    folder(g)
    g.disc(9, 9, 2, YELLOW)


def g_cdplay(g):
    g.triangle_right(5, 3, 10, GREEN)


def g_cdpause(g):
    g.rect(4, 3, 6, 12, INK)
    g.rect(9, 3, 11, 12, INK)


def g_cdstop(g):
    g.rect(4, 4, 11, 11, INK)


def g_cdprevtrack(g):
    g.rect(2, 3, 3, 12, INK)
    g.triangle_left(10, 3, 10, INK)


def g_cdnexttrack(g):
    g.triangle_right(5, 3, 10, INK)
    g.rect(12, 3, 13, 12, INK)


def g_cdrewind(g):
    g.triangle_left(7, 3, 10, INK)
    g.triangle_left(13, 3, 10, INK)


def g_cdfastforward(g):
    g.triangle_right(2, 3, 10, INK)
    g.triangle_right(8, 3, 10, INK)


def g_cdeject(g):
    g.triangle_up(2, 8, 12, INK)
    g.rect(2, 10, 13, 12, INK)


def g_pause(g):
    g.rect(4, 3, 6, 12, BLUE)
    g.rect(9, 3, 11, 12, BLUE)


def g_largeicons(g):
    for x0, y0 in ((1, 1), (9, 1), (1, 9), (9, 9)):
        g.box(x0, y0, x0 + 5, y0 + 5, SKY, BLUE)


def g_smallicons(g):
    for y in (2, 7, 12):
        for x0 in (1, 9):
            g.rect(x0, y, x0 + 1, y + 1, BLUE)
            g.rect(x0 + 3, y + 1, x0 + 5, y + 1, INK)


def g_list(g):
    for y in (1, 5, 9, 13):
        g.rect(1, y, 2, y + 1, BLUE)
        g.rect(4, y + 1, 7, y + 1, INK)
    for y in (1, 5, 9):
        g.rect(9, y, 10, y + 1, BLUE)
        g.rect(12, y + 1, 14, y + 1, INK)


def g_thumbnails(g):
    for x0, y0 in ((0, 0), (8, 0), (0, 8), (8, 8)):
        picture(g, x0 + 1, y0 + 1, x0 + 6, y0 + 5)
        g.rect(x0 + 2, y0 + 7, x0 + 5, y0 + 7, DARK)


def g_lock(g):
    """A padlock: a grey shackle over a yellow body with a keyhole."""
    g.ring(8, 6, 4, DARK)
    g.rect(4, 6, 12, 7, BG)
    g.line(4, 6, 4, 8, DARK)
    g.line(12, 6, 12, 8, DARK)
    g.box(2, 8, 14, 15, YELLOW)
    g.rect(7, 10, 9, 11, INK)
    g.line(8, 12, 8, 13, INK)


def g_keys(g):
    """Two keyboard keys."""
    for x0 in (0, 8):
        g.box(x0, 5, x0 + 7, 12, PAPER)
        g.line(x0 + 1, 11, x0 + 6, 11, GREY)
    g.line(2, 7, 5, 7, INK)
    g.line(3, 8, 3, 9, INK)
    g.line(10, 7, 13, 7, INK)
    g.line(11, 8, 12, 9, INK)


def g_menuicon(g):
    """The program's sign for the About item: a framed picture with a star."""
    picture(g, 0, 2, 15, 13)
    g.disc(11, 5, 1, YELLOW)


def panes(g, cols, rows):
    g.box(0, 1, 15, 14, INK, INK)
    w, h = 14 // cols, 12 // rows
    for r in range(rows):
        for c in range(cols):
            x0, y0 = 1 + c * w, 2 + r * h
            g.rect(x0 + (1 if c else 0), y0 + (1 if r else 0), x0 + w - 1, y0 + h - 1, SKY)


GLYPHS = {
    "slideshow": g_slideshow, "viewer": g_viewer, "editor": g_editor, "print": g_print,
    "preview": g_preview, "sorter": g_sorter, "delete": g_delete, "rename": g_rename,
    "properties": g_properties, "find": g_find, "send": g_send, "emptytrash": g_trash,
    "preferences": g_preferences, "help": g_help, "homepage": g_homepage, "exit": g_exit,
    "undo": g_undo, "cut": g_cut, "copy": g_copy, "paste": g_paste, "first": g_first,
    "previous": g_previous, "next": g_next, "last": g_last, "crop": g_crop, "details": g_details,
    "favorite": g_favorite, "cdplay": g_cdplay, "cdpause": g_cdpause, "cdstop": g_cdstop,
    "cdprevtrack": g_cdprevtrack, "cdnexttrack": g_cdnexttrack, "cdrewind": g_cdrewind,
    "cdfastforward": g_cdfastforward, "cdeject": g_cdeject, "pause": g_pause,
    "layout1": lambda g: panes(g, 1, 1), "layout2x1": lambda g: panes(g, 2, 1),
    "layout2x2": lambda g: panes(g, 2, 2), "layout3x2": lambda g: panes(g, 3, 2),
    "layout3x3": lambda g: panes(g, 3, 3),
    "largeicons": g_largeicons, "smallicons": g_smallicons, "list": g_list, "thumbnails": g_thumbnails,
    "menuicon": g_menuicon, "lock": g_lock, "keys": g_keys,
}




# The colour button's drop-down arrow: 7 x 5, a downward triangle 5, 3 and 1 pixels wide in rows
# 2 to 4, on olive, which the button leaves out.
ARROW_BG = (128, 128, 0)
ARROWS = {"arrow": (0, 0, 0), "arrow_disabled": (128, 128, 128)}


def arrow(ink):
    px = [[ARROW_BG] * 7 for _ in range(5)]
    for row in range(3):
        for x in range(1 + row, 6 - row):
            px[1 + row][x] = ink
    return px


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, ink in ARROWS.items():
        write_bmp24(os.path.join(out, name + ".bmp"), arrow(ink))
    for name, draw in GLYPHS.items():
        g = Glyph()
        draw(g)
        g.set(0, N - 1, BG)  # the bottom-left pixel names the transparent colour
        write_bmp24(os.path.join(out, name + ".bmp"), g.px)


if __name__ == "__main__":
    main()
