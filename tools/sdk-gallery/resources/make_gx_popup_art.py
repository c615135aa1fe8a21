#!/usr/bin/env python3
"""Draws the art of the props mall's pop-ups as "@2x" and "@3x" PNGs under
sdk/gx/GXFUNSDK.bundle/, at the design sizes the views draw them: the lucky gift and its claim
button, the limited-buy pop-up's title and message, the daily-shop prompt's title, lines, ornament
and button, the "activity ended" picture, the reward and chooser panels with their title bars, the
voucher pop-up's and rule view's titles and voucher, and the frames of the voucher exchange, search
and record pop-ups with their titles. These pictures stand for words, so they carry them. Run it again after changing a picture (naming pictures draws only those):
python3 tools/sdk-gallery/resources/make_gx_popup_art.py [NAME...]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import circle_line, colour, disc, moved, over, polygon, rounded, stroke, write_all  # noqa: E402
from larch_text import text  # noqa: E402
from make_gx_window_art import BUNDLE, gift_box, panel  # noqa: E402

WHITE = colour(0xFFFFFF)
BROWN = colour(0x8F3E0D)


def title(words, x, y, size, ring=0x9C2A1F, max_width=None):
    """White words ringed in a deep colour, as the mall's titles are."""
    return text(words, x, y, size, WHITE, colour(ring), size / 8, max_width=max_width)


def ribbon(w, h, fill, edge):
    """A banner with notched ends."""
    notch = h * 0.3
    body = polygon([(0, 0), (w, 0), (w - notch, h / 2), (w, h), (0, h), (notch, h / 2)], colour(edge))
    inner = polygon([(3, 3), (w - 3, 3), (w - notch - 1, h / 2), (w - 3, h - 3), (3, h - 3), (notch + 1, h / 2)],
                    colour(fill))
    return over(body, inner)


def pill(w, h, top, bottom, edge, radius=None):
    """Round ends by default; a smaller radius leaves a title that fills the button clear of them."""
    return rounded(w, h, h / 2 if radius is None else radius, colour(top), colour(edge), max(1.0, h / 18), colour(bottom))


def lucky_gift():
    """Tall, so that it fills the portrait pop-up and keeps its shape held landscape; the foot is
    left plain for the claim button."""
    w, h = 330, 540
    glow = disc(165, 250, 120, colour(0xFFE27A, 0.28))
    rays = circle_line(165, 250, 96, 6, colour(0xFFE27A, 0.35))
    return over(rounded(w, h, 24, colour(0xE8442E), colour(0xFFD75A), 4, colour(0xB81E1E)),
                glow, rays,
                moved(ribbon(270, 64, 0xFFB23A, 0xC8641E), 30, 30),
                title("幸运礼包", 165, 62, 36),
                moved(gift_box(170, 150, 0xFF6A3A, 0xFFD75A), 80, 170),
                title("恭喜你获得一份幸运礼包", 165, 385, 20, max_width=290),
                text("领取后奖励将发往角色邮箱", 165, 420, 15, colour(0xFFE9B8)),
                moved(rounded(290, 70, 18, colour(0x7A1010, 0.35)), 20, 462))


def limit_title():
    return over(ribbon(175, 48, 0xF07A28, 0xB8501A), title("限购礼包", 87.5, 24, 24, 0x8A3210))


def limit_content(w):
    return over(rounded(w, 54, 10, colour(0xFFF1D6), colour(0xE0A050), 2),
                text("恭喜升级，限购礼包已解锁！", w / 2, 19, 16, BROWN, max_width=w - 16),
                text("超值道具限时限量，快去看看吧", w / 2, 39, 12, colour(0xB8692A), bold=False, max_width=w - 16))


def shop_ornament():
    """A present peeking over the prompt's corner, on a clear ground."""
    return over(disc(24, 20, 17, colour(0xFFE27A, 0.45)), moved(gift_box(40, 34, 0xE8442E, 0xFFD75A), 4, 2))


def noset():
    w, h = 355, 180
    clock = over(disc(70, 92, 42, colour(0xFFE9B8), colour(0xC8743A), 4),
                 stroke([(70, 92), (70, 64)], 5, colour(0x8F3E0D)), stroke([(70, 92), (90, 104)], 5, colour(0x8F3E0D)),
                 disc(70, 92, 5, colour(0x8F3E0D)))
    return over(panel(w, h, 0xFFF6E6, 0xFCE5C4, 0xC8743A), clock,
                text("活动已结束", 222, 78, 30, BROWN),
                text("感谢参与，敬请期待下期活动", 222, 120, 14, colour(0xA0703A), bold=False, max_width=240))


