#!/usr/bin/env python3
"""Draws the placeholder art of the props-mall store windows of both orientations (panels, the
sash with its words, title plates, menu rows and tabs, close buttons) as "@2x" and "@3x" PNGs
under sdk/gx/GXFUNSDK.bundle/mall/ and portrait/, at the design sizes the windows draw them. Run it
again after changing a picture (naming pictures draws only those):
python3 tools/sdk-gallery/resources/make_gx_store_window_art.py [NAME...]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
import math  # noqa: E402

from larch_art import colour, over, polygon, rotated, rounded, write_all  # noqa: E402
from larch_text import text  # noqa: E402
from make_gx_window_art import BUNDLE, close_button, panel  # noqa: E402

def title_plate(fill, edge, words):
    """The portrait store's title plate: its page's name, left of the rule text the window lays beside it."""
    return over(rounded(215, 86, 14, colour(fill), colour(edge), 2),
                text(words, 107.5, 43, 30, colour(0xFFFFFF), colour(edge), 3, max_width=195))


def sash(width, height):
    """A short ribbon with a forked tail along the foot of the box, clear of the rule text that the
    pages lay above it: below the menu only its tail shows, so it must read as a ribbon, not as a
    block, and carry its words there."""
    ax, ay, bx, by = 8.0, height - 12.0, 150.0, height - 22.0
    length = math.hypot(bx - ax, by - ay)
    dx, dy = (bx - ax) / length, (by - ay) / length
    nx, ny = -dy, dx

    def band(half, notch):
        return [(ax + nx * half, ay + ny * half), (bx + nx * half, by + ny * half),
                (bx - nx * half, by - ny * half), (ax - nx * half, ay - ny * half),
                (ax + dx * notch, ay + dy * notch)]
    # The words run along the band, right of the version line that the window lays over its tail.
    cx, cy = ax + dx * length * 0.58, ay + dy * length * 0.58
    words = text("超值福利", cx, cy, 13, colour(0xFFF4D0), colour(0x8A1E12), 1.5)
    return over(polygon(band(15, 12), colour(0xE8B64C)), polygon(band(11, 14), colour(0xC8402A)),
                rotated(words, cx, cy, math.degrees(math.atan2(dy, dx))))


# Deep backdrops: the rule line and version drawn on them are light grey and white.
ART = {
    "mall/bgcon_supermall": (667, 375, panel(667, 375, 0x6B4426, 0x3F2616, 0xD9A55A)),
    "mall/bgcon_sponsovipr": (667, 375, panel(667, 375, 0x70401F, 0x41220F, 0xE0AE5E)),
    "mall/bgcon_bugturnable": (667, 375, panel(667, 375, 0x3E5E2A, 0x233A16, 0x9CCF6E)),
    "mall/image_sash": (190, 160, sash(190, 160)),
    "mall/main_close": (60, 60, close_button(60)),
    "mall/page_menu_selected": (75, 52, rounded(75, 52, 10, colour(0xFFF4DA), colour(0xC99A52), 1.5)),
    "mall/page_menu_unselected": (75, 52, rounded(75, 52, 10, colour(0xE3C68E), colour(0xB8894A), 1)),
    "portrait/bgcon_supermall": (375, 545, panel(375, 545, 0x6B4426, 0x3F2616, 0xD9A55A)),
    "portrait/por_shoptitlebg": (215, 86, title_plate(0xE9A24C, 0xA8661E, "福利商城")),
    "portrait/por_tqtitlebg": (215, 86, title_plate(0xD98A3A, 0x8C5418, "赞助特权")),
    "portrait/por_bugtitlebg": (215, 86, title_plate(0x8CC45A, 0x4E7E2A, "BUG转盘")),
    "portrait/pagemall_menu_selected": (96, 41, rounded(96, 41, 10, colour(0xFFF4DA), colour(0xC99A52), 1.5)),
    "portrait/pagemall_menu_unselected": (96, 41, rounded(96, 41, 10, colour(0xE3C68E), colour(0xB8894A), 1)),
    "portrait/main_hallclose": (66, 66, close_button(66)),
}


def main():
    write_all(BUNDLE, ART, only=sys.argv[1:])


if __name__ == "__main__":
    main()
