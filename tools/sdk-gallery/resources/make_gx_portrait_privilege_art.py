#!/usr/bin/env python3
# Draws the portrait privilege page's art into GXFUNSDK.bundle/portrait at 2x and 3x: the tier
# menu's rows in both looks and the panel behind the menu and the tier's props.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gx_window_art import colour, gradient_panel, png, render, rounded  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle", "portrait"))

ART = {
    "page_submenu_selected": (43, 50, rounded(43, 50, 4, colour(0xFFF4DA), colour(0xC99A52), 1.5)),
    "page_submenu_unselected": (43, 50, rounded(43, 50, 4, colour(0xE8D3A6), colour(0xC4A26A), 1)),
    "bg_privilegift": (320, 378, gradient_panel(320, 378, colour(0xFFF8E8), colour(0xF3DFB5), colour(0xC99A52))),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (width, height, shade) in ART.items():
        for scale in (2, 3):
            w, h, rows = render(shade, width, height, scale)
            png(os.path.join(OUT, f"{name}@{scale}x.png"), w, h, rows)


if __name__ == "__main__":
    main()
