// Pango layouts for the toolkit's text: runs become font and shape attributes for wrapping and
// truncation; glyphs are then drawn run by run, so each run keeps its own fill, pattern, stroke,
// shadow, lines and inline pictures.
#include "platform/ui/text_layout.h"

#include "platform/text/text_internal.h"
#include "platform/ui/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <tuple>

namespace platform::ui {
// Laid-out text, named outside the unnamed namespace: the layout cache keeps it.
namespace text_parts {

// Covers the half-open byte range [byteStart, byteEnd) of the UTF-8 text given to Pango. Runs
// follow one another in text order without gaps, which lets runAtByte find the owner of a byte
// from the start offsets alone.
struct LaidRun {
    size_t byteStart = 0;
    size_t byteEnd = 0;
    TextAttributes attributes;  // complete: the style's look merged with the run's
};

// Segments made from this point into `runs` and borrow fonts from `layout`, so neither may be
// changed or released while they are in use. Moving the whole struct is fine, as the vector keeps
// its buffer.
struct LaidText {
    LayoutPtr layout;
    std::vector<LaidRun> runs;
    std::vector<size_t> byteOfUnit;  // UTF-16 index -> byte offset, one past the end included
    // Pango leaves the first-line indent out of an unwrapped line's extents.
    double unwrappedIndent = 0;
};

struct GlyphStringFree {
    void operator()(PangoGlyphString* g) const { pango_glyph_string_free(g); }
};

// Glyphs of one laid run on one line, placed in layout coordinates.
struct Segment {
    // Borrowed from the Pango run it was cut from; the layout keeps it alive.
    PangoFont* font = nullptr;
    std::unique_ptr<PangoGlyphString, GlyphStringFree> glyphs;
    double x = 0;
    double baseline = 0;
    double width = 0;
    const LaidRun* run = nullptr;
};

}  // namespace text_parts

namespace {

using text_parts::LaidRun;
using text_parts::LaidText;
using text_parts::Segment;

// The most UTF-16 units laid out; the rest of a longer text is not shown.
constexpr size_t kMaxLaidUnits = kMaxTextBytes / 2;
// Pictures and shadows wider than this are drawn at this size.
constexpr double kMaxInlineSide = 4096;

// Non-finite input counts as 0. The clamp to a million points keeps the product, about 1.02e9,
// within an int; 17 points become 17408 units.
int pangoUnits(double points) {
    return static_cast<int>(std::lround(std::clamp(std::isfinite(points) ? points : 0.0, -1.0e6, 1.0e6) * PANGO_SCALE));
}
double fromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The stroke colour is set only along with a stroke width. A run that brings its own width to an
// unstroked style, but no stroke colour, therefore has none after merging, and drawOutline falls
// back to the text colour instead of the style's stroke colour.
TextAttributes styleAttributes(const TextStyle& style) {
    TextAttributes a;
    a.fontName = style.fontName;
    a.fontSize = style.fontSize;
    a.bold = style.bold;
    a.color = style.color;
    a.strokeWidth = style.strokeWidth;
    if (style.strokeWidth != 0) a.strokeColor = style.strokeColor;
    return a;
}

// A size that is absent, non-finite or not positive becomes 17. Font requests, the font key in
// layOut and the stroke width go through here, so they agree on the size.
double fontSizeOf(const TextAttributes& a) {
    const double size = a.fontSize.value_or(17);
    return std::isfinite(size) && size > 0 ? std::min(size, double{kMaxFontSize}) : 17.0;
}

FontRequest requestOf(const TextAttributes& a) {
    return FontRequest{a.fontName.value_or("DejaVu Sans"), static_cast<float>(fontSizeOf(a)), a.bold.value_or(false), false};
}

// UTF-16 to UTF-8, recording where each unit's bytes begin.
void appendUtf8(std::u16string_view units, std::string& out, std::vector<size_t>& byteOfUnit) {
    // Adds one offset per UTF-16 unit, and both halves of a surrogate pair get the same one. For
    // "a", U+1F600, "b" the offsets are 0, 1, 1, 5, and layOut adds the end, 6. characterIndexAt
    // needs the list to be non-decreasing.
    for (size_t i = 0; i < units.size(); i++) {
        byteOfUnit.push_back(out.size());
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Joins the pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            byteOfUnit.push_back(out.size());
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, and Pango needs valid UTF-8, so
            // the replacement character stands in and the unit still has bytes to map to.
            c = 0xFFFD;
        }
        char bytes[6];
        out.append(bytes, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), bytes)));
    }
}

