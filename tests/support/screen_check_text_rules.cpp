// The screen check's rules for text: cut, standing out from what lies under it, run under another
// view or across the edge of what it is laid on, slid under a navigation bar.
#include "tests/support/screen_check_checker.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::ui::testing::screen_check {

// ---- colours

double luminance(const Rgb& c) {
    // The table is filled once, on the first call, with the sRGB decoding of the 256 channel
    // levels, so the calls made for each pixel in checkTitleContrast cost a lookup and no
    // std::pow.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (size_t i = 0; i < t.size(); i++) {
            const double v = static_cast<double>(i) / 255;
            t[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    // Clamping comes before the rounding so that the index stays within 0 to 255 for a channel
    // outside 0 to 1; 0.5 gives 127.5, which rounds to entry 128.
    const auto lin = [](double v) { return table[static_cast<size_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255))]; };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const Rgb& x, const Rgb& y) {
    double a = luminance(x), b = luminance(y);
    if (a < b) std::swap(a, b);
    return (a + 0.05) / (b + 0.05);
}

// ---- text as drawn

namespace {

bool truncates(LineBreakMode mode) { return mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap; }

// For text 40 wide in an area from x 10 to 110, Center gives 10 + 60 / 2 = 40 and Right gives 110
// - 40 = 70. Any other alignment starts at the left edge, 10.
double alignedX(const Rect& area, double width, TextAlignment alignment) {
    if (alignment == TextAlignment::Center) return area.minX() + (area.size.width - width) / 2;
    if (alignment == TextAlignment::Right) return area.maxX() - width;
    return area.minX();
}

}  // namespace

// The box returned is in the label's own coordinates, so callers convert it with onScreen before
// comparing it with the screen or with other views. An empty label gives nothing, and checkShown
// then runs no text rule on it.
std::optional<ShownText> labelText(const Label& label, FontLibrary& fonts) {
    if (label.text().empty()) return std::nullopt;
    ShownText out{label.attributedText() ? *label.attributedText() : AttributedString(label.text()), label.style(), {}, {}, false};
    const std::optional<ParagraphStyle> paragraph = out.text.paragraphStyle();
    // The paragraph's break mode wins only when it is something other than WordWrap; a paragraph
    // that says WordWrap gives way to the label's own mode.
    const LineBreakMode mode = paragraph && paragraph->lineBreak != LineBreakMode::WordWrap ? paragraph->lineBreak : label.lineBreakMode();
    out.truncationAsked = truncates(mode);
    const Rect& b = label.bounds();
    const int lines = label.numberOfLines();
    // The text is measured twice: here as the label draws it, within its bounds and line count,
    // and below without the limit that could cut it. A cut is the difference between the two.
    const Size drawn = measureText(fonts, out.text, out.style, TextBox{b.size.width, b.size.height, lines, true, mode});
    if (lines == 1) {
        const Size whole = measureText(fonts, out.text, out.style, TextBox{0, 0, 0, false, mode});
        if (whole.width > b.size.width + kEdgeSlack)
            out.cut = "its text is " + number(whole.width) + " pt wide in a box " + number(b.size.width) + " pt wide";
    } else {
        // The width is kept so that the lines wrap as they do in the label, while the height and
        // line limits are dropped. Three lines of 20 pt in a label of two lines give 60 against 40
        // drawn.
        const Size whole = measureText(fonts, out.text, out.style, TextBox{b.size.width, 0, 0, false, mode});
        if (whole.height > drawn.height + kEdgeSlack)
            out.cut = "its text takes " + number(whole.height) + " pt of lines, " + number(drawn.height) + " pt are drawn";
    }
    const TextAlignment alignment = paragraph ? paragraph->alignment : out.style.alignment;
    // A line wider than the label is held to the label's width, so the box never spills sideways.
    // Vertically the text is centred: 20 pt drawn in bounds 50 pt tall start 15 pt below the top.
    const double width = std::min(drawn.width, b.size.width);
    out.box = {alignedX(b, width, alignment), b.minY() + (b.size.height - drawn.height) / 2, width, drawn.height};
    return out;
}

