"""Words for the art scripts: a line of text laid out by pango and rasterised by cairo (called through
ctypes from the libraries the build installs, scripts/install-deps.sh) into a coverage mask, then
sampled as a shape of the drawing kit (larch_art), so pictures that stand for words carry them.
The CJK font is the installed WenQuanYi Micro Hei; bold is synthesised by fontconfig."""
import ctypes
import ctypes.util
import math

from larch_art import CLEAR

FAMILY = "WenQuanYi Micro Hei"
# Mask pixels per point: 3x art samples every 1/6 pt, so 8 is finer than any sample.
RESOLUTION = 8
_FORMAT_A8 = 2
_PANGO_SCALE = 1024
_LINE_JOIN_ROUND = 1


def _library(name, soname):
    path = ctypes.util.find_library(name) or soname
    return ctypes.CDLL(path)


_cairo = _library("cairo", "libcairo.so.2")
_pango = _library("pango-1.0", "libpango-1.0.so.0")
_pangocairo = _library("pangocairo-1.0", "libpangocairo-1.0.so.0")
_gobject = _library("gobject-2.0", "libgobject-2.0.so.0")

_p = ctypes.c_void_p
for lib, name, result, args in (
        (_cairo, "cairo_image_surface_create", _p, [ctypes.c_int, ctypes.c_int, ctypes.c_int]),
        (_cairo, "cairo_image_surface_get_data", ctypes.POINTER(ctypes.c_ubyte), [_p]),
        (_cairo, "cairo_image_surface_get_stride", ctypes.c_int, [_p]),
        (_cairo, "cairo_surface_flush", None, [_p]),
        (_cairo, "cairo_surface_destroy", None, [_p]),
        (_cairo, "cairo_create", _p, [_p]),
        (_cairo, "cairo_destroy", None, [_p]),
        (_cairo, "cairo_scale", None, [_p, ctypes.c_double, ctypes.c_double]),
        (_cairo, "cairo_move_to", None, [_p, ctypes.c_double, ctypes.c_double]),
        (_cairo, "cairo_set_line_width", None, [_p, ctypes.c_double]),
        (_cairo, "cairo_set_line_join", None, [_p, ctypes.c_int]),
        (_cairo, "cairo_stroke", None, [_p]),
        (_cairo, "cairo_fill", None, [_p]),
        (_pangocairo, "pango_cairo_create_layout", _p, [_p]),
        (_pangocairo, "pango_cairo_layout_path", None, [_p, _p]),
        (_pango, "pango_font_description_from_string", _p, [ctypes.c_char_p]),
        (_pango, "pango_font_description_set_absolute_size", None, [_p, ctypes.c_double]),
        (_pango, "pango_font_description_free", None, [_p]),
        (_pango, "pango_layout_set_font_description", None, [_p, _p]),
        (_pango, "pango_layout_set_text", None, [_p, ctypes.c_char_p, ctypes.c_int]),
        (_pango, "pango_layout_get_extents", None, [_p, _p, _p]),
        (_gobject, "g_object_unref", None, [_p])):
    function = getattr(lib, name)
    function.restype = result
    function.argtypes = args