// Pango lays a word that no line holds out anew for every line it fills, a time that grows with the
// square of the word. A text with a word this long breaks at any character instead: each line is
// laid out once, and a word that long takes many lines whichever way it breaks.
constexpr int kLongestWordChars = 1024;

// Counts the positions passed since the last place where a line may break and stops at the limit.
// The attributes are computed from the layout's text, so the text must be set before this is
// called.
bool hasOverlongWord(PangoLayout* layout) {
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    int run = 0;
    for (int i = 1; i < count; ++i) {
        run = attrs[i].is_line_break ? 0 : run + 1;
        if (run >= kLongestWordChars) return true;
    }
    return false;
}

// Expects the text and attributes to be in the layout already, because the choice of wrapping
// reads them.
void applyBox(PangoLayout* layout, const TextBox& box, const ParagraphStyle& paragraph) {
    // WordWrap in the paragraph counts as "not set" and lets the box decide: a WordWrap paragraph
    // in a TruncateMiddle box is cut in the middle, while a CharWrap paragraph overrides the box.
    const LineBreakMode mode = paragraph.lineBreak != LineBreakMode::WordWrap ? paragraph.lineBreak : box.lineBreak;
    // Without a positive, finite width Pango's own default of no width stays, which means no
    // wrapping. layOut tests for that default afterwards, and Pango applies neither height nor
    // ellipsis to such a layout.
    if (box.width > 0 && std::isfinite(box.width)) {
        pango_layout_set_width(layout, pangoUnits(box.width));
        const bool byWords = mode != LineBreakMode::CharWrap && !hasOverlongWord(layout);
        pango_layout_set_wrap(layout, byWords ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_CHAR);
    }
    const PangoEllipsizeMode ellipsis = mode == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                                        : mode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                        : mode == LineBreakMode::Clip           ? PANGO_ELLIPSIZE_NONE
                                                                                : PANGO_ELLIPSIZE_END;
    // Pango reads a negative height as a number of lines and a positive one as a distance, so both
    // limits share one setting. A line limit takes precedence over the box height; cutsByHeight
    // must follow the same precedence.
    if (box.maxLines > 0) {
        pango_layout_set_height(layout, -std::min(box.maxLines, 100000));
        pango_layout_set_ellipsize(layout, ellipsis);
    } else if (box.truncateLastLine && box.height > 0 && std::isfinite(box.height)) {
        pango_layout_set_height(layout, pangoUnits(box.height));
        pango_layout_set_ellipsize(layout, ellipsis);
    }
    if (paragraph.lineSpacing > 0) pango_layout_set_spacing(layout, pangoUnits(paragraph.lineSpacing));
    // A negative indent is passed on as well: Pango then leaves the first line in place and
    // indents the following ones.
    if (paragraph.firstLineHeadIndent != 0) pango_layout_set_indent(layout, pangoUnits(paragraph.firstLineHeadIndent));
    pango_layout_set_alignment(layout, paragraph.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                       : paragraph.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                     : PANGO_ALIGN_LEFT);
}