std::optional<ShownText> buttonTitle(const Button& button, FontLibrary& fonts) {
    const AttributedString* attributed = button.currentAttributedTitle();
    ShownText out{attributed ? *attributed : AttributedString(button.currentTitle()), button.titleStyle(), {}, {}, false};
    if (out.text.empty()) return std::nullopt;
    // The button's current title colour replaces the one in the style, but a run with a colour of
    // its own still wins in glyphColours.
    out.style.color = button.currentTitleColor();
    const std::optional<ParagraphStyle> paragraph = out.text.paragraphStyle();
    // A title without a paragraph style counts as not asking for truncation, so checkText reports
    // it as soon as it does not fit.
    out.truncationAsked = paragraph && truncates(paragraph->lineBreak);
    const Size whole = measureText(fonts, out.text, out.style, {});
    // The button lays out its content for the full title size and the title rectangle it gives
    // back is the room there is; only the widths are compared.
    const Rect title = button.contentRects(whole).title;
    if (whole.width > title.size.width + kEdgeSlack)
        out.cut = "its title is " + number(whole.width) + " pt wide in " + number(title.size.width) + " pt";
    out.box = title;
    return out;
}

namespace {

// The colours the glyphs are drawn in: the fill and outline of the longest run; none when a
// picture fills them.
std::vector<Color> glyphColours(const ShownText& shown) {
    // One run stands for the whole text. Of runs equally long the first is taken, and with no runs
    // at all the empty attributes below leave every value to the style.
    const auto& runs = shown.text.runs();
    const auto longest = std::max_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.length < b.length; });
    const TextAttributes none;
    const TextAttributes& a = longest == runs.end() ? none : longest->attributes;
    if (a.patternImageName || a.patternImage || a.attachment) return {};
    const Color fill = a.color.value_or(shown.style.color);
    const double stroke = a.strokeWidth.value_or(shown.style.strokeWidth);
    const Color outline = a.strokeColor.value_or(shown.style.strokeColor);
    // The sign of the stroke width decides: above zero only the outline is drawn, below zero both
    // fill and outline, and zero leaves the fill alone.
    if (stroke > 0) return {outline};
    if (stroke < 0) return {fill, outline};
    return {fill};
}

}  // namespace

// Each axis is settled on its own: the box already fits the screen there, or some scroll view
// above has content larger than its bounds. A box within the screen's width but at y 900 on a
// screen 568 tall passes if a scroll view 568 tall holds 1200 of content. With no scroll view
// above, the answer is false.
bool Checker::scrollsIntoView(const View& view, const Rect& box) const {
    const Rect& screen = screen_.bounds;
    bool side = box.minX() >= screen.minX() && box.maxX() <= screen.maxX();
    bool end = box.minY() >= screen.minY() && box.maxY() <= screen.maxY();
    bool any = false;
    for (const ScrollView* s = scrollerAbove(view); s; s = scrollerAbove(*s)) {
        any = true;
        side = side || s->contentSize().width > s->bounds().size.width;
        end = end || s->contentSize().height > s->bounds().size.height;
    }
    return any && side && end;
}

bool Checker::hiddenByItsLists(const View& view, const Rect& box) const {
    return scrollerAbove(view) && !shownPart(view, box, screen_);
}

