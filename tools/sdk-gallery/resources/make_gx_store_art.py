#!/usr/bin/env python3
"""Draws the placeholder art of the props-mall store turntables (wheels, slots, hub, key plates,
panels, buttons, bars and the result pop-up's backgrounds) as "@2x" and "@3x" PNGs under
sdk/gx/GXFUNSDK.bundle/mall/ and portrait/, at the design sizes the pages draw them. Run it again
after changing a picture: python3 tools/sdk-gallery/resources/make_gx_store_art.py"""
import math
import os

from make_gx_window_art import CLEAR, arrow, colour, gradient_panel, png, render, rounded

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle"))


def disc(size, fill, ring=None):
    r = size / 2

    def shade(x, y):
        d = math.hypot(x - r, y - r)
        if d > r:
            return CLEAR
        if ring and d > r - 6:
            return ring
        return fill
    return shade


def panel(w, h, top, bottom, border):
    return gradient_panel(w, h, colour(top), colour(bottom), colour(border))


ART = {
    "mall/turnable_welfare": (disc(265, colour(0xF6D38B), colour(0xC8743A)), 265, 285),
    "mall/turnable_super": (disc(265, colour(0xE7C2F2), colour(0x8E4FB5)), 265, 285),
    "mall/turnable_bug": (disc(260, colour(0xCFE8B0), colour(0x5E9A3A)), 260, 269),
    "mall/bg_item_bug": (disc(32, colour(0x000000, 0.25)), 32, 32),
    "mall/frame_item": (rounded(40, 40, 8, colour(0xFFF4DD), colour(0xB9874F), 2), 40, 40),
    "mall/frame_specialitem": (rounded(40, 40, 8, colour(0xFFE69A), colour(0xE06A2C), 3), 40, 40),
    "mall/frame_turnable_choose": (rounded(95, 118, 14, colour(0xFFF27A, 0.35), colour(0xFFD400), 3), 95, 118),
    "mall/arrow_lottery_bug": (arrow(21, 45, True, colour(0x5E9A3A)), 21, 45),
    "mall/arrow_welfare": (arrow(21, 45, True, colour(0xE0572C)), 21, 45),
    "mall/bg_turmable_cmasking": (disc(77, colour(0xFFFFFF, 0.6), colour(0xC8743A)), 77, 77),
    "mall/bg_welfareitem": (disc(77, colour(0xFFE2A8)), 77, 77),
    "mall/bg_superwelfareitem": (disc(77, colour(0xF0D2FF)), 77, 77),
    "mall/bg_bugwelfareitem": (disc(77, colour(0xDDF5C4)), 77, 77),
    "mall/img_handshank": (rounded(58, 52, 12, colour(0xE94B3C), colour(0x9C2A1F), 2), 58, 52),
    "mall/frame_welfare_key": (rounded(70, 27, 13, colour(0xFFF1D6), colour(0xC8743A), 2), 70, 27),
    "mall/frame_welfare_nums": (rounded(145, 27, 13, colour(0xFFF1D6), colour(0x5E9A3A), 2), 145, 27),
    "mall/bg_welfareadvi": (rounded(146, 43, 8, colour(0xFF8C5A), colour(0xC8431E), 2), 146, 43),
    "mall/frame_welfaregift": (panel(186, 198, 0xFFF8EC, 0xFBE3C0, 0xC8743A), 186, 198),
    "mall/frame_buggift": (panel(180, 152, 0xF5FFEC, 0xDDF0C8, 0x5E9A3A), 180, 152),
    "mall/btn_lottery_normal": (rounded(68, 26, 13, colour(0xFFD75A), colour(0xC8861E), 2), 68, 26),
    "mall/btn_lottery_click": (disc(40, colour(0xFFB23A), colour(0xC8641E)), 74, 40),
    "mall/btn_buggift_normal": (rounded(45, 18, 9, colour(0xFFD75A), colour(0xC8861E), 1), 45, 18),
    "mall/btn_buggift_disable": (rounded(45, 18, 9, colour(0xD8D8D8), colour(0x9A9A9A), 1), 45, 18),
    "mall/bg_con_turnable": (panel(445, 245, 0xFFF6E6, 0xFCE5C4, 0xE0B27A), 445, 245),
    "mall/bg_conbug_turnable": (panel(445, 245, 0xF3FBEA, 0xE0F2CC, 0x9CC47A), 445, 245),
    "mall/progress_super_bg": (rounded(146, 14, 7, colour(0x6B3A84, 0.5)), 146, 14),
    "mall/progress_super": (rounded(146, 14, 7, colour(0xC66BFF)), 146, 14),
    "mall/progress_bug": (rounded(157, 11, 5, colour(0x3F6E24, 0.4)), 157, 11),
    "mall/progress_bug_send": (rounded(157, 11, 5, colour(0x8CD45A)), 157, 11),
    "mall/img_float_gift": (rounded(52, 55, 10, colour(0xFF6A4D), colour(0xB53A22), 2), 52, 55),
    "portrait/frame_tablegift": (panel(360, 286, 0xFFF8EC, 0xFBE3C0, 0xC8743A), 360, 286),
    "portrait/frame_tablebuggift": (panel(360, 286, 0xF5FFEC, 0xDDF0C8, 0x5E9A3A), 360, 286),
    "portrait/frame_welfaregift": (panel(208, 115, 0xFFF8EC, 0xFBE3C0, 0xC8743A), 208, 115),
    "portrait/progress_super_bg": (rounded(14, 146, 7, colour(0x6B3A84, 0.5)), 14, 146),
    "portrait/progress_super": (rounded(14, 146, 7, colour(0xC66BFF)), 14, 146),
    "portrait/bg_mallbottom": (panel(365, 84, 0xFFF4E0, 0xF8DDB4, 0xC8743A), 365, 84),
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