// Joins the runs into one UTF-8 string and hands Pango just what affects the metrics, fonts and
// picture sizes. Colours, patterns, strokes, shadows and lines stay in the LaidRuns for the
// drawing functions. The box is applied last, when text and attributes are in place.
LaidText layOut(FontLibrary& fonts, const AttributedString& text, const TextStyle& style, const TextBox& box) {
    LaidText out;
    const TextAttributes base = styleAttributes(style);
    const std::unique_ptr<TextFont> baseFont = fonts.font(requestOf(base));
    // Refers into `baseFont`, which therefore has to outlive the uses of `side` below.
    const TextFont::Impl& side = baseFont->pangoSide();
    out.layout.reset(pango_layout_new(side.pango->context.get()));
    PangoLayout* layout = out.layout.get();
    pango_layout_set_font_description(layout, side.description.get());

    std::string utf8;
    PangoAttrList* list = pango_attr_list_new();
    // One font per name, size and weight for the length of this call, so text that switches back
    // and forth between a few looks does not request the same font for each run.
    std::map<std::tuple<std::string, double, bool>, std::unique_ptr<TextFont>> runFonts;
    size_t unit = 0;
    for (const AttributedString::Run& run : text.runs()) {
        if (unit >= kMaxLaidUnits) break;
        // The run that crosses the limit is shortened to the units left, and the loop ends before
        // the next one.
        const size_t length = std::min(run.length, kMaxLaidUnits - unit);
        LaidRun laid{utf8.size(), 0, base.mergedWith(run.attributes)};
        appendUtf8(std::u16string_view(text.text()).substr(unit, length), utf8, out.byteOfUnit);
        laid.byteEnd = utf8.size();
        unit += length;
        const TextAttributes& a = laid.attributes;
        const auto key = std::make_tuple(a.fontName.value_or(""), fontSizeOf(a), a.bold.value_or(false));
        auto& font = runFonts[key];
        if (!font) font = fonts.font(requestOf(a));
        PangoAttribute* fontAttr = pango_attr_font_desc_new(font->pangoSide().description.get());
        // Pango attributes take byte offsets with the end excluded, hence the LaidRun's bytes and
        // not UTF-16 indices.
        fontAttr->start_index = static_cast<guint>(laid.byteStart);
        fontAttr->end_index = static_cast<guint>(laid.byteEnd);
        // The list takes ownership of the attribute. `fontAttr` stays readable below because the
        // list holds it.
        pango_attr_list_insert(list, fontAttr);
        if (a.attachment) {
            const Rect& b = a.attachment->bounds;
            const double w = std::clamp(finiteOr(b.size.width, 0), 0.0, kMaxInlineSide);
            const double h = std::clamp(finiteOr(b.size.height, 0), 0.0, kMaxInlineSide);
            const double y = std::clamp(finiteOr(b.minY(), 0), -kMaxInlineSide, kMaxInlineSide);
            // The picture's bounds have y growing upwards from the baseline, Pango's rectangle
            // downwards. Bounds with y = -4 and height 20 give a top of -16: 16 points above the
            // baseline and 4 below. drawAttachment repeats these clamps and this sum, and must
            // keep matching them for the picture to land in the room reserved here.
            PangoRectangle rect{0, pangoUnits(-(y + h)), pangoUnits(w), pangoUnits(h)};
            PangoAttribute* shape = pango_attr_shape_new(&rect, &rect);
            shape->start_index = fontAttr->start_index;
            shape->end_index = fontAttr->end_index;
            pango_attr_list_insert(list, shape);
        }
        out.runs.push_back(std::move(laid));
    }
    // The end offset closes the map, so it holds an entry even for empty text and characterIndexAt
    // can tell the end from a character.
    out.byteOfUnit.push_back(utf8.size());
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference to the list; this gives up ours.
    pango_attr_list_unref(list);

    ParagraphStyle paragraph{style.alignment, style.lineSpacing, 0, LineBreakMode::WordWrap};
    // The text's own paragraph style replaces the one built from the style as a whole, alignment
    // and line spacing included; the two are not merged.
    if (auto own = text.paragraphStyle()) paragraph = *own;
    applyBox(layout, box, paragraph);
    // A width still negative means applyBox set none, so the text is unwrapped and measureText has
    // to add the indent itself. A negative indent adds nothing.
    if (pango_layout_get_width(layout) < 0) out.unwrappedIndent = std::max(0.0, finiteOr(paragraph.firstLineHeadIndent, 0));
    return out;
}