void Checker::checkText(const View& view, const ShownText& text) {
    if (text.cut && !text.truncationAsked) report(ScreenRule::TextCut, view, *text.cut);
    // From here on there are two coordinate systems: glyphs is on the screen, while text.box stays
    // in the view's own coordinates, as shownPart takes it.
    const Rect glyphs = onScreen(view, text.box);
    const bool scrolls = scrollsIntoView(view, glyphs) || hiddenByItsLists(view, text.box);
    const std::optional<Rect> part = shownPart(view, text.box, screen_, false);
    if (!part) return;
    // A control's box off the screen is the reach rule's finding. A truncating text cut by an
    // edge is cut too: its ellipsis lies past that edge.
    const bool screenCut = !within(glyphs, screen_.bounds);
    // Text already reported above for not fitting its box is left out here, so it gets no second
    // TextCut finding. Text running off the screen is let pass if scrolling can bring it in or if
    // the view takes taps.
    if ((!text.cut || text.truncationAsked) && !within(glyphs, *part) && !(screenCut && (scrolls || takesTaps(view))))
        report(ScreenRule::TextCut, view, "its text at " + rectText(glyphs) + " is cut to " + rectText(*part));
    const std::optional<Rect> seen = shownPart(view, text.box, screen_);
    // Contrast is judged only on the part that is seen, and not for text behind a dimming cover,
    // whose colours are changed by the cover.
    if (seen && !behind(view, dimCover_)) checkTitleContrast(view, text, *seen);
}

// The placeholder stands in while the field is empty, so an empty field is checked too. Only the
// height of a line is compared with the field.
void Checker::checkFieldLine(const TextField& field) {
    const std::string shown = field.text().empty() ? field.placeholder() : field.text();
    if (shown.empty()) return;
    const double line = measureText(fonts_, shown, field.style(), {}).height;
    const double height = field.bounds().size.height;
    if (line > height + kEdgeSlack)
        report(ScreenRule::TextCut, field, "its line of text is " + number(line) + " pt tall in a field " + number(height) + " pt tall");
}

// Every colour the glyphs are drawn in is tried and the best one counts, so outlined text passes
// on its outline alone. If the fill stands out from 30 of 100 pixels and the outline from 80, the
// share is 0.8.
void Checker::checkTitleContrast(const View& view, const ShownText& text, const Rect& seen) {
    const std::vector<Color> colours = glyphColours(text);
    if (colours.empty()) return;
    const double alpha = shownAlpha(view);
    double best = 0;
    for (const Color& c : colours) {
        const double a = std::clamp(c.a * alpha, 0.0, 1.0);
        size_t standing = 0;
        const size_t all = shown_.forEach(seen, [&](int x, int y) {
            const Rgb under = shown_.at(x, y);
            // The text colour is blended with the pixel first, so faded text loses contrast as it
            // does to the eye: white at alpha 0.5 over black is compared as 0.5 grey.
            const Rgb over{under.r + (c.r - under.r) * a, under.g + (c.g - under.g) * a, under.b + (c.b - under.b) * a};
            if (contrast(over, under) >= kMinTitleContrast) standing++;
        });
        // With no pixels to judge there is no finding; going on would divide by zero.
        if (all == 0) return;
        best = std::max(best, static_cast<double>(standing) / static_cast<double>(all));
    }
    if (best < kMinTitleBackgroundShare)
        report(ScreenRule::NotVisible, view,
               "its text colour " + colours.front().text() + " stands out from " + number(best * 100) +
                   "% of the pixels under it");
}

void Checker::checkUnderBar(const View& view, const Rect& box) {
    if (box.size.width < 1 || box.size.height < 1 || bars_.empty() || behind(view, dimCover_)) return;
    const auto own = order_.find(&view);
    const std::optional<Rect> whole = shownPart(view, box, screen_, false);
    const std::optional<Rect> seen = shownPart(view, box, screen_);
    // The two parts differ only in the last argument of shownPart. If the seen part is as large as
    // the whole one, nothing was slid away and no bar is to blame.
    if (own == order_.end() || !whole || !seen || within(*whole, *seen)) return;
    for (const View* bar : bars_) {
        // A bar drawn before the text cannot lie over it. The lookup with at() holds because
        // numberViews adds a bar to bars_ just after numbering it.
        if (order_.at(bar) < own->second || bar->isDescendantOf(view)) continue;
        const auto under = intersect(*whole, onScreen(*bar, bar->bounds()));
        if (!under || under->size.width * under->size.height < kMinOverlapPoints) continue;
        // The share goes by height: 5 pt seen of text 20 pt tall gives 25%. The return ends the
        // loop, so a text gets at most one finding however many bars it meets.
        const double share = 100 * seen->size.height / whole->size.height;
        return report(ScreenRule::Overlap, view,
                      "its text at " + rectText(*whole) + " is slid under " + describeView(*bar) + " by its scroll view: " +
                          number(share) + "% of its height shows below the bar");
    }
}