class _Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class _Mask:
    """A coverage mask in points: `alpha(x, y)` in 0..1, bilinear between its pixels."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def alpha(self, x, y):
        fx, fy = x * RESOLUTION - 0.5, y * RESOLUTION - 0.5
        ix, iy = math.floor(fx), math.floor(fy)
        if ix < -1 or iy < -1 or ix >= self.width or iy >= self.height:
            return 0.0
        tx, ty = fx - ix, fy - iy

        def at(px, py):
            if 0 <= px < self.width and 0 <= py < self.height:
                return self.rows[py][px]
            return 0
        top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx
        low = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx
        return (top * (1 - ty) + low * ty) / 255


def _font(size, bold):
    description = _pango.pango_font_description_from_string(f"{FAMILY}{' Bold' if bold else ''}".encode())
    _pango.pango_font_description_set_absolute_size(description, size * _PANGO_SCALE)
    return description


def measure(words, size, bold=True):
    """The ink width and the logical height of the line, in points."""
    surface = _cairo.cairo_image_surface_create(_FORMAT_A8, 1, 1)
    context = _cairo.cairo_create(surface)
    layout = _pangocairo.pango_cairo_create_layout(context)
    description = _font(size, bold)
    _pango.pango_layout_set_font_description(layout, description)
    _pango.pango_layout_set_text(layout, words.encode(), -1)
    ink, logical = _Rectangle(), _Rectangle()
    _pango.pango_layout_get_extents(layout, ctypes.byref(ink), ctypes.byref(logical))
    _pango.pango_font_description_free(description)
    _gobject.g_object_unref(layout)
    _cairo.cairo_destroy(context)
    _cairo.cairo_surface_destroy(surface)
    return (ink.x / _PANGO_SCALE, ink.width / _PANGO_SCALE, logical.height / _PANGO_SCALE)


def _masks(words, size, bold, outline_width):
    """The fill and outline masks of the line, its ink starting at `outline_width` from the left edge,
    and their size in points."""
    ink_x, ink_width, height = measure(words, size, bold)
    pad = outline_width + 1
    width_pt, height_pt = ink_width + 2 * pad, height + 2 * pad
    w, h = math.ceil(width_pt * RESOLUTION), math.ceil(height_pt * RESOLUTION)
    result = []
    for stroke_width in (0, outline_width):
        surface = _cairo.cairo_image_surface_create(_FORMAT_A8, w, h)
        context = _cairo.cairo_create(surface)
        _cairo.cairo_scale(context, RESOLUTION, RESOLUTION)
        layout = _pangocairo.pango_cairo_create_layout(context)
        description = _font(size, bold)
        _pango.pango_layout_set_font_description(layout, description)
        _pango.pango_layout_set_text(layout, words.encode(), -1)
        _cairo.cairo_move_to(context, pad - ink_x, pad)
        _pangocairo.pango_cairo_layout_path(context, layout)
        if stroke_width > 0:
            _cairo.cairo_set_line_width(context, 2 * stroke_width)
            _cairo.cairo_set_line_join(context, _LINE_JOIN_ROUND)
            _cairo.cairo_stroke(context)
        else:
            _cairo.cairo_fill(context)
        _cairo.cairo_surface_flush(surface)
        data = _cairo.cairo_image_surface_get_data(surface)
        stride = _cairo.cairo_image_surface_get_stride(surface)
        raw = ctypes.string_at(data, stride * h)
        result.append(_Mask(w, h, [raw[y * stride:y * stride + w] for y in range(h)]))
        _pango.pango_font_description_free(description)
        _gobject.g_object_unref(layout)
        _cairo.cairo_destroy(context)
        _cairo.cairo_surface_destroy(surface)
    return result[0], result[1], width_pt, height_pt


def text(words, x, y, size, fill, outline=None, outline_width=0.0, align="center", bold=True, max_width=None):
    """`words` on one line, `size` points high, filled with `fill` and (when given) ringed with
    `outline` `outline_width` points wide. (x, y) is the line's middle: its centre for "center", its
    left end for "left", its right end for "right". A line wider than `max_width` is set smaller
    until it fits."""
    if max_width is not None:
        while size > 4 and measure(words, size, bold)[1] + 2 * outline_width > max_width:
            size *= 0.95
    if outline is None:
        outline_width = 0.0
    body, ring, width, height = _masks(words, size, bold, outline_width)
    left = {"center": x - width / 2, "left": x - (outline_width + 1), "right": x - width + outline_width + 1}[align]
    top = y - height / 2

    def shade(px, py):
        u, v = px - left, py - top
        if u < 0 or v < 0 or u > width or v > height:
            return CLEAR
        a = body.alpha(u, v)
        if outline is None:
            return CLEAR if a <= 0 else fill[:3] + (fill[3] * a,)
        # The fill laid over its ring.
        fa, ra = fill[3] * a, outline[3] * ring.alpha(u, v)
        na = fa + ra * (1 - fa)
        if na <= 0:
            return CLEAR
        return tuple((f * fa + o * ra * (1 - fa)) / na for f, o in zip(fill[:3], outline[:3])) + (na,)
    return shade
