#!/usr/bin/env python3
"""Draws the placeholder art of the props-mall store turntables (wheels, slots, hub, key plates,
panels, buttons, bars and the result pop-up's titled backgrounds) as "@2x" and "@3x" PNGs under
sdk/gx/GXFUNSDK.bundle/mall/ and portrait/ (the hand that points at the wheel among them, the
welfare wheel's banner with its offer, the bug wheel's titled draw button), at the design sizes
the pages draw them. Run it again after changing a picture (naming pictures draws only those):
python3 tools/sdk-gallery/resources/make_gx_store_art.py [NAME...]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import arrow, colour, disc, over, rounded, stroke, write_all  # noqa: E402
from larch_text import text  # noqa: E402
from make_gx_popup_art import pill, title, titled_panel  # noqa: E402
from make_gx_window_art import BUNDLE, gift_box, panel  # noqa: E402


def wheel(size, fill, ring=None):
    return disc(size / 2, size / 2, size / 2, fill, ring, 6)


def hand(fill, edge):
    """A hand in the upper part of its box pointing left at the wheel, on a clear ground: the slot
    label below it still reads."""
    finger = [(36, 14), (10, 8)]
    thumb = [(36, 24), (24, 30)]
    outline = over(stroke(finger, 11, edge), stroke(thumb, 10, edge), disc(44, 20, 14, edge))
    return over(outline, stroke(finger, 8, fill), stroke(thumb, 7, fill), disc(44, 20, 12, fill))


def advert_plate(w, h):
    """The wheel page's banner: the page's offer in its top band, the only part the rule panel laid
    over its foot leaves showing; a line of sparkles below it."""
    sparkles = over(*(disc(x, h - 12, 2.5, colour(0xFFE27A)) for x in (24, 48, 73, 98, 122)))
    return over(rounded(w, h, 8, colour(0xFF8C5A), colour(0xC8431E), 2, colour(0xE8602E)), sparkles,
                text("充值即送抽奖", w / 2, 10, 13, colour(0xFFFFFF), colour(0xB8361A), 1.5, max_width=w - 12))


ART = {
    # Deep wheels: the prize labels on them are near-white.
    "mall/turnable_welfare": (265, 285, wheel(265, colour(0xB8602A), colour(0xE9A25A))),
    "mall/turnable_super": (265, 285, wheel(265, colour(0x7A3FA0), colour(0xC98FE6))),
    "mall/turnable_bug": (260, 269, wheel(260, colour(0x3F7A2A), colour(0x9CCF6E))),
    "mall/bg_item_bug": (32, 32, wheel(32, colour(0x000000, 0.25))),
    # Icon frames: a border round an open middle, where the slot's backing plate shows behind the icon.
    "mall/frame_item": (40, 40, rounded(40, 40, 8, colour(0xFFF4DD, 0.15), colour(0xB9874F), 3)),
    "mall/frame_specialitem": (40, 40, rounded(40, 40, 8, colour(0xFFE69A, 0.3), colour(0xE06A2C), 4)),
    "mall/frame_turnable_choose": (95, 118, rounded(95, 118, 14, colour(0xFFF27A, 0.35), colour(0xFFD400), 3)),
    "mall/arrow_lottery_bug": (21, 45, arrow(21, 45, True, colour(0x5E9A3A))),
    "mall/arrow_welfare": (21, 45, arrow(21, 45, True, colour(0xE0572C))),
    "mall/bg_turmable_cmasking": (77, 77, wheel(77, colour(0xFFFFFF, 0.6), colour(0xC8743A))),
    "mall/bg_welfareitem": (77, 77, wheel(77, colour(0xFFE2A8))),
    "mall/bg_superwelfareitem": (77, 77, wheel(77, colour(0xF0D2FF))),
    "mall/bg_bugwelfareitem": (77, 77, wheel(77, colour(0xDDF5C4))),
    "mall/img_handshank": (58, 52, hand(colour(0xFFD9B0), colour(0xA8662A))),
    "mall/frame_welfare_key": (70, 27, rounded(70, 27, 13, colour(0xFFF1D6), colour(0xC8743A), 2)),
    "mall/frame_welfare_nums": (145, 27, rounded(145, 27, 13, colour(0xFFF1D6), colour(0x5E9A3A), 2)),
    "mall/bg_welfareadvi": (146, 43, advert_plate(146, 43)),
    "mall/frame_welfaregift": (186, 198, panel(186, 198, 0xFFF8EC, 0xFBE3C0, 0xC8743A)),
    "mall/frame_buggift": (180, 152, panel(180, 152, 0xF5FFEC, 0xDDF0C8, 0x5E9A3A)),
    "mall/btn_lottery_normal": (68, 26, rounded(68, 26, 13, colour(0xFFD75A), colour(0xC8861E), 2)),
    "mall/btn_lottery_click": (74, 40, over(pill(74, 40, 0xFFE27A, 0xF5A623, 0xC8641E), title("抽奖", 37, 20, 19, 0x9C5A10))),
    "mall/btn_buggift_normal": (45, 18, rounded(45, 18, 9, colour(0xFFD75A), colour(0xC8861E), 1)),
    "mall/btn_buggift_disable": (45, 18, rounded(45, 18, 9, colour(0xD8D8D8), colour(0x9A9A9A), 1)),
    "mall/bg_con_turnable": (445, 245, panel(445, 245, 0xFFF6E6, 0xFCE5C4, 0xE0B27A)),
    "mall/bg_conbug_turnable": (445, 245, panel(445, 245, 0xF3FBEA, 0xE0F2CC, 0x9CC47A)),
    # The super wheel's progress track and fill: deep enough that its near-white count reads on both.
    "mall/progress_super_bg": (146, 14, rounded(146, 14, 7, colour(0x5A2E73))),
    "mall/progress_super": (146, 14, rounded(146, 14, 7, colour(0x9A45D6))),
    "mall/progress_bug": (157, 11, rounded(157, 11, 5, colour(0x3F6E24, 0.4))),
    "mall/progress_bug_send": (157, 11, rounded(157, 11, 5, colour(0x8CD45A))),
    "mall/img_float_gift": (52, 55, gift_box(52, 55, 0xE8442E, 0xFFD75A)),
    "mall/img_float_giftgeted": (68, 55, gift_box(68, 55, 0x9A9A9A, 0xD8D8D8)),
    # The draw's result pop-up: what the wheel gave.
    "portrait/frame_tablegift": (360, 286, titled_panel(0xFFF8EC, 0xFBE3C0, 0xC8743A, 0xE8442E, 0x9C2A1F, "恭喜获得")),
    "portrait/frame_tablebuggift": (360, 286, titled_panel(0xF5FFEC, 0xDDF0C8, 0x5E9A3A, 0x5E9A3A, 0x2E5A1A, "恭喜获得")),
    "portrait/frame_welfaregift": (208, 115, panel(208, 115, 0xFFF8EC, 0xFBE3C0, 0xC8743A)),
    "portrait/progress_super_bg": (14, 146, rounded(14, 146, 7, colour(0x5A2E73))),
    "portrait/progress_super": (14, 146, rounded(14, 146, 7, colour(0x9A45D6))),
    "portrait/bg_mallbottom": (365, 84, panel(365, 84, 0xFFF4E0, 0xF8DDB4, 0xC8743A)),
}


def main():
    write_all(BUNDLE, ART, only=sys.argv[1:])


if __name__ == "__main__":
    main()