// Uses the logical extents, not the ink: spaces and full line heights count, so the size does not
// depend on which letters the text has.
Size logicalSize(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {fromPango(logical.width), fromPango(logical.height)};
}

// Only the vertical position is worked out, since Pango aligns the lines sideways within the
// layout's width. Centred text taller than its rect sticks out equally at both ends: 30 points in
// a rect of 20 start 5 above it.
Point layoutOrigin(double textHeight, const Rect& rect, VerticalPlacement placement) {
    if (placement == VerticalPlacement::Top) return rect.origin;
    return {rect.minX(), rect.minY() + (rect.size.height - textHeight) / 2};
}

// Finds the first run starting after the byte and steps back one. With runs starting at 0, 5 and
// 9, byte 6 finds the run at 9 and returns the one at 5. Null when no run starts at or before the
// byte.
const LaidRun* runAtByte(const LaidText& laid, size_t byte) {
    auto it = std::upper_bound(laid.runs.begin(), laid.runs.end(), byte,
                               [](size_t b, const LaidRun& r) { return b < r.byteStart; });
    return it == laid.runs.begin() ? nullptr : &*(it - 1);
}

// Pango knows nothing of colours or strokes, so one of its runs can span several LaidRuns. Each is
// cut wherever the owner of the glyphs changes, giving pieces that can be drawn with a single set
// of attributes.
std::vector<Segment> segments(const LaidText& laid) {
    std::vector<Segment> out;
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout.get());
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // Pango ends a line with a null run. In a do-while loop `continue` goes to the condition,
        // so the iterator still advances.
        if (!run || !run->glyphs) continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        const double baseline = fromPango(pango_layout_iter_get_baseline(iter));
        PangoGlyphString* glyphs = run->glyphs;
        double x = fromPango(logical.x);
        int start = 0;
        while (start < glyphs->num_glyphs) {
            // log_clusters holds byte offsets from the start of the item; adding the item's own
            // offset gives the byte in the whole text.
            const LaidRun* owner = runAtByte(laid, static_cast<size_t>(run->item->offset + glyphs->log_clusters[start]));
            int end = start + 1;
            while (end < glyphs->num_glyphs &&
                   runAtByte(laid, static_cast<size_t>(run->item->offset + glyphs->log_clusters[end])) == owner)
                end++;
            Segment segment;
            segment.font = run->item->analysis.font;
            segment.glyphs.reset(pango_glyph_string_new());
            pango_glyph_string_set_size(segment.glyphs.get(), end - start);
            double width = 0;
            for (int i = start; i < end; i++) {
                segment.glyphs->glyphs[i - start] = glyphs->glyphs[i];
                segment.glyphs->log_clusters[i - start] = glyphs->log_clusters[i];
                width += fromPango(glyphs->glyphs[i].geometry.width);
            }
            segment.x = x, segment.baseline = baseline, segment.width = width, segment.run = owner;
            // Pieces without an owner are dropped here, which is why the drawing functions use
            // `run` without testing it.
            if (owner) out.push_back(std::move(segment));
            x += width;
            start = end;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return out;
}

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// In percent of the font size, the sign choosing between outline alone and fill with outline. A
// non-finite width means no stroke.
double strokeOf(const TextAttributes& a) {
    const double stroke = finiteOr(a.strokeWidth.value_or(0), 0);
    return std::clamp(stroke, -100.0, 100.0);
}

