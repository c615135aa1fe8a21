#!/usr/bin/env python3
"""Draws the app's own "Launcher" picture: a dusk sky over hills with three larch trees and a sun,
375 by 667 points written as "Launcher@2x.png" (one sample per pixel is plenty for a backdrop).
Run it again after changing the picture: python3 samples/app/make_art.py"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))
from larch_art import mix, png  # noqa: E402


SKY_TOP, SKY_LOW = (22, 50, 79), (233, 146, 84)
SUN = (245, 192, 34)
HILL_FAR, HILL_NEAR = (58, 84, 92), (30, 52, 48)
TREE = (18, 36, 30)
TREES = ((90, 520, 150), (190, 545, 210), (290, 515, 130))  # x of trunk, foot y, height (points)


def shade(x, y):
    colour = mix(SKY_TOP, SKY_LOW, (y - 80) / 420)
    if math.hypot(x - 250, y - 330) < 46:
        colour = SUN
    if y > 430 + 30 * math.sin(x / 60):
        colour = HILL_FAR
    if y > 500 + 18 * math.sin(x / 45 + 1.3):
        colour = HILL_NEAR
    for tx, foot, height in TREES:
        top = foot - height
        if top <= y <= foot:
            half = (y - top) / height * height * 0.28
            # Tiers: each band widens towards its bottom.
            band = ((y - top) % (height / 5)) / (height / 5)
            if abs(x - tx) < half * (0.6 + 0.4 * band):
                colour = TREE
        if foot <= y <= foot + 14 and abs(x - tx) < 4:
            colour = TREE
    return colour


def main():
    scale = 2
    w, h = 375 * scale, 667 * scale
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            row += [round(c) for c in shade((px + 0.5) / scale, (py + 0.5) / scale)]
        rows.append(row)
    png(os.path.join(HERE, "Launcher@2x.png"), w, h, rows, alpha=False)


if __name__ == "__main__":
    main()
