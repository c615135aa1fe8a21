#!/usr/bin/env python3
"""Draws the account SDK's pictures (tab icons in both looks, switches, head and empty-state
pictures, selection marks, the cashier's pay-way icons, arrows, the floating button, coupon backgrounds, the comment page's
titled band and icons, and the login forms' check box and eye) as "@2x" and "@3x" PNGs under sdk/hv/DOZUV.bundle/, at the
sizes the pages draw them. Run it again after changing a picture:
python3 tools/sdk-gallery/resources/make_hv_art.py"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
from larch_art import (CLEAR, arc_points, circle_line, clipped, colour, disc, mirrored, mix, over,  # noqa: E402
                       polygon, rounded, stroke, write_all)
from larch_text import text  # noqa: E402

BUNDLE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "sdk", "hv", "DOZUV.bundle"))

ACCENT = colour(0x6137E7)
TAB_TINT = colour(0x4988FD)
PAY_BLUE = colour(0x3092F6)
GREY = colour(0x999999)
LIGHT = colour(0xCCCCCC)
DARK = colour(0x333333)
WHITE = colour(0xFFFFFF)
COUPON_RED = colour(0xFF5A3C)


def chevron(points, width, fill):
    return stroke(points, width, fill)


def tick(points, fill, width=2.0):
    return stroke(points, width, fill)


# Tab icons, 25 x 25: the plain look is a grey outline, the selected one filled in the bar's tint.

def person(fill, solid):
    head = disc(12.5, 8, 4.5, fill) if solid else circle_line(12.5, 8, 4.2, 1.6, fill)
    body_edge = arc_points(12.5, 23, 8.5, math.pi, 2 * math.pi)
    body = polygon(body_edge, fill) if solid else stroke(body_edge + [body_edge[0]], 1.6, fill)
    return over(head, body)


def gift(fill, solid):
    box = rounded(17, 11, 1.5, fill) if solid else rounded(17, 11, 1.5, CLEAR, fill, 1.6)
    lid = rounded(21, 5, 1.5, fill) if solid else rounded(21, 5, 1.5, CLEAR, fill, 1.6)
    ribbon = stroke([(12.5, 8), (12.5, 22)], 1.6, WHITE if solid else fill)
    bow = over(stroke(arc_points(9.5, 5.5, 2.6, 0, 2 * math.pi, 16), 1.4, fill),
               stroke(arc_points(15.5, 5.5, 2.6, 0, 2 * math.pi, 16), 1.4, fill))
    return over(lambda x, y: box(x - 4, y - 12), lambda x, y: lid(x - 2, y - 8), ribbon, bow)


def clipboard(fill, solid):
    board = rounded(17, 20, 2, fill) if solid else rounded(17, 20, 2, CLEAR, fill, 1.6)
    clip = rounded(8, 4, 1.5, fill)
    mark = tick([(8.5, 13.5), (11.5, 16.5), (16.5, 10.5)], WHITE if solid else fill, 1.7)
    return over(lambda x, y: board(x - 4, y - 3.5), lambda x, y: clip(x - 8.5, y - 1.5), mark)


def book(fill, solid):
    left = [(3, 5), (11.5, 7), (11.5, 21), (3, 19)]
    right = [(22, 5), (13.5, 7), (13.5, 21), (22, 19)]
    if solid:
        return over(polygon(left, fill), polygon(right, fill))
    return over(stroke(left, 1.5, fill, closed=True), stroke(right, 1.5, fill, closed=True))


def headset(fill, solid):
    band = stroke(arc_points(12.5, 13, 8, math.pi, 2 * math.pi), 1.7, fill)
    cup = rounded(5, 8, 2, fill) if solid else rounded(5, 8, 2, CLEAR, fill, 1.5)
    mic = stroke([(19, 20), (16.5, 22.5), (12.5, 22.5)], 1.4, fill)
    return over(band, lambda x, y: cup(x - 2.5, y - 11.5), lambda x, y: cup(x - 17.5, y - 11.5), mic)


# Shortcut icons of the user centre's home page, 30 x 30: white glyphs on coloured discs.

def badge(fill, glyph):
    return over(disc(15, 15, 15, fill), glyph)


def envelope(x0, y0, w, h, fill, width=1.5):
    return over(stroke([(x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h)], width, fill, closed=True),
                stroke([(x0, y0), (x0 + w / 2, y0 + h * 0.55), (x0 + w, y0)], width, fill))


def bubble(fill):
    body = rounded(16, 12, 4, fill)
    tail = polygon([(10, 20), (10, 24), (14, 20)], fill)
    dots = over(*(disc(x, 14, 1.2, colour(0x30B57A)) for x in (11, 15, 19)))
    return over(lambda x, y: body(x - 7, y - 8), tail, dots)


def document(fill):
    page = rounded(14, 17, 2, CLEAR, fill, 1.5)
    lines = over(*(stroke([(12, y), (18, y)], 1.4, fill) for y in (12, 15.5, 19)))
    return over(lambda x, y: page(x - 8, y - 6.5), lines)


# Head and empty-state pictures.

def head_placeholder(size):
    r = size / 2
    back = disc(r, r, r, colour(0xE4E2EE))
    head = disc(r, r * 0.78, r * 0.34, colour(0xB7B2CC))
    shoulders = disc(r, r * 1.9, r * 0.72, colour(0xB7B2CC))
    return clipped(over(back, head, shoulders), back)


def empty_tray(x, y):
    """120 x 95: an empty open box over a soft shadow, the page's own 'nothing here'."""
    shadow = disc(60, 86, 42, colour(0xE9E9EF))
    squash = lambda px, py: shadow(px, 86 + (py - 86) * 5)  # noqa: E731
    box = polygon([(28, 44), (92, 44), (86, 80), (34, 80)], colour(0xDAD7E6))
    front = polygon([(34, 58), (86, 58), (86, 80), (34, 80)], colour(0xC9C4DD))
    flap_l = polygon([(28, 44), (50, 44), (40, 30), (18, 30)], colour(0xE5E2F0))
    flap_r = polygon([(70, 44), (92, 44), (102, 30), (80, 30)], colour(0xE5E2F0))
    slot = stroke([(50, 68), (70, 68)], 2, colour(0xF4F3F8))
    return over(squash, box, flap_l, flap_r, front, slot)(x, y)


