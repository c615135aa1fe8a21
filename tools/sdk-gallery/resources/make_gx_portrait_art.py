#!/usr/bin/env python3
# Draws the portrait gift windows' art into GXFUNSDK.bundle/portrait at 2x and 3x: the menu strip's
# tabs in both looks, the gifts and discount panel backgrounds, the close button and the limited-buy
# page's row and tip backgrounds.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gx_window_art import colour, close_button, gradient_panel, png, render, rounded  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle", "portrait"))

ART = {
    "page_menu_selected": (55, 36, rounded(55, 36, 6, colour(0xFFF4DA), colour(0xC99A52), 1.5)),
    "page_menu_unselected": (55, 36, rounded(55, 36, 6, colour(0xE3C68E), colour(0xB8894A), 1)),
    "pagedis_menu_selected": (55, 36, rounded(55, 36, 6, colour(0xE8F4FF), colour(0x4F86B8), 1.5)),
    "pagedis_menu_unselected": (55, 36, rounded(55, 36, 6, colour(0xA9CBE6), colour(0x6D97BB), 1)),
    "bg_supergifts": (365, 520, gradient_panel(365, 520, colour(0xFFF4DA), colour(0xF2D9A6), colour(0xC99A52))),
    "bg_supergifts_dis": (365, 520, gradient_panel(365, 520, colour(0xE8F4FF), colour(0xB9DAF5), colour(0x4F86B8))),
    "main_close_gift": (55, 42, close_button(42)),
    "bg_timebuy": (330, 98, rounded(330, 98, 8, colour(0xFFF8E8), colour(0xD9B06A), 1.5)),
    "limitbuy_bottombg": (217, 8, rounded(217, 8, 4, colour(0xE8CFA0), colour(0xC99A52), 1)),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (width, height, shade) in ART.items():
        for scale in (2, 3):
            w, h, rows = render(shade, width, height, scale)
            png(os.path.join(OUT, f"{name}@{scale}x.png"), w, h, rows)


if __name__ == "__main__":
    main()
