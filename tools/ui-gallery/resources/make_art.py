#!/usr/bin/env python3
"""Draws the galleries' art: each picture is a function of a point (in points) sampled 4 times per
pixel, written as "@2x" and "@3x" PNGs under gallery/. Run it again after changing a picture:
python3 tools/ui-gallery/resources/make_art.py"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def render(shade, width, height, scale):
    """`shade(x, y)` gives straight (r, g, b, a) floats in 0..1 at a point."""
    w, h = width * scale, height * scale
    rows = []
    offsets = (0.25, 0.75)
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for oy in offsets:
                for ox in offsets:
                    r, g, b, a = shade((px + ox) / scale, (py + oy) / scale)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 4
            if a <= 0:
                row += [0, 0, 0, 0]
            else:
                row += [round(255 * min(1, c / 4 / a)) for c in acc[:3]] + [round(255 * a)]
        rows.append(row)
    return w, h, rows


def hex_colour(value, alpha=1.0):
    return ((value >> 16 & 255) / 255, (value >> 8 & 255) / 255, (value & 255) / 255, alpha)


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def rounded_distance(x, y, width, height, radius):
    """Signed distance from the edge of a rounded rectangle at the origin, negative inside."""
    qx = abs(x - width / 2) - (width / 2 - radius)
    qy = abs(y - height / 2) - (height / 2 - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


CLEAR = (0, 0, 0, 0)


def plate(width, height, radius, border, top, bottom, edge):
    def shade(x, y):
        d = rounded_distance(x, y, width, height, radius)
        if d > 0:
            return CLEAR
        if d > -border:
            return edge
        return mix(top, bottom, y / height)

    return shade


def coin(x, y):
    d = math.hypot(x - 14, y - 14)
    if d > 13:
        return CLEAR
    if d > 11:
        return hex_colour(0xC98A00)
    # A five-pointed star in the middle.
    angle = math.atan2(y - 14, x - 14) + math.pi / 2
    star = 4 + 3.5 * (0.5 + 0.5 * math.cos(5 * angle))
    return hex_colour(0xFFF1B0) if d < star else mix(hex_colour(0xFFD54A), hex_colour(0xF0A800), y / 28)


def photo(x, y):
    hill = 28 + 5 * math.sin(x / 8)
    near = 34 + 3 * math.cos(x / 5)
    if y > near:
        return hex_colour(0x2E7D32)
    if y > hill:
        return hex_colour(0x66BB6A)
    if math.hypot(x - 46, y - 11) < 6:
        return hex_colour(0xFFD54A)
    return mix(hex_colour(0x3D8BFF), hex_colour(0xCFEAFF), y / 30)


def capsule(width, height, top, bottom, edge):
    return plate(width, height, height / 2, 1, top, bottom, edge)


PICTURES = {
    # Nine-slice button plate: 14-point caps.
    "button_plate": (44, 44, plate(44, 44, 10, 2, hex_colour(0xFFB347), hex_colour(0xFF7A00), hex_colour(0xB35400))),
    # Nine-slice panel: 24-point caps.
    "panel_frame": (64, 64, plate(64, 64, 16, 3, hex_colour(0x343A5E), hex_colour(0x1C1F33), hex_colour(0xE8C060))),
    "coin": (28, 28, coin),
    "photo": (60, 40, photo),
    # A progress bar's track and fill at the bar's own size, as such art is drawn stretched.
    "progress_track": (260, 12, capsule(260, 12, hex_colour(0x2A2A2A), hex_colour(0x4A4A4A), hex_colour(0x111111))),
    "progress_fill": (260, 12, capsule(260, 12, hex_colour(0xA6F08A), hex_colour(0x3DA52A), hex_colour(0x2A7A1C))),
}


def main():
    folder = os.path.join(HERE, "gallery")
    os.makedirs(folder, exist_ok=True)
    for name, (width, height, shade) in PICTURES.items():
        for scale in (2, 3):
            w, h, rows = render(shade, width, height, scale)
            png(os.path.join(folder, f"{name}@{scale}x.png"), w, h, rows)


if __name__ == "__main__":
    main()