def titled_panel(top, bottom, edge, band, band_edge, words):
    """The 360 by 286 panel of a pop-up that shows what was won, its title on a banner at the top
    (the close button sits right of it, the items below)."""
    return over(panel(360, 286, top, bottom, edge),
                moved(ribbon(200, 42, band, band_edge), 80, 14),
                title(words, 180, 35, 22, band_edge))


def reward_panel():
    return titled_panel(0xFFF6E6, 0xFCE5C4, 0xC8743A, 0xE8442E, 0x9C2A1F, "恭喜获得")


def chooser_panel():
    """Its title sits in the middle of the bar, where the voucher pop-up that shares the panel lays
    its own title over it."""
    w, h = 320, 230
    return over(panel(w, h, 0xFFF6E6, 0xF8E2C2, 0xC8743A),
                moved(rounded(276, 26, 13, colour(0xE8A050), colour(0xC8743A), 1.5), 22, 4),
                title("请选择奖励", 160, 17, 15, 0x9C5A10))


def voucher_frame(words):
    """The 320 by 260 frame of a voucher pop-up with its title on a banner at the top, left of the
    close button that sits on its top right corner; the pop-up's content starts 39 down."""
    return over(panel(320, 260, 0xFFF6E6, 0xFCE5C4, 0xC8743A),
                moved(ribbon(150, 30, 0xF07A28, 0xB8501A), 85, 5),
                title(words, 160, 20, 17, 0x8A3210))


ART = {
    "luck/img_luck": (330, 540, lucky_gift()),
    "luck/btn_luck": (110, 45, over(pill(110, 45, 0xFFE27A, 0xF5A623, 0xC8641E), title("立即领取", 55, 22.5, 21, 0x9C5A10))),
    "gifts/pop_limitbuytitle_bg": (175, 48, limit_title()),
    "portrait/pop_limitbuytitle_bg": (175, 48, limit_title()),
    "gifts/pop_limitconten_bg": (354, 54, limit_content(354)),
    "portrait/pop_limitconten_bg": (280, 54, limit_content(280)),
    # The small buttons' titles run up to five characters of 14 across their 75: the corners are
    # kept small so that none of them runs into the bend.
    "gifts/time_btn_normal": (75, 26, pill(75, 26, 0xFFB23A, 0xF07A28, 0xB8501A, radius=5)),
    "gifts/time_btn_disabled": (75, 26, pill(75, 26, 0xE0E0E0, 0xB8B8B8, 0x8A8A8A, radius=5)),
    "gifts/pop_litime_title": (110, 41, over(ribbon(110, 41, 0xF07A28, 0xB8501A), title("每日特惠", 55, 20.5, 19, 0x8A3210))),
    "gifts/pop_litime_con1": (142, 25, over(rounded(142, 25, 12.5, colour(0xFFE9B8)),
                                            text("今日特惠已上架", 71, 12.5, 15, BROWN))),
    "gifts/pop_litime_con2": (134, 22, text("折扣好礼 限时抢购", 67, 11, 13, colour(0xD2691E))),
    "gifts/pop_litime_right": (48, 36, shop_ornament()),
    "gifts/pop_litime_btn": (54, 22, pill(54, 22, 0xFFE27A, 0xF5B83A, 0xC8861E)),
    "portrait/bg_noset": (355, 180, noset()),
    "portrait/frame_propsbg": (360, 286, reward_panel()),
    "gifts/time_gift_selectbg": (320, 230, chooser_panel()),
    "gifts/voucher_title": (100, 25, over(ribbon(100, 25, 0xF07A28, 0xB8501A), title("代金券", 50, 12.5, 15, 0x8A3210))),
    "gifts/voucher": (278, 25, over(rounded(278, 25, 6, colour(0xFFE9B8), colour(0xE0A050), 1.5),
                                    moved(rounded(60, 19, 4, colour(0xE8442E)), 3, 3),
                                    text("128元", 33, 12.5, 12, WHITE),
                                    text("通用代金券 · 可转入其他游戏", 168, 12.5, 12, BROWN, max_width=200))),
    "portrait/frame_bgprops_ruletitle": (73, 15, text("规则说明", 36.5, 7.5, 14, BROWN)),
    "gifts/voucher_exe_frame": (320, 260, voucher_frame("兑换")),
    "gifts/voucher_search_frame": (320, 260, voucher_frame("查找")),
    "gifts/voucher_record_frame": (320, 260, voucher_frame("申请记录")),
}


def main():
    write_all(BUNDLE, ART, only=sys.argv[1:])


if __name__ == "__main__":
    main()