// The glyphs as the run's stroke rule draws them, in the current source (for shadows).
void paintGlyphs(cairo_t* cr, const Segment& s, bool fill, bool outline) {
    const TextAttributes& a = s.run->attributes;
    const double stroke = strokeOf(a);
    if (!s.font) return;
    // A stroke of 3 skips the fill, 0 skips the outline, and -3 allows both. `fill` and `outline`
    // let drawFill and drawOutline ask for one part at a time, while a shadow asks for both.
    if (fill && stroke <= 0) {
        cairo_move_to(cr, s.x, s.baseline);
        pango_cairo_show_glyph_string(cr, s.font, s.glyphs.get());
    }
    if (outline && stroke != 0) {
        // Drops the current point the fill above may have left, so that the stroke covers the
        // glyph outlines alone.
        cairo_new_path(cr);
        cairo_move_to(cr, s.x, s.baseline);
        pango_cairo_glyph_string_path(cr, s.font, s.glyphs.get());
        cairo_set_line_width(cr, std::abs(stroke) * fontSizeOf(a) / 100.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

void drawShadow(cairo_t* cr, const Segment& s) {
    const TextShadow& shadow = *s.run->attributes.shadow;
    if (shadow.color.isClear()) return;
    const double dx = std::clamp(finiteOr(shadow.offset.width, 0), -kMaxInlineSide, kMaxInlineSide);
    const double dy = std::clamp(finiteOr(shadow.offset.height, 0), -kMaxInlineSide, kMaxInlineSide);
    const double blur = std::clamp(finiteOr(shadow.blur, 0), 0.0, 64.0);
    // A blur is approximated by copies spread on a ring of half its radius, each faint.
    const int copies = blur > 0 ? 9 : 1;
    // Copy 0 sits at the shadow's offset, the other eight around it in steps of 45 degrees. With a
    // blur of 8, copy 1 lies 4 points to the right of it and copy 3 lies 4 points below.
    for (int i = 0; i < copies; i++) {
        double ox = dx, oy = dy;
        if (i > 0) {
            const double angle = 2 * std::numbers::pi * (i - 1) / 8;
            ox += std::cos(angle) * blur / 2, oy += std::sin(angle) * blur / 2;
        }
        cairo_save(cr);
        cairo_translate(cr, ox, oy);
        Color c = shadow.color;
        // Spreads the opacity so that nine filled copies on top of one another add up to the
        // shadow's own. At 0.5 each copy gets 1 - 0.5^(1/9), about 0.074, and where fewer overlap
        // the shadow is fainter.
        if (copies > 1) c.a = 1 - std::pow(1 - c.a, 1.0 / copies);
        setColor(cr, c);
        paintGlyphs(cr, s, true, true);
        cairo_restore(cr);
    }
}

// Skips runs that are outlined only and runs holding a picture, which drawAttachment paints. A
// pattern image with pixels wins over the colour.
void drawFill(cairo_t* cr, const Segment& s) {
    const TextAttributes& a = s.run->attributes;
    if (strokeOf(a) > 0 || a.attachment) return;
    if (a.patternImage && a.patternImage->pixelWidth() > 0) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(a.patternImage->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        // The tiles are laid in points.
        cairo_matrix_t tile;
        // A pattern's matrix maps from user space to the image, so it scales up: at scale 2, one
        // point covers two pixels and a 40-pixel tile spans 20 points. Tiles start at the layout's
        // origin, where drawText has moved the context, and so line up from one run to the next.
        cairo_matrix_init_scale(&tile, a.patternImage->scale(), a.patternImage->scale());
        cairo_pattern_set_matrix(pattern, &tile);
        cairo_set_source(cr, pattern);
        // The context holds its own reference to the pattern once it is the source.
        cairo_pattern_destroy(pattern);
    } else {
        const Color c = a.color.value_or(Color::black());
        if (c.isClear()) return;
        setColor(cr, c);
    }
    paintGlyphs(cr, s, true, false);
}

// Runs after drawFill, so the outline of a negative stroke lies over the fill.
void drawOutline(cairo_t* cr, const Segment& s) {
    const TextAttributes& a = s.run->attributes;
    if (strokeOf(a) == 0 || a.attachment) return;
    setColor(cr, a.strokeColor.value_or(a.color.value_or(Color::black())));
    paintGlyphs(cr, s, false, true);
}

void drawLines(cairo_t* cr, const Segment& s) {
    const TextAttributes& a = s.run->attributes;
    const bool under = a.underline.value_or(false), struck = a.strikethrough.value_or(false);
    if ((!under && !struck) || s.width <= 0 || !s.font) return;
    PangoFontMetrics* metrics = pango_font_get_metrics(s.font, nullptr);
    setColor(cr, a.color.value_or(Color::black()));
    if (under) {
        const double thickness = std::max(fromPango(pango_font_metrics_get_underline_thickness(metrics)), 0.5);
        cairo_rectangle(cr, s.x, s.baseline - fromPango(pango_font_metrics_get_underline_position(metrics)), s.width, thickness);
        cairo_fill(cr);
    }
    if (struck) {
        const double thickness = std::max(fromPango(pango_font_metrics_get_strikethrough_thickness(metrics)), 0.5);
        cairo_rectangle(cr, s.x, s.baseline - fromPango(pango_font_metrics_get_strikethrough_position(metrics)), s.width,
                        thickness);
        cairo_fill(cr);
    }
    pango_font_metrics_unref(metrics);
}

void drawAttachment(cairo_t* cr, const Segment& s) {
    const auto& attachment = s.run->attributes.attachment;
    if (!attachment) return;
    const Rect& b = attachment->bounds;
    const double w = std::clamp(finiteOr(b.size.width, 0), 0.0, kMaxInlineSide);
    const double h = std::clamp(finiteOr(b.size.height, 0), 0.0, kMaxInlineSide);
    const double x = std::clamp(finiteOr(b.minX(), 0), -kMaxInlineSide, kMaxInlineSide);
    const double y = std::clamp(finiteOr(b.minY(), 0), -kMaxInlineSide, kMaxInlineSide);
    // With a baseline at 30, bounds of y = -4 and height 20 put the picture's top at 14 and its
    // bottom at 34. The bounds' x moves the picture but not the room layOut reserved for it.
    drawImage(cr, attachment->image.get(), s.x + x, s.baseline - (y + h), w, h);
}

AttributedString asAttributed(std::string_view text) { return AttributedString(text); }

// True when the box height, not a line limit, decides the cut; this mirrors the order of the tests
// in applyBox.
bool cutsByHeight(const TextBox& box) { return box.truncateLastLine && box.maxLines <= 0 && box.height > 0; }

// Pango cuts by height with the base font's line height as its estimate, which is wrong for
// larger runs: text that fits its box is laid out without the cut.
LaidText layOutToDraw(FontLibrary& fonts, const AttributedString& text, const TextStyle& style, TextBox box) {
    // Text that overflows its box is laid out twice, first whole and then cut. The half point of
    // tolerance keeps text of 40.4 points whole in a box of 40, while 41 points are cut.
    if (cutsByHeight(box)) {
        TextBox whole = box;
        whole.truncateLastLine = false;
        LaidText laid = layOut(fonts, text, style, whole);
        if (logicalSize(laid.layout.get()).height <= box.height + 0.5) return laid;
    }
    return layOut(fonts, text, style, box);
}

}  // namespace

struct TextLayoutCache::Entry {
    const FontLibrary* fonts = nullptr;
    uint64_t generation = 0;
    AttributedString text;
    TextStyle style;
    TextBox box;
    LaidText laid;
    std::vector<Segment> segments;
    Size size;

    // The library's generation is part of the key, so a layout made before it changed is not
    // reused. The short comparisons come first and the text last.
    bool holds(const FontLibrary& f, const AttributedString& t, const TextStyle& s, const TextBox& b) const {
        return fonts == &f && generation == f.generation() && box == b && style == s && text == t;
    }
    void layOut(FontLibrary& f, const AttributedString& t, const TextStyle& s, const TextBox& b) {
        fonts = &f, generation = f.generation(), text = t, style = s, box = b;
        laid = layOutToDraw(f, t, s, b);
        // The segments point into `laid`, so they are rebuilt straight after it is replaced; the
        // earlier ones refer to runs that are gone. The qualified name is needed because the
        // member `segments` hides the function.
        segments = platform::ui::segments(laid);
        size = logicalSize(laid.layout.get());
    }
};

// Defined here because the header only declares Entry, and destroying the unique_ptrs needs the
// complete type.
TextLayoutCache::TextLayoutCache() = default;
TextLayoutCache::~TextLayoutCache() = default;

// The entry returned may be overwritten by a later call, through `uncached_` or by recycling the
// oldest one, so use it before asking for another layout.
const TextLayoutCache::Entry& TextLayoutCache::laidOut(FontLibrary& fonts, const AttributedString& text,
                                                       const TextStyle& style, const TextBox& box) {
    const bool pictures = std::any_of(text.runs().begin(), text.runs().end(),
                                      [](const AttributedString::Run& run) { return run.attributes.attachment.has_value(); });
    if (pictures || text.length() > kMaxKeptLength) {
        if (!uncached_) uncached_ = std::make_unique<Entry>();
        uncached_->layOut(fonts, text, style, box);
        return *uncached_;
    }
    // Searches from the back, where the latest entries are.
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(),
                                    [&](const std::unique_ptr<Entry>& e) { return e->holds(fonts, text, style, box); });
    // A reverse iterator's base() is one past its element, hence the -1. Rotating moves the entry
    // to the end and keeps the order of the rest: a hit on A in A, B, C leaves B, C, A.
    if (found != entries_.rend()) {
        // To the back, as the most recently drawn.
        std::rotate(found.base() - 1, found.base(), entries_.end());
        return *entries_.back();
    }
    std::unique_ptr<Entry> entry;
    // When full, the entry at the front, unused for the longest time, is taken out and laid out
    // anew, so the count stays at kCapacity.
    if (entries_.size() == kCapacity) {
        entry = std::move(entries_.front());
        entries_.erase(entries_.begin());
    } else {
        entry = std::make_unique<Entry>();
    }
    entry->layOut(fonts, text, style, box);
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

Size measureText(FontLibrary& fonts, const AttributedString& text, const TextStyle& style, const TextBox& box,
                 TextLayoutCache* cache) {
    if (text.empty()) return {};
    // A drawn layout is the measured one unless it is cut by height.
    if (cache && !cutsByHeight(box)) {
        const TextLayoutCache::Entry& laid = cache->laidOut(fonts, text, style, box);
        return {std::ceil(laid.size.width + laid.laid.unwrappedIndent), std::ceil(laid.size.height)};
    }
    // Measured as drawn: a box the text fits is not cut on the line-height estimate.
    const LaidText laid = layOutToDraw(fonts, text, style, box);
    const Size size = logicalSize(laid.layout.get());
    return {std::ceil(size.width + laid.unwrappedIndent), std::ceil(size.height)};
}

Size measureText(FontLibrary& fonts, std::string_view text, const TextStyle& style, const TextBox& box) {
    return measureText(fonts, asAttributed(text), style, box);
}

Rect boundingRect(FontLibrary& fonts, const AttributedString& text, const TextStyle& style, Size box, unsigned options) {
    TextBox layoutBox;
    // A width of 0 makes layOut keep the text on unwrapped lines, which is also how an infinite
    // width is treated.
    if (options & kUsesLineFragmentOrigin) layoutBox.width = std::isfinite(box.width) ? box.width : 0;
    if ((options & kTruncatesLastVisibleLine) && std::isfinite(box.height) && box.height > 0) {
        layoutBox.height = box.height;
        layoutBox.truncateLastLine = true;
    }
    return {{0, 0}, measureText(fonts, text, style, layoutBox)};
}

int lineCount(FontLibrary& fonts, std::string_view text, const TextStyle& style, double width) {
    // Calls layOut directly with no line or height limit, so there is nothing to cut and the count
    // is of all lines laid out.
    const LaidText laid = layOut(fonts, asAttributed(text), style, TextBox{width, 0, 0, false});
    return std::max(1, pango_layout_get_line_count(laid.layout.get()));
}

double lineHeight(FontLibrary& fonts, const TextStyle& style) {
    const auto font = fonts.font(requestOf(styleAttributes(style)));
    return static_cast<double>(font->ascent()) + static_cast<double>(font->descent());
}

// The box decides wrapping and cutting, the rect just the position, so for centred or
// right-aligned text their widths should agree. Nothing is clipped to the rect.
void drawText(cairo_t* cr, FontLibrary& fonts, const AttributedString& text, const TextStyle& style, const Rect& rect,
              const TextBox& box, VerticalPlacement placement, TextLayoutCache* cache) {
    if (text.empty() || rect.size.width <= 0) return;
    // Serves calls without a cache, so both take the same path. It has to live as long as `laid`,
    // which refers into it.
    TextLayoutCache own;
    const TextLayoutCache::Entry& laid = (cache ? *cache : own).laidOut(fonts, text, style, box);
    const Point origin = layoutOrigin(laid.size.height, rect, placement);
    const std::vector<Segment>& all = laid.segments;
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    // Shadows under all glyphs, then fills, outlines, lines and pictures.
    for (const Segment& s : all)
        if (s.run->attributes.shadow) drawShadow(cr, s);
    for (const Segment& s : all) drawFill(cr, s);
    for (const Segment& s : all) drawOutline(cr, s);
    for (const Segment& s : all) drawLines(cr, s);
    for (const Segment& s : all) drawAttachment(cr, s);
    cairo_restore(cr);
}

void drawText(cairo_t* cr, FontLibrary& fonts, std::string_view text, const TextStyle& style, const Rect& rect,
              int maxLines) {
    // With a `maxLines` of 0 the rect's height does the cutting; otherwise the line limit does.
    drawText(cr, fonts, asAttributed(text), style, rect, TextBox{rect.size.width, rect.size.height, maxLines, true},
             VerticalPlacement::Centre);
}

// Give it the same style, rect, box and placement as drawText, since it repeats that layout and
// origin to find the character.
std::optional<size_t> characterIndexAt(FontLibrary& fonts, const AttributedString& text, const TextStyle& style,
                                       const Rect& rect, const TextBox& box, VerticalPlacement placement, Point point) {
    if (text.empty()) return std::nullopt;
    const LaidText laid = layOutToDraw(fonts, text, style, box);
    const Point origin = layoutOrigin(logicalSize(laid.layout.get()).height, rect, placement);
    int index = 0, trailing = 0;
    // `trailing` is ignored: a point on the right half of a character still counts as that
    // character, as suits a tap more than a caret.
    if (!pango_layout_xy_to_index(laid.layout.get(), pangoUnits(point.x - origin.x), pangoUnits(point.y - origin.y),
                                  &index, &trailing))
        return std::nullopt;
    // Turns the byte back into the first unit with that offset. With offsets 0, 1, 1, 5, 6, byte 1
    // gives unit 1, the first half of the pair, and byte 5 gives unit 3. Byte 6 finds the closing
    // entry, which is no character, so the result is empty.
    const auto it = std::lower_bound(laid.byteOfUnit.begin(), laid.byteOfUnit.end(), static_cast<size_t>(std::max(index, 0)));
    if (it == laid.byteOfUnit.end() || it + 1 == laid.byteOfUnit.end()) return std::nullopt;
    return static_cast<size_t>(it - laid.byteOfUnit.begin());
}

}  // namespace platform::ui
