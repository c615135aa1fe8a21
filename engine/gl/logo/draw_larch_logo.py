#!/usr/bin/env python3
"""Draws the splash logo (a larch-tree badge and the word "larch") into larch_logo.png.

Plain geometry with anti-aliased edges from signed distances; Python's standard library only.
Run it from anywhere: python3 draw_larch_logo.py [output.png]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 552, 224

BADGE = (46, 125, 79)      # deep green
TREE = (236, 246, 214)     # pale green-white
WORD = (242, 235, 217)     # warm off-white


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def polygon(points):
    """Convex polygon, points clockwise on screen (y down); distance is the largest edge distance."""
    edges = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        nx, ny = by - ay, ax - bx
        length = math.hypot(nx, ny)
        edges.append((ax, ay, nx / length, ny / length))

    def distance(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    return distance


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def distance(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return distance


def arc(cx, cy, r, start, end, width):
    """A stroked arc from `start` to `end` degrees (screen angles, y down, clockwise), round caps."""
    a0, a1 = math.radians(start), math.radians(end)
    caps = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]

    def distance(x, y):
        angle = math.atan2(y - cy, x - cx)
        while angle < a0:
            angle += 2 * math.pi
        if angle <= a1:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        return min(math.hypot(x - px, y - py) for px, py in caps) - width / 2
    return distance


def union(*shapes):
    return lambda x, y: min(shape(x, y) for shape in shapes)


def layers():
    badge_x, badge_y, badge_r = 104, 112, 92
    badge = circle(badge_x, badge_y, badge_r)
    tiers = [polygon([(badge_x, top), (badge_x + half, top + tall), (badge_x - half, top + tall)])
             for top, half, tall in ((40, 30, 44), (66, 44, 50), (96, 58, 56))]
    trunk = polygon([(badge_x - 8, 150), (badge_x + 8, 150), (badge_x + 8, 178), (badge_x - 8, 178)])
    tree = union(*tiers, trunk)

    stroke, base, xh, asc = 15, 156, 70, 112
    r = xh / 2 - stroke / 2
    x = 222
    letters = []
    letters.append(segment(x, base - asc + stroke / 2, x, base - stroke / 2, stroke))                    # l
    x += 32
    ax = x + r
    letters.append(arc(ax, base - xh / 2, r, 0, 360, stroke))                                           # a
    letters.append(segment(ax + r, base - xh + stroke / 2, ax + r, base - stroke / 2, stroke))
    x = ax + r + 29
    letters.append(segment(x, base - xh + stroke / 2, x, base - stroke / 2, stroke))                     # r
    letters.append(arc(x + r, base - xh + stroke / 2 + r, r, 180, 300, stroke))
    x += 2 * r + 11
    letters.append(arc(x + r, base - xh / 2, r, 45, 315, stroke))                                       # c
    x += 2 * r + 19
    letters.append(segment(x, base - asc + stroke / 2, x, base - stroke / 2, stroke))                    # h
    letters.append(arc(x + r, base - xh + stroke / 2 + r, r, 180, 360, stroke))
    letters.append(segment(x + 2 * r, base - xh + stroke / 2 + r, x + 2 * r, base - stroke / 2, stroke))
    return [(badge, BADGE), (tree, TREE), (union(*letters), WORD)]


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def render():
    shapes = layers()
    rows = []
    for py in range(HEIGHT):
        row = bytearray([0])  # filter type None
        for px in range(WIDTH):
            x, y = px + 0.5, py + 0.5
            r = g = b = a = 0.0  # premultiplied
            for shape, colour in shapes:
                c = coverage(shape(x, y))
                if c > 0:
                    r = colour[0] * c + r * (1 - c)
                    g = colour[1] * c + g * (1 - c)
                    b = colour[2] * c + b * (1 - c)
                    a = c + a * (1 - c)
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                             "larch_logo.png")
    with open(out, "wb") as f:
        f.write(png(render()))
