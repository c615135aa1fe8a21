#!/usr/bin/env python3
"""Draws the placeholder art of the props-mall landscape gift windows (menu rows, arrows, locks, the
red dot, the window backgrounds, the close buttons, the tier-list backgrounds, the prop tile
frame, the daily gift and the holiday page's lanterns, lucky sign and lucky bag) as "@2x" and "@3x" PNGs under
sdk/gx/GXFUNSDK.bundle/gifts/, at the sizes the windows draw them. Run it again after changing a
picture (naming pictures draws only those):
python3 tools/sdk-gallery/resources/make_gx_window_art.py [NAME...]"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import (CLEAR, arc_points, arrow, clipped, colour, disc, dot, gradient_panel, mix, moved, over, polygon, rotated,  # noqa: E402
                       rounded, stroke, write_all)
from larch_text import text  # noqa: E402

BUNDLE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle"))
OUT = os.path.join(BUNDLE, "gifts")


def panel(w, h, top, bottom, border):
    return gradient_panel(w, h, colour(top), colour(bottom), colour(border))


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


def gift_box(w, h, body, ribbon):
    """A wrapped present: lid, box and a ribbon across both under a bow, for the daily gift button."""
    box = moved(rounded(w * 0.76, h * 0.5, 4, colour(body), colour(ribbon), 1.5), w * 0.12, h * 0.46)
    lid = moved(rounded(w * 0.88, h * 0.16, 3, colour(body), colour(ribbon), 1.5), w * 0.06, h * 0.32)
    band = moved(rounded(w * 0.16, h * 0.64, 1, colour(ribbon)), w * 0.42, h * 0.32)
    bow = over(disc(w * 0.38, h * 0.22, w * 0.11, colour(ribbon)), disc(w * 0.62, h * 0.22, w * 0.11, colour(ribbon)))
    return over(box, lid, band, bow)


def ellipse(cx, cy, rx, ry, fill, ring=None, ring_width=1.0):
    def shade(x, y):
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        if d > 1:
            return CLEAR
        return ring if ring and d > 1 - ring_width / min(rx, ry) else fill
    return shade


def lantern(cx, top, r, word):
    """A red festival lantern hung from `top`: string, gold caps, its word and a tassel."""
    gold, red, deep = colour(0xFFD75A), colour(0xE0342A), colour(0xA8221C)
    cy = top + r * 0.55 + r
    return over(moved(rounded(1.5, r * 0.55 + 1, 0.5, deep), cx - 0.75, top),
                moved(rounded(r * 0.9, r * 0.3, 2, gold, deep, 1), cx - r * 0.45, cy - r - r * 0.2),
                moved(rounded(r * 0.5, r * 1.0, 1, colour(0xFFB23A)), cx - r * 0.25, cy + r + r * 0.1),
                ellipse(cx, cy, r * 1.1, r, red, gold, 1.5),
                ellipse(cx, cy, r * 0.5, r - 1, CLEAR, colour(0xC22A22), 1.2),
                moved(rounded(r * 0.9, r * 0.3, 2, gold, deep, 1), cx - r * 0.45, cy + r - r * 0.1),
                text(word, cx, cy, r * 0.95, colour(0xFFE27A), colour(0x8A1410), r * 0.08))


def coin(cx, cy, r):
    gold, edge = colour(0xFFD75A), colour(0xC8861E)
    return over(disc(cx, cy, r, gold, edge, 1.5), moved(rounded(r * 0.6, r * 0.6, 1, colour(0xFFF4D0), edge, 1), cx - r * 0.3, cy - r * 0.3))


def holiday_left(w, h):
    """Two lanterns hung from the top, on a clear ground: the cards cover the page below them."""
    return over(lantern(w * 0.32, 0, h * 0.2, "福"), lantern(w * 0.74, 0, h * 0.15, "春"))


def holiday_right(w, h):
    """A red lucky sign on its point between two gold coins, on a clear ground."""
    side = h * 0.5
    sign = rotated(moved(rounded(side, side, 3, colour(0xE0342A), colour(0xFFD75A), 2), w / 2 - side / 2, h * 0.4 - side / 2),
                   w / 2, h * 0.4, 45)
    return over(coin(w * 0.17, h * 0.5, h * 0.14), coin(w * 0.83, h * 0.5, h * 0.14), sign,
                text("福", w / 2, h * 0.4, side * 0.75, colour(0xFFE27A), colour(0x8A1410), 1.2))


def lucky_bag(w, h):
    """A red lucky bag tied with a gold cord, its frilled mouth above the knot and a gold 福 disc on
    its belly. The tier card lays its title strip over the left edge and its amount strip over the
    lowest quarter: the mouth, the knot and the disc stand in the part left showing."""
    red, deep, gold, brown = colour(0xE0342A), colour(0x9E1C16), colour(0xFFD75A), colour(0x8A1410)

    def belly(x, y):
        # A pouch: round below, narrowing to the knot.
        u = (x - w * 0.5) / (w * 0.4)
        v = (y - h * 0.66) / (h * 0.33)
        if v < 0:
            v = (y - h * 0.66) / (h * 0.36)
            u = (x - w * 0.5) / (w * (0.4 - 0.24 * min(1.0, -v) ** 2))
        if u * u + v * v > 1:
            return CLEAR
        # Lit from the upper left.
        return mix(red, deep, 0.15 + 0.55 * max(0.0, (x - w * 0.3) / w + (y - h * 0.4) / h))

    mouth = polygon([(w * 0.24, h * 0.06), (w * 0.34, h * 0.12), (w * 0.43, h * 0.04), (w * 0.5, h * 0.11),
                     (w * 0.57, h * 0.04), (w * 0.66, h * 0.12), (w * 0.76, h * 0.06), (w * 0.6, h * 0.28),
                     (w * 0.4, h * 0.28)], red)
    folds = over(stroke([(w * 0.43, h * 0.08), (w * 0.46, h * 0.26)], 1, deep),
                 stroke([(w * 0.57, h * 0.08), (w * 0.54, h * 0.26)], 1, deep))
    knot = moved(rounded(w * 0.3, h * 0.07, h * 0.03, gold, colour(0xC8861E), 1), w * 0.35, h * 0.26)
    cord = over(stroke([(w * 0.62, h * 0.3), (w * 0.72, h * 0.44)], 1.6, gold),
                stroke([(w * 0.64, h * 0.3), (w * 0.78, h * 0.38)], 1.6, gold))
    seal = disc(w * 0.5, h * 0.5, w * 0.14, gold, colour(0xC8861E), 1.5)
    sheen = clipped(stroke(arc_points(w * 0.5, h * 0.66, w * 0.31, math.radians(150), math.radians(200), 8), 2.5,
                           colour(0xFF8A6A, 0.8)), belly)
    return over(belly, sheen, mouth, folds, cord, knot, seal, text("福", w * 0.5, h * 0.5, w * 0.2, brown))


ART = {
    "bg_supergifts": (570, 367, gradient_panel(570, 367, colour(0xFFF4DA), colour(0xF2D9A6), colour(0xC99A52))),
    "bg_superdiscount": (570, 367, gradient_panel(570, 367, colour(0xE8F4FF), colour(0xB9DAF5), colour(0x4F86B8))),
    "main_close": (60, 60, close_button(60)),
    "time_gift_selectclose": (36, 36, close_button(36)),
    "pop_limitbuy_closebtn": (36, 36, close_button(36)),
    "img_float_gift": (62, 60, gift_box(62, 60, 0xE8442E, 0xFFD75A)),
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
    # The prop tile's frame: a deep well, so the white count badge on its lower edge reads before
    # (and where) the item picture does not cover it.
    "time_ptopsbg": (40, 40, rounded(40, 40, 6, colour(0xC48A4A), colour(0xF3D9A0), 2, bottom=colour(0x7A4A1E))),
    # The holiday page's ornaments either side of its theme.
    "holiday_leftbg": (102, 88, holiday_left(102, 88)),
    "holiday_rightbg": (128, 80, holiday_right(128, 80)),
    # Each tier card's bag, under its title and amount strips.
    "bg_luckybag": (82, 82, lucky_bag(82, 82)),
}


def main():
    write_all(OUT, ART, only=sys.argv[1:])


if __name__ == "__main__":
    main()
