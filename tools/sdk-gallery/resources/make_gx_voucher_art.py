#!/usr/bin/env python3
"""Draws the daily-welfare voucher page's progress art as "@2x" and "@3x" PNGs under
sdk/gx/GXFUNSDK.bundle/gifts/, at the design sizes the page draws them: the day's gift and the 128
voucher at the end of the row, each lit while it can be had and grey while it waits, and the small
voucher before the exchange count, and the game tile that stands in for a game's icon. The voucher
carries its value. Run it again after changing a picture (naming pictures draws only those):
python3 tools/sdk-gallery/resources/make_gx_voucher_art.py [NAME...]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import CLEAR, colour, disc, moved, over, rounded, write_all  # noqa: E402
from larch_text import text  # noqa: E402
from make_gx_window_art import BUNDLE, gift_box  # noqa: E402

OUT = os.path.join(BUNDLE, "gifts")


def voucher(w, h, fill, edge, words, size):
    """A ticket with notches on its sides and its value on it."""
    notch = h * 0.18
    cut = over(disc(0, h / 2, notch, (0, 0, 0, 1)), disc(w, h / 2, notch, (0, 0, 0, 1)))
    body = rounded(w, h, 4, colour(fill), colour(edge), 1.5)

    def shade(x, y):
        return CLEAR if cut(x, y)[3] > 0 else body(x, y)
    return over(shade, text(words, w / 2, h / 2, size, colour(0xFFFFFF), colour(edge), size / 9, max_width=w - 2 * notch - 4))


def game_icon(size):
    """A game's tile with a pad on it: the icon a game shows until its own loads, and the mark
    before a notice that there is nothing to list."""
    s = size / 46
    pad, mark = colour(0xFFFFFF), colour(0xD2602A)
    return over(rounded(size, size, 10 * s, colour(0xF5A04A), colour(0xC8602A), 1.5 * s, colour(0xE8783C)),
                moved(rounded(34 * s, 20 * s, 10 * s, pad), 6 * s, 14 * s),
                moved(rounded(10 * s, 3 * s, 1, mark), 9 * s, 22.5 * s), moved(rounded(3 * s, 10 * s, 1, mark), 12.5 * s, 19 * s),
                disc(31 * s, 21.5 * s, 2.2 * s, mark), disc(35 * s, 26.5 * s, 2.2 * s, mark))


ART = {
    "voucher_reco_icon": (46, 46, game_icon(46)),
    "voucher_gift_normal": (35, 39, gift_box(35, 39, 0xE8442E, 0xFFD75A)),
    "voucher_gift_disable": (35, 39, gift_box(35, 39, 0xA8A8A8, 0xD8D8D8)),
    "voucher_128_normal": (58, 35, voucher(58, 35, 0xE8442E, 0x9C2A1F, "¥128", 15)),
    "voucher_128_disable": (58, 35, voucher(58, 35, 0xB0B0B0, 0x7A7A7A, "¥128", 15)),
    "voucher_count_bg": (27, 16, voucher(27, 16, 0xF5A623, 0xB8691A, "券", 10)),
}


def main():
    write_all(OUT, ART, only=sys.argv[1:])


if __name__ == "__main__":
    main()
