#!/usr/bin/env python3
"""Draws the placeholder art of the store's props pages (sponsor VIP tiles and rows, the resource
cabinet's slots, panels, free badges and buttons) as "@2x" and "@3x" PNGs under
sdk/gx/GXFUNSDK.bundle/mall/ and portrait/, at the design sizes the pages draw them. Run it again
after changing a picture: python3 tools/sdk-gallery/resources/make_gx_props_store_art.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import colour, moved, over, polygon, rotated, rounded, write_all  # noqa: E402
from larch_text import text  # noqa: E402
from make_gx_window_art import BUNDLE, panel  # noqa: E402


def slot(w, h, fill, border, width):
    return rounded(w, h, 10, colour(fill), colour(border), width)


def priced_slot(w, h, fill, border, width, plate):
    """A slot with a deep plate along its foot, where its white price is written."""
    return over(slot(w, h, fill, border, width), moved(rounded(w - 12, 22, 8, colour(plate)), 6, h - 27))


def free_corner(size):
    """A red band across the slot's top left corner: its rewards are there to take for free. The band
    lies far enough from the corner that its words, on its middle line, stand clear of the ends the
    picture's edges cut it at."""
    band = polygon([(0, size * 0.5), (size * 0.5, 0), (size * 0.92, 0), (0, size * 0.92)], colour(0xE94B3C))
    middle = size * 0.355
    words = rotated(text("免费领", middle, middle, size * 0.18, colour(0xFFFFFF), colour(0x9C2A1F), 0.8),
                    middle, middle, -45)
    return over(band, words)


ART = {
    "mall/img_sponsorBg": (108, 226, panel(108, 226, 0xFFF8EC, 0xFBE3C0, 0xC8743A)),
    # A deep band along the foot, where the selected entry's light orange rule text is written.
    "mall/bg_content": (445, 245, over(panel(445, 245, 0xFFF6E6, 0xFCE5C4, 0xE0B27A),
                                       moved(rounded(224, 28, 8, colour(0x6E3818)), 12, 215))),
    "mall/bg_shopprop": (192, 235, panel(192, 235, 0xFFFBF2, 0xF8E2C2, 0xC8743A)),
    "mall/bg_reitem_normal": (98, 105, priced_slot(98, 105, 0xFFF4DD, 0xB9874F, 2, 0xB0662E)),
    "mall/bg_reitem_select": (98, 105, priced_slot(98, 105, 0xFFE69A, 0xE06A2C, 3, 0xC8532A)),
    "mall/getforfreetips": (48, 48, free_corner(48)),
    "mall/btn_re_disable": (68, 26, rounded(68, 26, 13, colour(0xD8D8D8), colour(0x9A9A9A), 2)),
    "portrait/img_sponsorBg": (296, 120, panel(296, 120, 0xFFF8EC, 0xFBE3C0, 0xC8743A)),
    "portrait/bg_propsname": (100, 19, rounded(100, 19, 9, colour(0xF3C57A), colour(0xB9874F), 1)),
    "portrait/bg_propsImg": (77, 74, rounded(77, 74, 10, colour(0xFFF4DD), colour(0xB9874F), 2)),
    "portrait/bg_resource": (95, 374, panel(95, 374, 0xFCEBD0, 0xF4D3A6, 0xC8743A)),
    "portrait/bg_shopprop": (205, 280, panel(205, 280, 0xFFFBF2, 0xF8E2C2, 0xC8743A)),
    # Deep slots: their name and price are white with a shadow.
    "portrait/bg_reitem_normal": (98, 95, slot(98, 95, 0xB8763A, 0xF3D9A0, 2)),
    "portrait/bg_reitem_select": (98, 95, slot(98, 95, 0xD9622A, 0xFFE27A, 3)),
    "portrait/getforfreetips": (45, 12, over(rounded(45, 12, 6, colour(0xE94B3C)),
                                             text("免费领取", 22.5, 6, 9, colour(0xFFFFFF)))),
    "portrait/btn_lottery_normal": (88, 34, rounded(88, 34, 17, colour(0xFFD75A), colour(0xC8861E), 2)),
    "portrait/btn_re_disable": (88, 34, rounded(88, 34, 17, colour(0xD8D8D8), colour(0x9A9A9A), 2)),
    "portrait/bg_propsicon": (46, 46, rounded(46, 46, 8, colour(0xFFF4DD), colour(0xB9874F), 2)),
}


def main():
    write_all(BUNDLE, ART)


if __name__ == "__main__":
    main()
