#!/usr/bin/env python3
"""Draws the placeholder art of the props-mall landscape gift windows (menu rows, arrows, locks, the
red dot, the window backgrounds, the close buttons, the tier-list backgrounds, the prop tile
frame and the daily gift) as "@2x" and "@3x" PNGs under sdk/gx/GXFUNSDK.bundle/gifts/, at the
sizes the windows draw them. Run it again after changing a picture:
python3 tools/sdk-gallery/resources/make_gx_window_art.py"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import CLEAR, arrow, colour, disc, dot, gradient_panel, moved, over, rounded, write_all  # noqa: E402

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
}


def main():
    write_all(OUT, ART)


if __name__ == "__main__":
    main()
