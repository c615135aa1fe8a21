#!/usr/bin/env python3
"""Draws the galleries' art: each picture is a function of a point (in points) sampled 4 times per
pixel, written as "@2x" and "@3x" PNGs under gallery/. Run it again after changing a picture:
python3 tools/ui-gallery/resources/make_art.py"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import CLEAR, colour, mix, rounded, write_all  # noqa: E402


def plate(width, height, radius, border, top, bottom, edge):
    return rounded(width, height, radius, top, edge, border, bottom)


def coin(x, y):
    d = math.hypot(x - 14, y - 14)
    if d > 13:
        return CLEAR
    if d > 11:
        return colour(0xC98A00)
    # A five-pointed star in the middle.
    angle = math.atan2(y - 14, x - 14) + math.pi / 2
    star = 4 + 3.5 * (0.5 + 0.5 * math.cos(5 * angle))
    return colour(0xFFF1B0) if d < star else mix(colour(0xFFD54A), colour(0xF0A800), y / 28)


def photo(x, y):
    hill = 28 + 5 * math.sin(x / 8)
    near = 34 + 3 * math.cos(x / 5)
    if y > near:
        return colour(0x2E7D32)
    if y > hill:
        return colour(0x66BB6A)
    if math.hypot(x - 46, y - 11) < 6:
        return colour(0xFFD54A)
    return mix(colour(0x3D8BFF), colour(0xCFEAFF), y / 30)


def capsule(width, height, top, bottom, edge):
    return plate(width, height, height / 2, 1, top, bottom, edge)


PICTURES = {
    # Nine-slice button plate: 14-point caps.
    "button_plate": (44, 44, plate(44, 44, 10, 2, colour(0xFFB347), colour(0xFF7A00), colour(0xB35400))),
    # Nine-slice panel: 24-point caps.
    "panel_frame": (64, 64, plate(64, 64, 16, 3, colour(0x343A5E), colour(0x1C1F33), colour(0xE8C060))),
    "coin": (28, 28, coin),
    "photo": (60, 40, photo),
    # A progress bar's track and fill at the bar's own size, as such art is drawn stretched.
    "progress_track": (260, 12, capsule(260, 12, colour(0x2A2A2A), colour(0x4A4A4A), colour(0x111111))),
    "progress_fill": (260, 12, capsule(260, 12, colour(0xA6F08A), colour(0x3DA52A), colour(0x2A7A1C))),
}


def main():
    write_all(os.path.join(HERE, "gallery"), PICTURES)


if __name__ == "__main__":
    main()
