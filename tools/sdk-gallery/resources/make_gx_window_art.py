#!/usr/bin/env python3
"""Draws the placeholder art of the props-mall landscape gift windows (menu rows, arrows, locks, the
red dot, the window backgrounds, the close button and the tier-list backgrounds) as "@2x" and "@3x"
PNGs under sdk/gx/GXFUNSDK.bundle/gifts/, at the sizes the windows draw them. Run it again after
changing a picture: python3 tools/sdk-gallery/resources/make_gx_window_art.py"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle", "gifts"))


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
    w, h = round(width * scale), round(height * scale)
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0] * 4
            for oy in (0.25, 0.75):
                for ox in (0.25, 0.75):
                    r, g, b, a = shade((px + ox) / scale, (py + oy) / scale)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 4
            row += [0, 0, 0, 0] if a <= 0 else [round(255 * min(1, c / 4 / a)) for c in acc[:3]] + [round(255 * a)]
        rows.append(row)
    return w, h, rows


def colour(value, alpha=1.0):
    return ((value >> 16 & 255) / 255, (value >> 8 & 255) / 255, (value & 255) / 255, alpha)


CLEAR = (0, 0, 0, 0)


def rounded(width, height, radius, fill, border=None, border_width=1.0):
    def shade(x, y):
        dx = max(radius - x, x - (width - radius), 0)
        dy = max(radius - y, y - (height - radius), 0)
        d = math.hypot(dx, dy) - radius
        if d > 0:
            return CLEAR
        if border and d > -border_width:
            return border
        return fill
    return shade


def gradient_panel(width, height, top, bottom, border, radius=10):
    base = rounded(width, height, radius, (0, 0, 0, 1), border, 2)

    def shade(x, y):
        c = base(x, y)
        if c == CLEAR or c == border:
            return c
        t = y / height
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return shade


def arrow(width, height, up, fill):
    def shade(x, y):
        t = y / height if not up else 1 - y / height
        half = (1 - t) * width / 2
        return fill if abs(x - width / 2) <= half else CLEAR
    return shade


def dot(size, fill):
    def shade(x, y):
        return fill if math.hypot(x - size / 2, y - size / 2) <= size / 2 - 0.5 else CLEAR
    return shade


def lock(size, fill):
    def shade(x, y):
        if size * 0.45 <= y <= size * 0.95 and size * 0.15 <= x <= size * 0.85:
            return fill
        r = math.hypot(x - size / 2, y - size * 0.45)
        if y < size * 0.45 and size * 0.22 <= r <= size * 0.32:
            return fill
        return CLEAR
    return shade


def close_button(size):
    ring = dot(size * 0.7, colour(0xF3E2B8))

    def shade(x, y):
        cx, cy = x - size * 0.15, y - size * 0.15
        if ring(cx, cy) == CLEAR:
            return CLEAR
        u, v = x - size / 2, y - size / 2
        if abs(abs(u) - abs(v)) < size * 0.05 and max(abs(u), abs(v)) < size * 0.17:
            return colour(0x795E18)
        return ring(cx, cy)
    return shade


ART = {
    "bg_supergifts": (570, 367, gradient_panel(570, 367, colour(0xFFF4DA), colour(0xF2D9A6), colour(0xC99A52))),
    "bg_superdiscount": (570, 367, gradient_panel(570, 367, colour(0xE8F4FF), colour(0xB9DAF5), colour(0x4F86B8))),
    "main_close": (60, 60, close_button(60)),
    "bg_expand": (78, 90, rounded(78, 90, 6, colour(0xF6E6C2), colour(0xC99A52), 1.5)),
    "bg_dis_expand": (78, 90, rounded(78, 90, 6, colour(0xDCEEFC), colour(0x4F86B8), 1.5)),
    "menu_hint": (10, 10, dot(10, colour(0xE8322B))),
    "page_menu_selected": (96, 38, rounded(96, 38, 8, colour(0xFFF4DA), colour(0xC99A52), 1.5)),
    "page_menu_unselected": (96, 38, rounded(96, 38, 8, colour(0xE3C68E), colour(0xB8894A), 1)),
    "page_discount_selected": (96, 38, rounded(96, 38, 8, colour(0xE8F4FF), colour(0x4F86B8), 1.5)),
    "page_discount_unselected": (96, 38, rounded(96, 38, 8, colour(0xA9CBE6), colour(0x6D97BB), 1)),
    "page_menu_down": (10, 6, arrow(10, 6, False, colour(0x67512F))),
    "page_menu_up": (10, 6, arrow(10, 6, True, colour(0x67512F))),
    "page_dis_down": (10, 6, arrow(10, 6, False, colour(0x063C76))),
    "page_dis_up": (10, 6, arrow(10, 6, True, colour(0x063C76))),
    "page_submenu_selected": (78, 30, rounded(78, 30, 4, colour(0xFFE9B8))),
    "page_submenu_unselected": (78, 30, rounded(78, 30, 4, colour(0xF6E6C2, 0.0001))),
    "page_subdis_selected": (78, 30, rounded(78, 30, 4, colour(0xC6E3FA))),
    "page_subdis_unselected": (78, 30, rounded(78, 30, 4, colour(0xDCEEFC, 0.0001))),
    "image_lock": (10, 10, lock(10, colour(0x9D844E))),
    "image_blue_lock": (10, 10, lock(10, colour(0x718E9E))),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (width, height, shade) in ART.items():
        for scale in (2, 3):
            w, h, rows = render(shade, width, height, scale)
            png(os.path.join(OUT, f"{name}@{scale}x.png"), w, h, rows)


if __name__ == "__main__":
    main()