void Checker::checkOverlap(const View& view, const Rect& box) {
    if (box.size.width < 1 || box.size.height < 1 || behind(view, dimCover_)) return;
    const auto own = order_.find(&view);
    if (own == order_.end()) return;
    const Rect glyphs = onScreen(view, box);
    const View* backdrop = backdropOf(view, glyphs);
    // Whatever was drawn before the backdrop is painted over by it where the text lies, so the
    // search starts just after it. Without a backdrop it starts at the first view drawn.
    const size_t from = backdrop ? order_.at(backdrop) + 1 : 0;
    std::vector<const View*> others;
    for (size_t i = from; i < drawn_.size(); i++) {
        const View* other = drawn_[i];
        // A view's ancestors and descendants are meant to share its place, so they never count as
        // overlapping it; nor do the modal covers tested next.
        if (other == &view || view.isDescendantOf(*other) || other->isDescendantOf(view)) continue;
        if ((tapCover_ && tapCover_->view == other) || (dimCover_ && dimCover_->view == other)) continue;
        if (intersect(onScreen(*other, other->bounds()), glyphs)) others.push_back(other);
    }
    if (others.empty()) return;
    // Typed text would run under a control laid over a field, wherever the control draws.
    const bool field = dynamic_cast<const TextField*>(&view) != nullptr;
    std::vector<size_t> under(others.size());
    // A view drawn after the text covers it where it is seen; one drawn before where it paints.
    std::vector<double> hiding(others.size());
    // paintsAt sees only the view's own pixels, without the fading of its superviews, so the
    // threshold is raised to make up for it: superviews at 0.5 double it. The floor of 1e-6
    // prevents a division by zero.
    for (size_t i = 0; i < others.size(); i++)
        hiding[i] = order_.at(others[i]) > own->second ? kMinOverAlpha / std::max(1e-6, superviewsAlpha(*others[i]))
                                                      : kMinOwnAlpha / 255.0;
    size_t all = 0;
    double area = 0;
    // forEachInkPoint also sets area, the square points one point stands for, so the counts mean
    // nothing to touches until this call is done.
    forEachInkPoint(view, box, area, [&](Point at) {
        all++;
        for (size_t i = 0; i < others.size(); i++)
            if (shownAt(*others[i], at) &&
                (field && takesTaps(*others[i]) ? inside(*others[i], at) : paintsAt(*others[i], at, hiding[i])))
                under[i]++;
    });
    if (all == 0) return;
    // Any of the ink hidden, or laid on another view, shows; beside it, a share must lie.
    const auto touches = [&](size_t count) { return static_cast<double>(count) * area >= kMinOverlapPoints; };
    const auto significant = [&](size_t count) {
        return static_cast<double>(count) >= kMinOverlapShare * static_cast<double>(all) && touches(count);
    };
    // The text lies whole on a picture drawn before it: what was drawn before that is hidden.
    size_t plate = 0;
    // The latest such view wins. With plates at orders 12 and 20, plate is 20, and the test order
    // > plate below then drops view 20 itself as well as everything before it.
    for (size_t i = 0; i < others.size(); i++)
        if (order_.at(others[i]) < own->second && static_cast<double>(under[i]) >= kMinPlateShare * static_cast<double>(all))
            plate = std::max(plate, order_.at(others[i]));
    // Text on a box of its own (a badge) is laid on that box, whatever lies behind it.
    const bool onOwnBox = view.backgroundColor().a > 0;
    const View* over = nullptr;
    const View* across = nullptr;
    size_t overCount = 0, acrossCount = 0;
    for (size_t i = 0; i < others.size(); i++) {
        const size_t order = order_.at(others[i]);
        if (!touches(under[i])) continue;
        // For a view above the text, touching is enough. For one beneath, a significant share of
        // the ink must also lie off it, since text wholly on a view crosses no edge. Either way
        // the view with the most ink is named, and the earlier drawn on a tie.
        if (order > own->second) {
            if (under[i] > overCount) over = others[i], overCount = under[i];
        } else if (!onOwnBox && order > plate && !dynamic_cast<const Label*>(others[i]) && significant(all - under[i]) &&
                   under[i] > acrossCount) {
            // Text laid on a label's text is that label's finding: its text runs under this one.
            across = others[i], acrossCount = under[i];
        }
    }
    const auto percent = [&](size_t count) { return number(100.0 * static_cast<double>(count) / static_cast<double>(all)) + "%"; };
    if (over)
        report(ScreenRule::Overlap, view, "its text at " + rectText(glyphs) + " runs under " + describeView(*over) + " (" +
                                              percent(overCount) + " of it)");
    else if (across)
        report(ScreenRule::Overlap, view, "its text at " + rectText(glyphs) + " runs across the edge of " +
                                              describeView(*across) + " (" + percent(acrossCount) + " of it on it)");
}

