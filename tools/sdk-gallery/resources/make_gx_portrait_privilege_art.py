#!/usr/bin/env python3
# Draws the portrait privilege page's art into GXFUNSDK.bundle/portrait at 2x and 3x: the tier
# menu's rows in both looks and the panel behind the menu and the tier's props.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import colour, gradient_panel, rounded, write_all  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle", "portrait"))

ART = {
    "page_submenu_selected": (43, 50, rounded(43, 50, 4, colour(0xFFF4DA), colour(0xC99A52), 1.5)),
    "page_submenu_unselected": (43, 50, rounded(43, 50, 4, colour(0xE8D3A6), colour(0xC4A26A), 1)),
    "bg_privilegift": (320, 378, gradient_panel(320, 378, colour(0xFFF8E8), colour(0xF3DFB5), colour(0xC99A52))),
}


def main():
    write_all(OUT, ART)


if __name__ == "__main__":
    main()
