"""Writes a picture as an uncompressed 24-bit BMP, for the drawing scripts beside it.

px is a list of rows, top row first, each a list of (r, g, b) tuples; each row is padded to a
multiple of four bytes as the format asks.
"""
import struct


def write_bmp24(path, px):
    h, w = len(px), len(px[0])
    pad = bytes(-w * 3 % 4)
    data = bytearray()
    for row in reversed(px):  # bottom-up
        for (r, g, b) in row:
            data += bytes((b, g, r))
        data += pad
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)
