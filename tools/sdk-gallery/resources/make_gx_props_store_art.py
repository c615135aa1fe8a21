#!/usr/bin/env python3
"""Draws the placeholder art of the store's props pages (sponsor VIP tiles and rows, the resource
cabinet's slots, panels, badges and buttons) as "@2x" and "@3x" PNGs under
sdk/gx/GXFUNSDK.bundle/mall/ and portrait/, at the design sizes the pages draw them. Run it again
after changing a picture: python3 tools/sdk-gallery/resources/make_gx_props_store_art.py"""
import os

from make_gx_window_art import colour, gradient_panel, png, render, rounded

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle"))


def panel(w, h, top, bottom, border):
    return gradient_panel(w, h, colour(top), colour(bottom), colour(border))


def slot(w, h, fill, border, width):
    return rounded(w, h, 10, colour(fill), colour(border), width)


ART = {
    "mall/img_sponsorBg": (panel(108, 226, 0xFFF8EC, 0xFBE3C0, 0xC8743A), 108, 226),
    "mall/bg_content": (panel(445, 245, 0xFFF6E6, 0xFCE5C4, 0xE0B27A), 445, 245),
    "mall/bg_shopprop": (panel(192, 235, 0xFFFBF2, 0xF8E2C2, 0xC8743A), 192, 235),
    "mall/bg_reitem_normal": (slot(98, 105, 0xFFF4DD, 0xB9874F, 2), 98, 105),
    "mall/bg_reitem_select": (slot(98, 105, 0xFFE69A, 0xE06A2C, 3), 98, 105),
    "mall/getforfreetips": (rounded(48, 48, 10, colour(0xE94B3C), colour(0x9C2A1F), 1), 48, 48),
    "mall/btn_re_disable": (rounded(68, 26, 13, colour(0xD8D8D8), colour(0x9A9A9A), 2), 68, 26),
    "portrait/img_sponsorBg": (panel(296, 120, 0xFFF8EC, 0xFBE3C0, 0xC8743A), 296, 120),
    "portrait/bg_propsname": (rounded(100, 19, 9, colour(0xF3C57A), colour(0xB9874F), 1), 100, 19),
    "portrait/bg_propsImg": (rounded(77, 74, 10, colour(0xFFF4DD), colour(0xB9874F), 2), 77, 74),
    "portrait/bg_resource": (panel(95, 374, 0xFCEBD0, 0xF4D3A6, 0xC8743A), 95, 374),
    "portrait/bg_shopprop": (panel(205, 280, 0xFFFBF2, 0xF8E2C2, 0xC8743A), 205, 280),
    "portrait/bg_reitem_normal": (slot(98, 95, 0xFFF4DD, 0xB9874F, 2), 98, 95),
    "portrait/bg_reitem_select": (slot(98, 95, 0xFFE69A, 0xE06A2C, 3), 98, 95),
    "portrait/getforfreetips": (rounded(45, 12, 6, colour(0xE94B3C)), 45, 12),
    "portrait/btn_lottery_normal": (rounded(88, 34, 17, colour(0xFFD75A), colour(0xC8861E), 2), 88, 34),
    "portrait/btn_re_disable": (rounded(88, 34, 17, colour(0xD8D8D8), colour(0x9A9A9A), 2), 88, 34),
    "portrait/bg_propsicon": (rounded(46, 46, 8, colour(0xFFF4DD), colour(0xB9874F), 2), 46, 46),
}


def main():
    for name, (shade, width, height) in ART.items():
        folder = os.path.join(BUNDLE, os.path.dirname(name))
        os.makedirs(folder, exist_ok=True)
        for scale in (2, 3):
            w, h, rows = render(shade, width, height, scale)
            png(os.path.join(folder, "%s@%dx.png" % (os.path.basename(name), scale)), w, h, rows)


if __name__ == "__main__":
    main()
