#!/usr/bin/env python3
"""Draws the placeholder art of the props-mall store windows of both orientations (panels, sash,
title plates, menu rows and tabs, close buttons) as "@2x" and "@3x" PNGs
under sdk/gx/GXFUNSDK.bundle/mall/ and portrait/, at the design sizes the windows draw them. Run it
again after changing a picture: python3 tools/sdk-gallery/resources/make_gx_store_window_art.py"""
import os

from make_gx_window_art import close_button, colour, gradient_panel, png, render, rounded

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "gx", "GXFUNSDK.bundle"))


def panel(w, h, top, bottom, border):
    return gradient_panel(w, h, colour(top), colour(bottom), colour(border))


ART = {
    "mall/bgcon_supermall": (panel(667, 375, 0xFFF1D8, 0xF0CF98, 0xB8863F), 667, 375),
    "mall/bgcon_sponsovipr": (panel(667, 375, 0xFFE9C9, 0xE8B36E, 0x9C6A2A), 667, 375),
    "mall/bgcon_bugturnable": (panel(667, 375, 0xF1FBE6, 0xCDE8AE, 0x5E9A3A), 667, 375),
    "mall/image_sash": (rounded(190, 160, 24, colour(0xE06A2C, 0.35)), 190, 160),
    "mall/main_close": (close_button(60), 60, 60),
    "mall/page_menu_selected": (rounded(75, 52, 10, colour(0xFFF4DA), colour(0xC99A52), 1.5), 75, 52),
    "mall/page_menu_unselected": (rounded(75, 52, 10, colour(0xE3C68E), colour(0xB8894A), 1), 75, 52),
    "portrait/bgcon_supermall": (panel(375, 545, 0xFFF1D8, 0xF0CF98, 0xB8863F), 375, 545),
    "portrait/por_shoptitlebg": (rounded(215, 86, 14, colour(0xE9A24C), colour(0xA8661E), 2), 215, 86),
    "portrait/por_tqtitlebg": (rounded(215, 86, 14, colour(0xD98A3A), colour(0x8C5418), 2), 215, 86),
    "portrait/por_bugtitlebg": (rounded(215, 86, 14, colour(0x8CC45A), colour(0x4E7E2A), 2), 215, 86),
    "portrait/pagemall_menu_selected": (rounded(96, 41, 10, colour(0xFFF4DA), colour(0xC99A52), 1.5), 96, 41),
    "portrait/pagemall_menu_unselected": (rounded(96, 41, 10, colour(0xE3C68E), colour(0xB8894A), 1), 96, 41),
    "portrait/main_hallclose": (close_button(66), 66, 66),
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
