// Measuring, character boundaries and drawing of one font's text.
#include "platform/text/text_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

// Turns text into pango layouts and reads widths, ink, missing glyphs, character starts or pixels
// from them. Every public call first passes its text through cappedUtf8, which steps back from the
// byte limit to a lead byte and then replaces invalid sequences: a three-byte character starting
// at 65535 is dropped whole. Apart from characterStarts, which asks pango for the text's
// attributes directly, they then build a fresh layout with makeLayout, so no layout is kept
// between calls. Pango answers in units of 1/PANGO_SCALE pixel, and results are divided back to
// pixels.
std::string cappedUtf8(std::string_view text) {
    if (text.size() > kMaxTextBytes) {
        size_t end = kMaxTextBytes;
        while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) end--;
        text = text.substr(0, end);
    }
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

LayoutPtr makeLayout(const TextFont::Impl& font, const std::string& text) {
    LayoutPtr layout(pango_layout_new(font.pango->context.get()));
    pango_layout_set_font_description(layout.get(), font.description.get());
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

TextFont::TextFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete; the header only declares it, and unique_ptr needs the full
// type to delete it.
TextFont::~TextFont() = default;

float TextFont::measure(std::string_view text) const {
    const std::string valid = cappedUtf8(text);
    if (valid.empty()) return 0;
    const LayoutPtr layout = makeLayout(*impl_, valid);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return static_cast<float>(logical.width) / PANGO_SCALE;
}

TextInk TextFont::ink(std::string_view text) const {
    const std::string valid = cappedUtf8(text);
    if (valid.empty()) return {};
    const LayoutPtr layout = makeLayout(*impl_, valid);
    PangoRectangle ink;
    pango_layout_get_extents(layout.get(), &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return {};
    // Pango gives the ink from the layout's top, so the baseline is subtracted to make it the
    // zero. With the baseline at 15 pixels, ink from 4 to 16 gives top -11 and bottom 1.
    const float baseline = static_cast<float>(pango_layout_get_baseline(layout.get()));
    const float scale = PANGO_SCALE;
    const auto x = static_cast<float>(ink.x), y = static_cast<float>(ink.y);
    return {x / scale, (x + static_cast<float>(ink.width)) / scale, (y - baseline) / scale,
            (y + static_cast<float>(ink.height) - baseline) / scale};
}

int TextFont::missingGlyphs(std::string_view text) const {
    const std::string valid = cappedUtf8(text);
    if (valid.empty()) return 0;
    return pango_layout_get_unknown_glyphs_count(makeLayout(*impl_, valid).get());
}

std::vector<size_t> TextFont::characterStarts(std::string_view text) const {
    const std::string valid = cappedUtf8(text);
    std::vector<size_t> starts;
    const glong chars = g_utf8_strlen(valid.data(), static_cast<gssize>(valid.size()));
    // Pango fills one entry per character plus one for the end of the text, hence the extra
    // element.
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
    pango_get_log_attrs(valid.data(), static_cast<int>(valid.size()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
    const char* at = valid.data();
    for (glong i = 0; i < chars; i++) {
        // A combining mark is no cursor position, so it stays with its base: "e" followed by
        // U+0301 takes three bytes and gives 0, 3. Empty text gives just 0.
        if (attrs[static_cast<size_t>(i)].is_cursor_position) starts.push_back(static_cast<size_t>(at - valid.data()));
        at = g_utf8_next_char(at);
    }
    starts.push_back(valid.size());
    return starts;
}

bool TextFont::rasterize(std::string_view text, uint32_t rgb, bool stroke, float strokeWidth, TextBitmap& bitmap,
                         float* baselineAscent, const TextWindowPicker& pick) const {
    // Cleared before the first return, so a failed call does not leave the size of an earlier text
    // in a reused bitmap.
    bitmap.width = bitmap.height = bitmap.x = bitmap.y = bitmap.wholeWidth = bitmap.wholeHeight = 0;
    const std::string valid = cappedUtf8(text);
    if (valid.empty()) return false;
    const LayoutPtr layout = makeLayout(*impl_, valid);
    // The line belongs to the layout, which has to live until the drawing below is done.
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
    if (!line || !line->runs) return false;
    PangoRectangle ink, logical;
    pango_layout_line_get_extents(line, &ink, &logical);
    const float w = static_cast<float>(logical.width) / PANGO_SCALE;
    // A line's extents are measured from its baseline, so -logical.y is its ascent. A taller
    // fallback font raises it, while the font's own ascent is the least it can be.
    const float a = std::max(static_cast<float>(-logical.y) / PANGO_SCALE, ascent_);
    const float d = std::max(static_cast<float>(logical.height + logical.y) / PANGO_SCALE, descent_);
    // The width enlarges the bitmap even when the text is filled, so a fill and a stroke given the
    // same width line up.
    strokeWidth = std::clamp(strokeWidth, 0.0f, kMaxFontSize);
    // An italic leans right past its advance: by our shear of its ascent, or as far as the ink of
    // an italic face reaches.
    const float inkPast = static_cast<float>(ink.x + ink.width) / PANGO_SCALE - w;
    // With an ascent of 20 the shear reaches 3.53 pixels; if the ink passes the advance by 1.2,
    // the overhang is 4.
    const float overhang = italic_ ? std::ceil(std::max(kItalicShear * a, inkPast)) : 0.0f;
    const float width = strokeWidth + std::floor(w) + overhang;
    const float height = strokeWidth + std::floor(a + d);
    // A layout's extents are bounded (pango units are 32-bit): so are the whole sizes.
    if (width < 1 || height < 1 || width > 1e9f || height > 1e9f) return false;
    const int wholeWidth = static_cast<int>(width), wholeHeight = static_cast<int>(height);
    TextWindow window{0, 0, wholeWidth, wholeHeight};
    if (pick) {
        window = pick(wholeWidth, wholeHeight, a + strokeWidth / 2);
        const int x0 = std::clamp(window.x, 0, wholeWidth), y0 = std::clamp(window.y, 0, wholeHeight);
        // The far edge is taken from the x that was asked for, not the clamped one: x -10 and
        // width 50 leave 0 to 40. The lower bound x0 keeps the width from going negative.
        const int x1 = std::clamp(window.x + std::max(window.width, 0), x0, wholeWidth);
        const int y1 = std::clamp(window.y + std::max(window.height, 0), y0, wholeHeight);
        window = {x0, y0, std::min(x1 - x0, kMaxTextBitmapSide), std::min(y1 - y0, kMaxTextBitmapSide)};
        if (window.width < 1 || window.height < 1) return false;
    } else if (wholeWidth > kMaxTextBitmapSide || wholeHeight > kMaxTextBitmapSide) {
        return false;
    }
    bitmap.width = window.width;
    bitmap.height = window.height;
    bitmap.x = window.x;
    bitmap.y = window.y;
    bitmap.wholeWidth = wholeWidth;
    bitmap.wholeHeight = wholeHeight;
    const size_t bytes = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4;
    // The buffer may stay longer than this bitmap needs; only the first width * height * 4 bytes
    // belong to it.
    if (bitmap.pixels.size() < bytes) bitmap.pixels.resize(bytes);
    std::memset(bitmap.pixels.data(), 0, bytes);

    std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy> surface(cairo_image_surface_create_for_data(
        bitmap.pixels.data(), CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, bitmap.width * 4));
    std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
    // Cairo passes a failed surface on to the context's status, so this check covers both.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        bitmap.width = bitmap.height = 0;
        return false;
    }
    // Puts the origin at the baseline's start, seen from the window: stroke 2, ascent 20 and a
    // window at (100, 0) give (-99, 21).
    cairo_translate(cr.get(), strokeWidth / 2 - static_cast<float>(window.x),
                    a + strokeWidth / 2 - static_cast<float>(window.y));
    if (sheared_) {
        cairo_matrix_t shear;
        // Applied after the translation, so the baseline stays put. Y is negative above it, so a
        // point 10 pixels up moves 1.76 to the right.
        cairo_matrix_init(&shear, 1, 0, -kItalicShear, 1, 0, 0);
        cairo_transform(cr.get(), &shear);
    }
    cairo_set_source_rgb(cr.get(), ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
    cairo_move_to(cr.get(), 0, 0);
    if (stroke) {
        pango_cairo_layout_line_path(cr.get(), line);
        cairo_set_line_width(cr.get(), strokeWidth);
        cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr.get());
    } else {
        pango_cairo_show_layout_line(cr.get(), line);
    }
    // Cairo must finish its pending drawing before the pixels are touched directly.
    cairo_surface_flush(surface.get());
    // Cairo keeps native-endian ARGB words; GL wants the bytes R, G, B, A.
    for (size_t i = 0; i < bytes; i += 4) {
        uint32_t word;
        // The word is copied out before its four bytes are overwritten in place: 0xFF112233
        // becomes 11 22 33 FF.
        std::memcpy(&word, bitmap.pixels.data() + i, 4);
        bitmap.pixels[i] = static_cast<uint8_t>(word >> 16);
        bitmap.pixels[i + 1] = static_cast<uint8_t>(word >> 8);
        bitmap.pixels[i + 2] = static_cast<uint8_t>(word);
        bitmap.pixels[i + 3] = static_cast<uint8_t>(word >> 24);
    }
    if (baselineAscent) *baselineAscent = a;
    return true;
}

}  // namespace platform