def gamepad(x, y):
    """60 x 60: a game's picture while its own loads."""
    back = rounded(60, 60, 12, colour(0xECEAF5))
    pad = rounded(40, 22, 11, colour(0xB7B2CC))
    cross = over(stroke([(19, 30), (27, 30)], 3, WHITE), stroke([(23, 26), (23, 34)], 3, WHITE))
    buttons = over(disc(37, 28, 2.2, WHITE), disc(41.5, 32, 2.2, WHITE))
    return over(back, lambda px, py: pad(px - 10, py - 19), cross, buttons)(x, y)


def banner(x, y):
    """375 x 44: the comment page's top band."""
    base = mix(colour(0x6137E7), colour(0x4988FD), x / 375)
    for cx, cy, r in ((40, 8, 18), (120, 40, 12), (300, 4, 22), (350, 38, 10), (210, 22, 6)):
        if math.hypot(x - cx, y - cy) < r:
            return mix(base, WHITE, 0.18)
    return base


def coupon(width, height, stub, tint, edge, stub_right=False):
    """A ticket: the tinted stub (left of the cut at x `stub`, or right of it), a dashed cut with
    notches, the white body."""
    card = rounded(width, height, 8, WHITE, edge, 1)

    def shade(x, y):
        c = card(x, y)
        if c == CLEAR:
            return c
        if math.hypot(x - stub, y) < 6 or math.hypot(x - stub, y - height) < 6:
            return CLEAR
        if abs(x - stub) < 0.6 and (y // 4) % 2 == 0 and 8 < y < height - 8:
            return edge
        if c == edge:
            return c
        return tint if (x > stub if stub_right else x < stub) else WHITE
    return shade


def switch(on):
    track = rounded(50, 30, 15, ACCENT if on else colour(0xE3E3E8), None if on else LIGHT, 1)
    knob_x = 35 if on else 15
    knob = disc(knob_x, 15, 12.5, WHITE, None if on else LIGHT, 1)
    return over(track, knob)


def floating(x, y):
    """60 x 60: the helper's round button, an "H" on the accent."""
    body = disc(30, 30, 28, ACCENT, colour(0xFFFFFF, 0.85), 2.5)
    letter = over(stroke([(22, 19), (22, 41)], 4, WHITE), stroke([(38, 19), (38, 41)], 4, WHITE),
                  stroke([(22, 30), (38, 30)], 4, WHITE))
    return over(body, letter)(x, y)


def thumb(fill, solid):
    palm = [(6, 7), (8, 2.5), (10, 3), (9.5, 6.5), (13.5, 6.5), (14, 8), (12.5, 14), (6, 14)]
    cuff = rounded(3, 8, 0.8, fill)
    hand = polygon(palm, fill) if solid else stroke(palm, 1.3, fill, closed=True)
    return over(hand, lambda x, y: cuff(x - 2, y - 6))


def ribbon(fill, edge):
    """60 x 60, a band through the sash's place; the view turns it with its label."""
    def shade(x, y):
        if 19 <= y <= 35:
            return edge if y < 20.2 or y > 33.8 else fill
        return CLEAR
    return shade


def smiley(fill):
    face = circle_line(12, 12, 9.5, 1.6, fill)
    eyes = over(disc(8.8, 9.5, 1.3, fill), disc(15.2, 9.5, 1.3, fill))
    mouth = stroke(arc_points(12, 12, 5.5, 0.35 * math.pi, 0.65 * math.pi, 10), 1.5, fill)
    return over(face, eyes, mouth)


def keyboard(fill):
    frame = rounded(22, 15, 2.5, CLEAR, fill, 1.5)
    keys = over(*(disc(5 + 3.5 * i, 9.5 + 3.5 * j, 0.9, fill) for i in range(5) for j in range(2)),
                stroke([(8, 16.5), (16, 16.5)], 1.5, fill))
    return over(lambda x, y: frame(x - 1, y - 4.5), keys)


def backspace(fill):
    outline = [(9, 3), (27, 3), (27, 17), (9, 17), (2, 10)]
    cross = over(stroke([(13.5, 6.5), (20.5, 13.5)], 1.6, fill), stroke([(20.5, 6.5), (13.5, 13.5)], 1.6, fill))
    return over(stroke(outline, 1.6, fill, closed=True), cross)


def eye(open_):
    """22 x 22: open (the password shows) in the accent, shut in grey with its lashes."""
    fill = ACCENT if open_ else GREY
    lid = lambda sign, h: [(11 + 9.5 * math.cos(t * math.pi / 16), 11 + sign * h * math.sin(t * math.pi / 16))  # noqa: E731
                           for t in range(17)]
    if not open_:
        lashes = over(*(stroke([(11 + 6.5 * c, 11 + 4.2 * s), (11 + 8.5 * c, 11 + 7.5 * s)], 1.3, fill)
                        for c, s in ((math.cos(a), math.sin(a)) for a in (0.3 * math.pi, 0.5 * math.pi, 0.7 * math.pi))))
        return over(stroke(lid(1, 4.5), 1.6, fill), lashes)
    return over(stroke(lid(-1, 6), 1.6, fill), stroke(lid(1, 6), 1.6, fill), disc(11, 11, 3.2, fill))


def check_box(on):
    if not on:
        return rounded(16, 16, 3, WHITE, colour(0xBBBBBB), 1.3)
    return over(rounded(16, 16, 3, ACCENT), tick([(4, 8.5), (7, 11.5), (12.5, 5)], WHITE, 1.8))


def pay_mark(on):
    if not on:
        return circle_line(11, 11, 9.5, 1.5, LIGHT)
    return over(disc(11, 11, 10.5, PAY_BLUE), tick([(6, 11.5), (9.5, 15), (16, 8)], WHITE))


def pay_title_icon(x, y):
    """20 x 20: a coin with the yuan sign."""
    return over(disc(10, 10, 9.5, colour(0xF5B940), colour(0xD48A00), 1.2),
                stroke([(6.5, 5), (10, 9.5), (13.5, 5)], 1.5, WHITE), stroke([(10, 9.5), (10, 15.5)], 1.5, WHITE),
                stroke([(6.5, 10.5), (13.5, 10.5)], 1.3, WHITE), stroke([(6.5, 13), (13.5, 13)], 1.3, WHITE))(x, y)


# The cashier's pay-way icons, 30 x 30: each way's own mark on its own colour, so that rows that
# name the same service apart (web or app, plain or official) still look apart.

WX_GREEN = colour(0x22B35E)
ZFB_BLUE = colour(0x1677FF)


def ellipse(cx, cy, rx, ry, fill):
    circle = disc(0, 0, ry, fill)
    return lambda x, y: circle((x - cx) * ry / rx, y - cy)


def chat_bubbles(x, y):
    """Two speech bubbles, the front one lower right, each with two eyes."""
    back = over(ellipse(12, 12.5, 8, 6.5, WHITE), polygon([(7, 16.5), (6, 21), (11, 18)], WHITE),
                disc(9.5, 11.5, 1.1, WX_GREEN), disc(14.5, 11.5, 1.1, WX_GREEN))
    front = over(ellipse(19, 18, 6.5, 5.2, WX_GREEN), ellipse(19, 18, 5.6, 4.4, colour(0xEFFFF4)),
                 polygon([(22.5, 21.5), (24.5, 24.5), (20, 22.3)], colour(0xEFFFF4)),
                 disc(17, 17.2, 0.9, WX_GREEN), disc(21, 17.2, 0.9, WX_GREEN))
    return over(back, front)(x, y)


def corner_tag(words, fill):
    """A small round tag in the lower right corner carrying a word."""
    return over(disc(24, 24, 6, fill, WHITE, 1.2), text(words, 24, 24, 7, WHITE))


def pay_icon(way):
    tile = lambda fill: rounded(30, 30, 7, fill)  # noqa: E731
    if way == "wx":
        return over(tile(WX_GREEN), chat_bubbles)
    if way == "gfWx":
        return over(tile(WX_GREEN), chat_bubbles, corner_tag("官", colour(0xFF8A00)))
    if way == "zfb":
        return over(tile(ZFB_BLUE), text("支", 15, 15.5, 19, WHITE))
    if way == "zfbApp":
        return over(tile(ZFB_BLUE), text("支", 13, 13, 16, WHITE),
                    lambda x, y: rounded(22, 8, 3, WHITE)(x - 4, y - 20.5), text("APP", 15, 24.5, 6.5, ZFB_BLUE))
    if way == "ptb":
        return over(disc(15, 15, 14.5, colour(0xF5B940), colour(0xD48A00), 1.5), disc(15, 15, 10.5, CLEAR, colour(0xFFE08A), 1),
                    text("币", 15, 15.5, 13, WHITE, outline=colour(0xC77A00), outline_width=0.8))
    if way == "djq":
        ticket = rounded(30, 22, 3, COUPON_RED)
        notch = lambda x, y: CLEAR if math.hypot(x - 10, y) < 3 or math.hypot(x - 10, y - 22) < 3 else ticket(x, y)  # noqa: E731
        cut = stroke([(10, 5), (10, 17)], 0.9, colour(0xFFFFFF, 0.8))
        return over(lambda x, y: notch(x, y - 4), lambda x, y: cut(x, y - 4), text("券", 20, 15, 12, WHITE),
                    text("¥", 5.5, 15, 8, WHITE))
    if way == "xin":
        star = polygon([(15 + (12 if i % 2 == 0 else 5.2) * math.sin(i * math.pi / 5),
                         16 - (12 if i % 2 == 0 else 5.2) * math.cos(i * math.pi / 5)) for i in range(10)], colour(0xFFC83D))
        return over(disc(15, 15, 14.5, ACCENT), star, text("星", 15, 17, 7.5, ACCENT))
    raise ValueError(way)


def tab_pair(name, glyph):
    return {f"hv_tabbar_{name}0": (25, 25, glyph(GREY, False)), f"hv_tabbar_{name}1": (25, 25, glyph(TAB_TINT, True))}


ART = {
    # Navigation and list arrows.
    "HV_nav_back": (25, 25, chevron([(15.5, 5), (8, 12.5), (15.5, 20)], 2.2, DARK)),
    "hv_login_subArrow": (20, 20, chevron([(7.5, 4), (13.5, 10), (7.5, 16)], 1.8, GREY)),
    "hv_tab_autoArrow": (15, 15, polygon([(3, 5.5), (12, 5.5), (7.5, 10.5)], colour(0x666666))),
    "hv_tab_webMore": (25, 25, over(*(disc(x, 12.5, 2.2, DARK) for x in (5.5, 12.5, 19.5)))),
    # The cashier's and top-up page's selection marks and the title icon.
    "hol_pay_btnNormalBg": (22, 22, pay_mark(False)),
    "hol_pay_btnSelectedBg": (22, 22, pay_mark(True)),
    "hol_pay_titleIcon": (20, 20, pay_title_icon),
    # The cashier's pay ways: WeChat web and official WeChat web, Alipay web and app, platform
    # coins, vouchers and star coins.
    "hol_pay_wx": (30, 30, pay_icon("wx")),
    "hol_pay_gfWx": (30, 30, pay_icon("gfWx")),
    "hol_pay_zfb": (30, 30, pay_icon("zfb")),
    "hol_pay_zfbApp": (30, 30, pay_icon("zfbApp")),
    "hol_pay_ptb": (30, 30, pay_icon("ptb")),
    "hol_pay_djq": (30, 30, pay_icon("djq")),
    "hol_pay_xin": (30, 30, pay_icon("xin")),
    # Head and placeholder pictures.
    "hv_noPic": (60, 60, head_placeholder(60)),
    "hv_tab_noPic": (120, 95, empty_tray),
    "hv_tab_gamePlace": (60, 60, gamepad),
    "hv_tab_msgIcon": (50, 50, over(disc(25, 25, 25, TAB_TINT), envelope(14, 17, 22, 16, WHITE, 2))),
    # The floating helper: whole while dragged, the visible half while docked at an edge.
    "hv_suIcon_center": (60, 60, floating),
    "hv_suIcon_right": (30, 60, floating),
    "hv_suIcon_left": (30, 60, mirrored(floating, 30)),
    # The user centre's home page.
    "hv_su_box": (30, 30, badge(colour(0xFF7A45), gift(WHITE, False))),
    "hv_su_msg": (30, 30, badge(TAB_TINT, envelope(8, 10, 14, 10, WHITE))),
    "hv_su_chat": (30, 30, badge(colour(0x30B57A), bubble(WHITE))),
    "hv_su_order": (30, 30, badge(ACCENT, document(WHITE))),
    "hv_switch_on": (50, 30, switch(True)),
    "hv_switch_off": (50, 30, switch(False)),
    # Coupon backgrounds, drawn at the cells' own sizes. Only the plain body between their caps
    # stretches: the coupon centre's caps are 36 and 179 wide, so its stub is the right one.
    "hv_su_couponCellBg": (351, 100, coupon(351, 100, 240, colour(0xFFF1EC), colour(0xFFC7B8), stub_right=True)),
    "hv_tab_myCouponBg1": (351, 90, coupon(351, 90, 112, colour(0xFFF1EC), colour(0xFFC7B8))),
    "hv_tab_myCouponBg0": (351, 90, coupon(351, 90, 112, colour(0xF2F2F2), colour(0xD6D6D6))),
    # The comment pages.
    # The band leads to the title levels (a tap opens them): it says so.
    "hv_tab_ping_topPic": (375, 44, over(banner, text("玩家评论区", 16, 22, 17, WHITE, align="left"),
                                         text("点此查看头衔等级 ›", 359, 22, 12, colour(0xFFFFFF, 0.9), align="right",
                                              bold=False))),
    "hv_tab_ping_good0": (16, 16, thumb(GREY, False)),
    "hv_tab_ping_good1": (16, 16, thumb(ACCENT, True)),
    "hv_tab_ping_gold1": (60, 60, ribbon(colour(0xEFEAFF), ACCENT)),
    "hv_tab_ping_gold2": (60, 60, ribbon(colour(0xFFF4E2), colour(0xE6A04D))),
    "hv_tab_ping_gold3": (60, 60, ribbon(colour(0xFFF4E2), colour(0xC9812E))),
    "hv_tab_emoji0": (24, 24, smiley(colour(0x666666))),
    "hv_tab_emoji1": (24, 24, keyboard(colour(0x666666))),
    "hv_su_emojiDel": (29, 20, backspace(colour(0x666666))),
    # The login forms: the agreement check box and the password eye.
    "hv_login_check0": (16, 16, check_box(False)),
    "hv_login_check1": (16, 16, check_box(True)),
    "hv_login_eye0": (22, 22, eye(False)),
    "hv_login_eye1": (22, 22, eye(True)),
}
for _name, _glyph in (("one", person), ("two", gift), ("three", clipboard), ("four", book), ("five", headset)):
    ART.update(tab_pair(_name, _glyph))


def main():
    only = set(sys.argv[1:])
    write_all(BUNDLE, {name: art for name, art in ART.items() if not only or name in only})


if __name__ == "__main__":
    main()
