"""The drawing kit of the art scripts: a picture is a function of a point (in points) giving straight
(r, g, b, a) floats in 0..1; render() samples it 4 times per pixel at a scale, write_art() saves it as
"@2x" and "@3x" PNGs. Shapes are such functions, and over() stacks them. Standard library only.

A script elsewhere in the tree imports it with:
    sys.path.insert(0, os.path.join(<repository root>, "tools", "art"))"""
import math
import os
import struct
import zlib

CLEAR = (0, 0, 0, 0)


def png(path, width, height, rows, alpha=True):
    """Writes 8-bit rows (lists of channel bytes, RGBA or RGB) as a PNG file."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def render(shade, width, height, scale):
    """RGBA rows of the picture at `scale` pixels per point, each pixel the mean of 4 samples
    weighted by their alpha."""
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


def write_art(folder, name, width, height, shade, scales=(2, 3)):
    """`folder`/`name`@2x.png and @3x.png; `name` may hold a sub-folder."""
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    for scale in scales:
        w, h, rows = render(shade, width, height, scale)
        png(f"{path}@{scale}x.png", w, h, rows)


def write_all(folder, art, scales=(2, 3), only=()):
    """Every picture of a table {name: (width, height, shade)} under `folder`, or only those named
    in `only` when it names any."""
    for name, (width, height, shade) in art.items():
        if not only or name in only:
            write_art(folder, name, width, height, shade, scales)


def colour(value, alpha=1.0):
    return ((value >> 16 & 255) / 255, (value >> 8 & 255) / 255, (value & 255) / 255, alpha)


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def over(*layers):
    """The layers stacked, the last on top (straight alpha)."""
    def shade(x, y):
        r = g = b = a = 0.0
        for layer in layers:
            lr, lg, lb, la = layer(x, y)
            if la <= 0:
                continue
            na = la + a * (1 - la)
            r = (lr * la + r * a * (1 - la)) / na
            g = (lg * la + g * a * (1 - la)) / na
            b = (lb * la + b * a * (1 - la)) / na
            a = na
        return (r, g, b, a) if a > 0 else CLEAR
    return shade


def clipped(shade, mask):
    """The shade where the mask draws anything."""
    return lambda x, y: shade(x, y) if mask(x, y)[3] > 0 else CLEAR


def moved(shade, dx, dy):
    return lambda x, y: shade(x - dx, y - dy)


def mirrored(shade, width):
    """Flipped left to right within `width`."""
    return lambda x, y: shade(width - x, y)


# Distances (negative inside) and the shapes made of them.

def rounded_distance(x, y, width, height, radius):
    """Signed distance from the edge of a rounded rectangle at the origin, negative inside."""
    qx = abs(x - width / 2) - (width / 2 - radius)
    qy = abs(y - height / 2) - (height / 2 - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def rounded(width, height, radius, fill, border=None, border_width=1.0, bottom=None):
    """A rounded rectangle at the origin; `bottom` makes the fill a top-to-bottom gradient."""
    def shade(x, y):
        d = rounded_distance(x, y, width, height, radius)
        if d > 0:
            return CLEAR
        if border and d > -border_width:
            return border
        return fill if bottom is None else mix(fill, bottom, y / height)
    return shade


def gradient_panel(width, height, top, bottom, border, radius=10):
    return rounded(width, height, radius, top, border, 2, bottom)


def disc(cx, cy, r, fill, ring=None, ring_width=1.0):
    def shade(x, y):
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return CLEAR
        if ring and d > r - ring_width:
            return ring
        return fill
    return shade


def circle_line(cx, cy, r, width, fill):
    """A ring of the width centred on radius r."""
    return lambda x, y: fill if abs(math.hypot(x - cx, y - cy) - r) <= width / 2 else CLEAR


def stroke(points, width, fill, closed=False):
    """A polyline of the width with round joins and caps."""
    pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))

    def shade(x, y):
        for (ax, ay), (bx, by) in pairs:
            if segment_distance(x, y, ax, ay, bx, by) <= width / 2:
                return fill
        return CLEAR
    return shade


def arc_points(cx, cy, r, start, end, steps=24):
    """Points along a circle from angle `start` to `end` (radians, y down)."""
    return [(cx + r * math.cos(start + (end - start) * i / steps), cy + r * math.sin(start + (end - start) * i / steps))
            for i in range(steps + 1)]


def polygon(points, fill):
    """A filled polygon (even-odd rule)."""
    def shade(x, y):
        inside = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return fill if inside else CLEAR
    return shade


def arrow(width, height, up, fill):
    """A triangle filling the box, its point up or down."""
    def shade(x, y):
        t = y / height if not up else 1 - y / height
        half = (1 - t) * width / 2
        return fill if abs(x - width / 2) <= half else CLEAR
    return shade


def dot(size, fill):
    def shade(x, y):
        return fill if math.hypot(x - size / 2, y - size / 2) <= size / 2 - 0.5 else CLEAR
    return shade


def rotated(shade, cx, cy, degrees):
    """Turned about (cx, cy) by `degrees` clockwise (y down)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: shade(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)