// area must be set before the first call of each, and points that are clipped or off the screen
// are dropped. A label is walked by the pixels it really inks; any other view by an even grid over
// the box.
void Checker::forEachInkPoint(const View& view, const Rect& box, double& area, const std::function<void(Point)>& each) {
    const auto shown = [&](Point local) {
        const Point at = view.convertPoint(local, nullptr);
        if (shownAt(view, at)) each(at);
    };
    if (dynamic_cast<const Label*>(&view)) {
        const double scale = screen_.scale > 0 ? screen_.scale : 1;
        const RgbaPixels& ink = ownPixels(view, scale);
        const Rect& b = view.bounds();
        area = 1 / (scale * scale);
        // The start is rounded down and the end up, so pixels partly inside the box are included,
        // and both are held to the picture so that the index below stays in range.
        const int x0 = std::max(0, static_cast<int>((box.minX() - b.minX()) * scale));
        const int y0 = std::max(0, static_cast<int>((box.minY() - b.minY()) * scale));
        const int x1 = std::min(ink.width, static_cast<int>(std::ceil((box.maxX() - b.minX()) * scale)));
        const int y1 = std::min(ink.height, static_cast<int>(std::ceil((box.maxY() - b.minY()) * scale)));
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (ink.pixels[(static_cast<size_t>(y) * static_cast<size_t>(ink.width) + static_cast<size_t>(x)) * 4 + 3] >= kMinInkAlpha)
                    shown({b.minX() + (x + 0.5) / scale, b.minY() + (y + 0.5) / scale});
        return;
    }
    // The step grows with the box to keep the count near kMaxOverlapSamples, but is never finer
    // than one point.
    const double step = std::max(1.0, std::sqrt(box.size.width * box.size.height / kMaxOverlapSamples));
    area = step * step;
    for (double y = box.minY() + step / 2; y < box.maxY(); y += step)
        for (double x = box.minX() + step / 2; x < box.maxX(); x += step) shown({x, y});
}

// The nearest ancestor that paints and holds the glyphs whole is taken. A picture counts as paint
// even over a clear background colour, unless an image view's picture is missing.
const View* Checker::backdropOf(const View& view, const Rect& glyphs) {
    for (const View* up = view.superview(); up; up = up->superview()) {
        bool paints = up->backgroundColor().a >= kMinBackdropAlpha;
        if (const auto* image = dynamic_cast<const ImageView*>(up)) paints = paints || (!image->imageName().empty() && !image->imageMissing());
        if (const auto* button = dynamic_cast<const Button*>(up)) paints = paints || !button->currentBackgroundImageName().empty();
        if (paints && within(glyphs, onScreen(*up, up->bounds()))) return up;
    }
    return nullptr;
}

}  // namespace platform::ui::testing::screen_check
