// Layout, drawing and link taps of multi-line text views.
#include "platform/ui/text_view.h"

#include "platform/ui/draw_context.h"
#include "platform/ui/keyboard.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform::ui {

// Lays out, scrolls and draws wrapped text, and turns taps on its link runs into a callback. The
// text rectangle is shifted up by offset_, and both drawing and tap lookup use it with the same
// wrapping width, so a tap finds the character drawn under it. Drags and scrollRangeToVisible keep
// the offset between 0 and mostOffset, while setContentOffset itself stores what it is given.
// Measuring needs a font library, taken from the keyboard or else from the last drawing; until
// there is one, the view neither drags nor finds links.
const char* TextView::changeNotification() const { return kTextViewTextDidChangeNotification; }

Rect TextView::textRect() const {
    const Rect& b = bounds();
    const double x = b.minX() + textContainerInset.left + lineFragmentPadding;
    // The padding counts at both ends: a 200 pt wide view with no side insets and a padding of 5
    // wraps its text at 190.
    const double width = b.size.width - textContainerInset.left - textContainerInset.right - 2 * lineFragmentPadding;
    const double y = b.minY() + contentInset_.top + textContainerInset.top - offset_.y;
    return {x, y, std::max(0.0, width), std::max(0.0, b.size.height - textContainerInset.top - textContainerInset.bottom)};
}

// A width of at least 1 keeps the wrapping width positive even when insets and padding use up the
// whole view.
TextBox TextView::textBox() const { return TextBox{std::max(1.0, textRect().size.width), 0, 0, false}; }

AttributedString TextView::withLinkColour(const AttributedString& text) const {
    AttributedString out = text;
    size_t start = 0;
    TextAttributes colour;
    colour.color = linkColor;
    // Walks the runs of the untouched original, since recolouring `out` may change its runs. With
    // runs of 4, 6 and 3 characters and the second a link, the range coloured is {4, 6}.
    for (const auto& run : text.runs()) {
        if (run.attributes.link) out.addAttributes(colour, {start, run.length});
        start += run.length;
    }
    return out;
}

Size TextView::contentSize(FontLibrary& fonts) const {
    const Size text = measureText(fonts, attributedText(), style(), textBox());
    // contentInset_ is left out here; mostOffset adds it.
    return {bounds().size.width, text.height + textContainerInset.top + textContainerInset.bottom};
}

void TextView::scrollRangeToVisible(FontLibrary& fonts, TextRange range) {
    const AttributedString& text = attributedText();
    const size_t start = std::min(range.location, text.length());
    const size_t end = std::max(start, std::min(range.end(), text.length()));
    // The height of the text up to an index is where the line holding it ends.
    const auto heightUpTo = [&](size_t index) {
        AttributedString prefix = text;
        prefix.deleteCharacters({index, text.length() - index});
        return prefix.empty() ? 0.0 : measureText(fonts, prefix, style(), textBox()).height;
    };
    const auto lineOf = [&](size_t index) {
        AttributedString one = text;
        one.deleteCharacters({0, index});
        one.deleteCharacters({1, one.length()});
        return one.empty() ? 0.0 : measureText(fonts, one, style(), textBox()).height;
    };
    // With the container's padding above and below, as at the ends of the text.
    const double top = contentInset_.top + std::max(0.0, heightUpTo(start + 1) - lineOf(start));
    // With 20 pt lines, container insets of 8 and a range on the third line, top is 60 - 20 = 40
    // and bottom is 8 + 60 + 8 = 76. In a 50 pt view at offset 0 the result is 76 - 50 = 26.
    const double bottom = contentInset_.top + textContainerInset.top + heightUpTo(std::max(end, start + 1)) + textContainerInset.bottom;
    const double visible = bounds().size.height;
    double y = offset_.y;
    if (bottom - y > visible) y = bottom - visible;
    // Checked after the bottom so that the start of the range wins when the range is taller than
    // the view.
    if (top < y) y = top;
    setContentOffset({offset_.x, std::clamp(y, 0.0, mostOffset(fonts))});
}

FontLibrary* TextView::fonts() const { return keyboard() ? &keyboard()->fonts() : drawnWith_; }

double TextView::mostOffset(FontLibrary& fonts) const {
    // Never below 0, which also keeps the bounds of the clamp in scrollRangeToVisible in order.
    // Content of 316 in a view of 200 without content insets gives 116.
    return std::max(0.0, contentSize(fonts).height + contentInset_.top + contentInset_.bottom - bounds().size.height);
}

bool TextView::movesVertically() const {
    FontLibrary* library = fonts();
    return scrollEnabled && !editable() && library && mostOffset(*library) > 0;
}

void TextView::touch(TouchPhase phase, Point p) {
    // The drag is followed in root coordinates, which stay put if this view or an ancestor moves
    // between touches.
    const Point root = convertPoint(p, nullptr);
    switch (phase) {
        case TouchPhase::Began: drag_.began(root, offset_); break;
        case TouchPhase::Moved: {
            bool started = false;
            if (!movesVertically() || !drag_.drags(root, started)) break;
            // Both limits carry the present x, so the drag changes y alone. fonts() is not null
            // here because movesVertically has checked it.
            setContentOffset(drag_.offset(root, {{offset_.x, 0}, {offset_.x, mostOffset(*fonts())}}));
            return;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            // A drag that scrolled the text is neither a link tap nor an edit.
            if (drag_.end()) return;
            break;
    }
    // Links answer taps only while the text is not being edited, as on the phone.
    if (phase == TouchPhase::Ended && pointInside(p) && shouldInteractWithUrl && !editable()) {
        if (FontLibrary* library = fonts()) {
            const auto index = characterIndexAt(*library, attributedText(), style(), textRect(), textBox(),
                                                VerticalPlacement::Top, p);
            const auto found = index ? attributedText().attributesAt(*index) : std::nullopt;
            if (found && found->first.link) {
                // The handler may drop the last outside reference to this view; this one keeps it
                // alive until the call returns.
                const auto keep = weak_from_this().lock();
                shouldInteractWithUrl(*this, *found->first.link, found->second);
                return;
            }
        }
    }
    TextInputView::touch(phase, p);
}

void TextView::drawContent(DrawContext& context) const {
    // Kept as a plain pointer, so the library must stay alive for as long as this view may be
    // touched or measured through fonts().
    drawnWith_ = &context.fonts();
    cairo_t* cr = context.cairo();
    // Cut where the box shows: the lines beyond a box still growing in an animation stay hidden.
    const Rect& b = context.shownBounds() ? *context.shownBounds() : bounds();
    // The clip is part of the saved cairo state; without the matching restore it would also cut
    // whatever is drawn next.
    cairo_save(cr);
    cairo_rectangle(cr, b.minX(), b.minY(), b.size.width, b.size.height);
    cairo_clip(cr);
    bool placeholder = false;
    const AttributedString shown = shownText(placeholder);
    drawText(cr, context.fonts(), placeholder ? shown : withLinkColour(shown), style(), textRect(), textBox(),
             VerticalPlacement::Top, context.textLayouts());
    cairo_restore(cr);
}

void TextView::describe(nlohmann::json& out) const {
    TextInputView::describe(out);
    out["selectable"] = selectable;
    out["scrollEnabled"] = scrollEnabled;
    if (offset_.y != 0 || offset_.x != 0) out["contentOffset"] = {offset_.x, offset_.y};
}

}  // namespace platform::ui
