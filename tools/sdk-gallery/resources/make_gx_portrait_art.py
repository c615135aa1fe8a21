#!/usr/bin/env python3
# Draws the portrait gift windows' art into GXFUNSDK.bundle/portrait at 2x and 3x: the menu strip's
# tabs in both looks, the gifts and discount panel backgrounds, the close button and the limited-buy
# page's row and tip backgrounds, and the online rows' one-key button, deep enough for its white title.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import colour, gradient_panel, rounded, write_all  # noqa: E402
from make_gx_window_art import close_button  # noqa: E402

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
    "online_btn_normal": (36, 48, rounded(36, 48, 5, colour(0xD9661A), colour(0x9E4A10), 1.5)),
}


def main():
    write_all(OUT, ART)


if __name__ == "__main__":
    main()
