// Web text blocks: one pango layout per use, built from the runs with link attributes, so that
// measuring, drawing and finding a link agree.
#include "platform/ui/web_text_view.h"

#include "platform/text/text_internal.h"
#include "platform/ui/draw_context.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>
#include <vector>

namespace platform::ui {
namespace {

// Turns one block of page text into a Pango layout and uses it to measure, draw and hit-test that
// block. Measuring, link lookup and drawing each build a fresh layout through webLayoutBlock from
// the same runs, so they agree as long as they are given the same width. The web view asks for the
// height at its column width and then gives the view a frame of that width. No layout is kept
// between calls, so there is none to invalidate when the frame changes.
const Color kWebLinkColor = Color::hex(0x1a5fd0);
const Color kWebTextColor = Color::hex(0x222222);

// Half-open range of byte offsets into the laid-out text, bullet included. The link pointer refers
// to a run of the source block, so the block must outlive the range.
struct WebLinkRange {
    int begin;
    int end;
    const std::string* link;
};

// Members are destroyed in reverse order, so the layout goes before the font whose Pango context
// it was made from.
struct WebBlockLayout {
    std::unique_ptr<TextFont> font;
    LayoutPtr layout;
    std::vector<WebLinkRange> links;
};

// The clamp keeps the table index in range whatever the level: level 2 reads index 1 and gives 21,
// while 0 reads as level 1 and 9 as level 6.
double webFontSize(const WebTextBlock& block) {
    static constexpr double kHeadingSizes[] = {24, 21, 19, 17, 17, 17};
    return block.kind == WebBlockKind::Heading ? kHeadingSizes[std::clamp(block.level, 1, 6) - 1] : kWebBodyFontSize;
}

WebBlockLayout webLayoutBlock(FontLibrary& fonts, const WebTextBlock& block, double width) {
    WebBlockLayout out;
    FontRequest request;
    request.family = "DejaVu Sans";
    request.size = static_cast<float>(webFontSize(block));
    request.bold = block.kind == WebBlockKind::Heading;
    out.font = fonts.font(request);
    const TextFont::Impl& side = out.font->pangoSide();
    // The bullet goes in before any offset is taken. It takes four bytes in UTF-8 with its space,
    // so a list item's first run begins at byte 4.
    std::string text = block.kind == WebBlockKind::ListItem ? "• " : "";
    std::vector<std::pair<size_t, size_t>> ranges;
    for (const WebTextRun& run : block.runs) {
        const size_t begin = text.size();
        text += run.text;
        // Runs without a link get an entry too, so that ranges[i] matches block.runs[i] below.
        ranges.emplace_back(begin, text.size());
    }
    // The block's text was capped when it was read; this only guards the layout's own limit.
    const std::string valid = cappedUtf8(text);
    out.layout.reset(pango_layout_new(side.pango->context.get()));
    PangoLayout* layout = out.layout.get();
    pango_layout_set_font_description(layout, side.description.get());
    pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
    // Pango takes widths in units of 1/PANGO_SCALE and reads -1 as no wrapping. The clamp keeps
    // the value positive and within an int.
    pango_layout_set_width(layout, static_cast<int>(std::lround(std::clamp(width, 1.0, 1.0e6) * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoAttrList* attributes = pango_attr_list_new();
    const auto channel = [](double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); };
    for (size_t i = 0; i < block.runs.size(); ++i) {
        // A link that starts past the capped text is dropped; one cut in the middle is shortened
        // to the end on the next line.
        if (block.runs[i].link.empty() || ranges[i].first >= valid.size()) continue;
        const auto begin = static_cast<guint>(ranges[i].first), end = static_cast<guint>(std::min(ranges[i].second, valid.size()));
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = begin, underline->end_index = end;
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_insert(attributes, underline);
        PangoAttribute* color = pango_attr_foreground_new(channel(kWebLinkColor.r), channel(kWebLinkColor.g), channel(kWebLinkColor.b));
        color->start_index = begin, color->end_index = end;
        pango_attr_list_insert(attributes, color);
        out.links.push_back({static_cast<int>(begin), static_cast<int>(end), &block.runs[i].link});
    }
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list; this releases the local one.
    pango_attr_list_unref(attributes);
    return out;
}

}  // namespace

WebTextView::WebTextView(FontLibrary& fonts, WebTextBlock block) : fonts_(fonts), block_(std::move(block)) {
    setUserInteractionEnabled(false);
}

double WebTextView::heightFor(double width) const {
    const WebBlockLayout laid = webLayoutBlock(fonts_, block_, width);
    // The logical rectangle covers full line heights, not just the inked glyphs, so blocks stack
    // evenly.
    PangoRectangle logical;
    pango_layout_get_extents(laid.layout.get(), nullptr, &logical);
    return std::ceil(static_cast<double>(logical.height) / PANGO_SCALE);
}

std::optional<std::string> WebTextView::linkAt(Point p) const {
    if (!bounds().contains(p)) return std::nullopt;
    const WebBlockLayout laid = webLayoutBlock(fonts_, block_, bounds().size.width);
    int index = 0, trailing = 0;
    const bool inside = pango_layout_xy_to_index(laid.layout.get(), static_cast<int>(std::lround(p.x * PANGO_SCALE)),
                                                 static_cast<int>(std::lround(p.y * PANGO_SCALE)), &index, &trailing);
    // Pango sets an index even for a point outside the text, the nearest one. Without this check a
    // tap in the blank space beside a line could follow a link.
    if (!inside) return std::nullopt;
    // Both sides are byte offsets, and a tap on the bullet matches no range because the runs start
    // after it.
    for (const WebLinkRange& range : laid.links)
        if (index >= range.begin && index < range.end) return *range.link;
    return std::nullopt;
}

void WebTextView::drawContent(DrawContext& context) const {
    if (bounds().size.width <= 0) return;
    const WebBlockLayout laid = webLayoutBlock(fonts_, block_, bounds().size.width);
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_move_to(cr, 0, 0);
    // This colours the plain text; link runs carry their own foreground attribute, which overrides
    // it.
    cairo_set_source_rgba(cr, kWebTextColor.r, kWebTextColor.g, kWebTextColor.b, kWebTextColor.a);
    pango_cairo_show_layout(cr, laid.layout.get());
    cairo_restore(cr);
}

void WebTextView::describe(nlohmann::json& out) const {
    out["block"] = block_.kind == WebBlockKind::Heading    ? "heading"
                   : block_.kind == WebBlockKind::ListItem ? "listItem"
                                                           : "paragraph";
    if (block_.level > 0) out["level"] = block_.level;
    out["text"] = block_.text();
    nlohmann::json links = nlohmann::json::array();
    // Links are listed per run, so a link split over two runs appears twice with the same address.
    for (const WebTextRun& run : block_.runs)
        if (!run.link.empty()) links.push_back({{"text", run.text}, {"url", run.link}});
    if (!links.empty()) out["links"] = std::move(links);
}

}  // namespace platform::ui
