// Pango layouts for the toolkit's text: wrapping, truncation, alignment, fill and stroke.
#include "platform/ui/text_layout.h"

#include "platform/text/text_internal.h"

#include <cmath>

namespace platform::ui {
namespace {

struct TextLayout {
    std::unique_ptr<TextFont> font;
    LayoutPtr layout;
};

TextLayout layoutText(FontLibrary& fonts, std::string_view text, const TextStyle& style, const TextBox& box) {
    TextLayout out;
    FontRequest request;
    request.family = style.fontName;
    request.size = static_cast<float>(std::isfinite(style.fontSize) && style.fontSize > 0 ? style.fontSize : 17.0);
    request.bold = style.bold;
    out.font = fonts.font(request);
    const TextFont::Impl& side = out.font->pangoSide();
    const std::string valid = cappedUtf8(text);
    out.layout.reset(pango_layout_new(side.pango->context.get()));
    PangoLayout* layout = out.layout.get();
    pango_layout_set_font_description(layout, side.description.get());
    pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
    const auto units = [](double points) { return static_cast<int>(std::lround(std::clamp(points, 0.0, 1.0e6) * PANGO_SCALE)); };
    if (box.width > 0 && std::isfinite(box.width)) {
        pango_layout_set_width(layout, units(box.width));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (style.lineSpacing > 0) pango_layout_set_spacing(layout, units(style.lineSpacing));
    if (box.maxLines > 0) {
        pango_layout_set_height(layout, -box.maxLines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    } else if (box.truncateLastLine && box.height > 0 && std::isfinite(box.height)) {
        pango_layout_set_height(layout, units(box.height));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    const PangoAlignment alignment = style.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                     : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, alignment);
    return out;
}

Size logicalSize(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

}  // namespace

Size measureText(FontLibrary& fonts, std::string_view text, const TextStyle& style, const TextBox& box) {
    if (text.empty()) return {};
    const TextLayout laid = layoutText(fonts, text, style, box);
    const Size size = logicalSize(laid.layout.get());
    return {std::ceil(size.width), std::ceil(size.height)};
}

void drawText(cairo_t* cr, FontLibrary& fonts, std::string_view text, const TextStyle& style, const Rect& rect,
              int maxLines) {
    if (text.empty() || rect.size.width <= 0) return;
    const TextBox box{rect.size.width, rect.size.height, maxLines, true};
    const TextLayout laid = layoutText(fonts, text, style, box);
    PangoLayout* layout = laid.layout.get();
    const Size size = logicalSize(layout);
    cairo_save(cr);
    cairo_move_to(cr, rect.minX(), rect.minY() + (rect.size.height - size.height) / 2);
    const double stroke = std::isfinite(style.strokeWidth) ? style.strokeWidth : 0.0;
    if (stroke == 0) {
        setColor(cr, style.color);
        pango_cairo_show_layout(cr, layout);
    } else {
        pango_cairo_layout_path(cr, layout);
        if (stroke < 0) {
            setColor(cr, style.color);
            cairo_fill_preserve(cr);
        }
        // Percent of the font size, as the attribute is given.
        cairo_set_line_width(cr, std::min(std::abs(stroke), 100.0) * style.fontSize / 100.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        setColor(cr, style.strokeColor);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace platform::ui
