// The screen check's rules over the shown tree, the rendered pixels and, for pictures, the screen
// drawn again without them or the picture drawn alone.
#include "tests/support/screen_check.h"

#include "tests/support/screen_geometry.h"
#include "tests/support/ui_hooks.h"
#include "tests/support/rounded_ends.h"
#include "tests/support/unsafe_strips.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace platform::ui::testing {
// Named, so that these helpers do not meet another file's in a unity build.
namespace screen_check {
namespace {

// A title stands out when this share of the pixels of its box (what lies around the glyphs)
// differs from the title colour laid on them by this contrast ratio at least.
constexpr double kMinTitleContrast = 2.0;
constexpr double kMinTitleBackgroundShare = 0.2;
// A picture stands out when this share of its pixels (and this many) differ from the screen drawn
// without it, by this contrast ratio or this much in one channel (of 255).
constexpr double kMinPictureContrast = 1.25;
constexpr int kMinPictureChannel = 48;
constexpr double kMinPictureShare = 0.01;
constexpr size_t kMinPicturePixels = 4;
// Less than this share of a picture left showing by its scroll views is a sliver at the list's
// edge, maybe all clear margin: too little to judge.
constexpr double kMinSeenPictureShare = 0.25;
// Text runs under a view, or across the edge of a picture, when this share of its box (and this
// many square points of it) lies under that view's own pixels; across an edge needs the same share
// of it beside the picture too.
constexpr double kMinOverlapShare = 0.05;
constexpr double kMinOverlapPoints = 2;
// The most points of a text box sampled for overlaps.
constexpr double kMaxOverlapSamples = 4000;
// A view laid over text hides it where its pixels are this opaque as the screen shows them, its
// own and its superviews' alpha taken in: half see-through art over a word leaves it unreadable.
constexpr double kMinOverAlpha = 0.35;
// A picture under this share of a text is the plate it is laid on.
constexpr double kMinPlateShare = 0.95;
// A box at least this opaque is what the text above it is laid on.
constexpr double kMinBackdropAlpha = 0.9;
// A picture this many points wide and high at least, whose pixels farther than the edge band from
// its outline are one colour (within the bin) in this share, shows as a bare box; a badge dot or a
// bar is smaller, a border lies in the band.
constexpr double kMinPlainSide = 30;
constexpr int kPlainEdge = 6;
constexpr double kMinPlainShare = 0.98;
constexpr int kPlainBin = 32;
// Square points a list's or the screen's edge may take off a picture (rounding) before it is cut.
constexpr double kCutPlainSlack = 1;
// A box or a disc fills this share of the box round its opaque pixels at least; a drawn shape
// (a hand, a present) less.
constexpr double kMinPlainFill = 0.7;
// A picture is stretched when its box's width to height and its own lie more than this factor
// apart; one this few pixels across either way (a colour, a gradient strip) is made to stretch.
constexpr double kMaxStretch = 1.2;
constexpr int kMinStretchPixels = 8;
// A picture whose middle half is one colour along each line in the way it is stretched (a bar, a
// panel, a gradient), in this share of its lines, within this much in a channel, keeps its form.
constexpr double kMinEvenLines = 0.9;
constexpr int kMaxEvenSpread = 24;

// ---- colours

struct Rgb {
    double r = 0, g = 0, b = 0;
};

double luminance(const Rgb& c) {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (size_t i = 0; i < t.size(); i++) {
            const double v = static_cast<double>(i) / 255;
            t[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    const auto lin = [](double v) { return table[static_cast<size_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255))]; };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const Rgb& x, const Rgb& y) {
    double a = luminance(x), b = luminance(y);
    if (a < b) std::swap(a, b);
    return (a + 0.05) / (b + 0.05);
}

// The pixels of the rendered screen, read in screen points.
class ScreenPixels {
public:
    ScreenPixels(const RgbaPixels& image, const Screen& screen) : image_(image), screen_(screen) {}

    // The pixel (laid on black where the screen is transparent); its index in a box.
    Rgb at(int x, int y) const {
        const uint8_t* p = &image_.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x)) * 4];
        const double a = p[3] / 255.0;
        return {p[0] / 255.0 * a, p[1] / 255.0 * a, p[2] / 255.0 * a};
    }
    // Calls `each(x, y)` for every pixel whose centre lies in the screen rect.
    template <typename F>
    size_t forEach(const Rect& r, F&& each) const {
        const double s = screen_.scale;
        const int x0 = std::max(0, static_cast<int>(std::lround((r.minX() - screen_.bounds.minX()) * s)));
        const int y0 = std::max(0, static_cast<int>(std::lround((r.minY() - screen_.bounds.minY()) * s)));
        const int x1 = std::min(image_.width, static_cast<int>(std::lround((r.maxX() - screen_.bounds.minX()) * s)));
        const int y1 = std::min(image_.height, static_cast<int>(std::lround((r.maxY() - screen_.bounds.minY()) * s)));
        size_t count = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++, count++) each(x, y);
        return count;
    }
    bool sameSize(const RgbaPixels& other) const { return other.width == image_.width && other.height == image_.height; }

private:
    const RgbaPixels& image_;
    const Screen& screen_;
};

// ---- text as drawn

struct ShownText {
    AttributedString text;
    TextStyle style;
    // Where the glyphs are drawn, in the view's bounds.
    Rect box;
    // What does not fit, when something does not.
    std::optional<std::string> cut;
    // A truncating line-break mode was asked for: the cut is wanted.
    bool truncationAsked = false;
};

bool truncates(LineBreakMode mode) { return mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap; }

double alignedX(const Rect& area, double width, TextAlignment alignment) {
    if (alignment == TextAlignment::Center) return area.minX() + (area.size.width - width) / 2;
    if (alignment == TextAlignment::Right) return area.maxX() - width;
    return area.minX();
}

std::optional<ShownText> labelText(const Label& label, FontLibrary& fonts) {
    if (label.text().empty()) return std::nullopt;
    ShownText out{label.attributedText() ? *label.attributedText() : AttributedString(label.text()), label.style(), {}, {}, false};
    const std::optional<ParagraphStyle> paragraph = out.text.paragraphStyle();
    const LineBreakMode mode = paragraph && paragraph->lineBreak != LineBreakMode::WordWrap ? paragraph->lineBreak : label.lineBreakMode();
    out.truncationAsked = truncates(mode);
    const Rect& b = label.bounds();
    const int lines = label.numberOfLines();
    const Size drawn = measureText(fonts, out.text, out.style, TextBox{b.size.width, b.size.height, lines, true, mode});
    if (lines == 1) {
        const Size whole = measureText(fonts, out.text, out.style, TextBox{0, 0, 0, false, mode});
        if (whole.width > b.size.width + kEdgeSlack)
            out.cut = "its text is " + number(whole.width) + " pt wide in a box " + number(b.size.width) + " pt wide";
    } else {
        const Size whole = measureText(fonts, out.text, out.style, TextBox{b.size.width, 0, 0, false, mode});
        if (whole.height > drawn.height + kEdgeSlack)
            out.cut = "its text takes " + number(whole.height) + " pt of lines, " + number(drawn.height) + " pt are drawn";
    }
    const TextAlignment alignment = paragraph ? paragraph->alignment : out.style.alignment;
    const double width = std::min(drawn.width, b.size.width);
    out.box = {alignedX(b, width, alignment), b.minY() + (b.size.height - drawn.height) / 2, width, drawn.height};
    return out;
}

std::optional<ShownText> buttonTitle(const Button& button, FontLibrary& fonts) {
    const AttributedString* attributed = button.currentAttributedTitle();
    ShownText out{attributed ? *attributed : AttributedString(button.currentTitle()), button.titleStyle(), {}, {}, false};
    if (out.text.empty()) return std::nullopt;
    out.style.color = button.currentTitleColor();
    const std::optional<ParagraphStyle> paragraph = out.text.paragraphStyle();
    out.truncationAsked = paragraph && truncates(paragraph->lineBreak);
    const Size whole = measureText(fonts, out.text, out.style, {});
    const Rect title = button.contentRects(whole).title;
    if (whole.width > title.size.width + kEdgeSlack)
        out.cut = "its title is " + number(whole.width) + " pt wide in " + number(title.size.width) + " pt";
    out.box = title;
    return out;
}

// The colours the glyphs are drawn in: the fill and outline of the longest run; none when a
// picture fills them.
std::vector<Color> glyphColours(const ShownText& shown) {
    const auto& runs = shown.text.runs();
    const auto longest = std::max_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.length < b.length; });
    const TextAttributes none;
    const TextAttributes& a = longest == runs.end() ? none : longest->attributes;
    if (a.patternImageName || a.patternImage || a.attachment) return {};
    const Color fill = a.color.value_or(shown.style.color);
    const double stroke = a.strokeWidth.value_or(shown.style.strokeWidth);
    const Color outline = a.strokeColor.value_or(shown.style.strokeColor);
    if (stroke > 0) return {outline};
    if (stroke < 0) return {fill, outline};
    return {fill};
}

// ---- the rules

class Checker {
public:
    Checker(const WindowStack& windows, const RgbaPixels& shown, FontLibrary& fonts, ImageLibrary& images)
        : windows_(windows), screen_(windows.screen()), shown_(shown, screen_), fonts_(fonts), images_(images) {}

    std::vector<ScreenFinding> run() {
        const auto windows = windows_.frontToBack();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            (*it)->layoutIfNeeded();
            numberViews(**it, it == windows.rbegin());
        }
        for (const auto& window : windows) walk(*window);
        return std::move(findings_);
    }

private:
    // A modal cover: a view over the whole screen or page that takes taps and is a control (a
    // cover button), a see-through dimming view or a window in front of another. What is drawn before
    // it, outside it, is blocked on purpose; dimmed too when the cover draws something.
    struct Cover {
        const View* view = nullptr;
        size_t order = 0;
    };

    bool coversScreen(const View& view) const { return within(screen_.bounds, onScreen(view, view.bounds())); }
    // Over the whole screen, or over the whole of a superview that fills most of it (a page's
    // cover above its tab bar).
    bool coversPage(const View& view) const {
        if (coversScreen(view)) return true;
        const View* up = view.superview();
        if (!up) return false;
        const Rect page = onScreen(*up, up->bounds());
        const auto shown = intersect(page, screen_.bounds);
        return shown && shown->size.width * shown->size.height >= screen_.bounds.size.width * screen_.bounds.size.height / 2 &&
               within(*shown, onScreen(view, view.bounds()));
    }

    // Numbers the shown views in drawing order and keeps the front-most covers.
    void numberViews(const View& view, bool backWindow) {
        if (view.hidden() || view.alpha() < 0.01) return;
        const size_t order = order_.size();
        order_[&view] = order;
        drawn_.push_back(&view);
        drawnFrames_.push_back(onScreen(view, view.bounds()));
        if (dynamic_cast<const NavigationBar*>(&view)) bars_.push_back(&view);
        const double fill = view.backgroundColor().a;
        const bool window = dynamic_cast<const Window*>(&view) != nullptr;
        if ((dynamic_cast<const Control*>(&view) || (fill > 0 && fill < 1) || (window && !backWindow)) && takesTouches(view) &&
            !view.touchesPassThrough() && coversPage(view)) {
            tapCover_ = Cover{&view, order};
            const bool blurred = std::any_of(view.subviews().begin(), view.subviews().end(),
                                             [](const auto& v) { return dynamic_cast<const BlurView*>(v.get()) != nullptr; });
            if (fill > 0 || blurred) dimCover_ = Cover{&view, order};
        }
        for (const auto& child : view.subviews()) numberViews(*child, false);
    }

    bool behind(const View& view, const std::optional<Cover>& cover) const {
        if (!cover || &view == cover->view || view.isDescendantOf(*cover->view) || cover->view->isDescendantOf(view)) return false;
        const auto found = order_.find(&view);
        return found != order_.end() && found->second < cover->order;
    }

    void report(ScreenRule rule, const View& view, std::string detail) {
        findings_.push_back({rule, identity(view), rectText(onScreen(view, view.bounds())), std::move(detail)});
    }

    void walk(const View& view) {
        if (view.hidden() || view.alpha() < 0.01) return;
        missingPictures(view);
        if (!hiddenWhole(view)) checkShown(view);
        for (const auto& child : view.subviews()) walk(*child);
    }

    // The rules for what the player sees and taps of the view.
    void checkShown(const View& view) {
        if (const auto* label = dynamic_cast<const Label*>(&view)) {
            if (auto text = labelText(*label, fonts_)) checkText(view, *text), checkOverlap(view, text->box), checkUnderBar(view, text->box);
        } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
            if (auto text = buttonTitle(*button, fonts_)) checkText(view, *text), checkOverlap(view, text->box), checkUnderBar(view, text->box);
        } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
            const Rect& b = field->bounds();
            checkOverlap(view, {b.minX() + field->leftPadding(), b.minY(), b.size.width - field->leftPadding(), b.size.height});
            checkFieldLine(*field);
        }
        if (const auto* image = dynamic_cast<const ImageView*>(&view); image && !image->imageName().empty() && !image->imageMissing()) {
            checkPicture(view, view.bounds());
            checkPlain(view);
            checkStretch(*image);
        }
        if (const auto* button = dynamic_cast<const Button*>(&view); button && !button->imageMissing()) {
            const auto title = buttonTitle(*button, fonts_);
            if (!button->currentImageName().empty())
                checkPicture(view, button->contentRects(title ? measureText(fonts_, title->text, title->style, {}) : Size{}).image);
            else if (!title && !button->currentBackgroundImageName().empty())
                checkPlain(view);
            else if (title)
                checkRoundedEnds(*button);
        }
        if (takesTaps(view) && !behind(view, tapCover_) && !(tapCover_ && tapCover_->view == &view)) checkReach(view);
        checkUnsafe(view);
    }

    // Whether views drawn after this one hide it whole, as a form laid on a page hides the page:
    // their own drawing is opaque over every point the screen shows of it, and, when it takes
    // taps, they take the taps aimed at it. A view seen through a gap, or tapped through what
    // hides it, is not hidden.
    bool hiddenWhole(const View& view) {
        // On the screen.
        const std::optional<Rect> part = shownPart(view, view.bounds(), screen_);
        if (!part || part->size.width < 1 || part->size.height < 1) return false;
        const Rect& frame = *part;
        std::vector<const View*> covers;
        std::vector<double> opaque;
        for (size_t i = order_.at(&view) + 1; i < drawn_.size(); i++) {
            const View* other = drawn_[i];
            if (other->isDescendantOf(view) || !intersect(drawnFrames_[i], frame)) continue;
            covers.push_back(other);
            opaque.push_back(kMinBackdropAlpha / std::max(1e-6, superviewsAlpha(*other)));
        }
        if (covers.empty()) return false;
        const double step = std::max(1.0, std::sqrt(part->size.width * part->size.height / kMaxOverlapSamples));
        for (double y = frame.minY() + step / 2; y < frame.maxY(); y += step)
            for (double x = frame.minX() + step / 2; x < frame.maxX(); x += step) {
                const Point at{x, y};
                if (cutByRoundedCorner(view, at)) continue;
                bool hidden = false;
                for (size_t i = 0; i < covers.size() && !hidden; i++) hidden = shownAt(*covers[i], at) && paintsAt(*covers[i], at, opaque[i]);
                if (!hidden) return false;
            }
        if (!takesTaps(view)) return true;
        const Rect& b = view.bounds();
        for (const double fy : {1.0 / 6, 0.5, 5.0 / 6})
            for (const double fx : {1.0 / 6, 0.5, 5.0 / 6}) {
                const View* hit = windows_.hitTest(view.convertPoint({b.minX() + b.size.width * fx, b.minY() + b.size.height * fy}, nullptr));
                if (hit && (hit == &view || hit->isDescendantOf(view))) return false;
            }
        return true;
    }

    // (a) Art named and not found.
    void missingPictures(const View& view) {
        if (const auto* image = dynamic_cast<const ImageView*>(&view); image && image->imageMissing())
            report(ScreenRule::MissingPicture, view, "no picture \"" + image->imageName() + "\"");
        const AttributedString* text = nullptr;
        if (const auto* button = dynamic_cast<const Button*>(&view)) {
            if (button->imageMissing()) {
                const std::string name = button->currentImageName().empty() ? button->currentBackgroundImageName() : button->currentImageName();
                report(ScreenRule::MissingPicture, view, "no picture \"" + name + "\"");
            }
            text = button->currentAttributedTitle();
        }
        if (const auto* label = dynamic_cast<const Label*>(&view); label && label->attributedText()) text = &*label->attributedText();
        if (!text) return;
        for (const auto& run : text->runs())
            if (run.attributes.attachment && !run.attributes.attachment->image)
                report(ScreenRule::MissingPicture, view, "no inline picture \"" + run.attributes.attachment->imageName + "\"");
    }

    // Whether a scroll view above the view can bring a box the screen's edge cuts into view: only
    // along the axes one of them scrolls (a list that scrolls up and down never shows what runs
    // past its side).
    bool scrollsIntoView(const View& view, const Rect& box) const {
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

    // Whether the scroll views above the view hide all of the box: text a list hides past its end
    // is not shown for the screen's edge to cut.
    bool hiddenByItsLists(const View& view, const Rect& box) const {
        return scrollerAbove(view) && !shownPart(view, box, screen_);
    }

    // (b) and (d) for a title.
    void checkText(const View& view, const ShownText& text) {
        if (text.cut && !text.truncationAsked) report(ScreenRule::TextCut, view, *text.cut);
        const Rect glyphs = onScreen(view, text.box);
        const bool scrolls = scrollsIntoView(view, glyphs) || hiddenByItsLists(view, text.box);
        const std::optional<Rect> part = shownPart(view, text.box, screen_, false);
        if (!part) return;
        // A control's box off the screen is the reach rule's finding. A truncating text cut by an
        // edge is cut too: its ellipsis lies past that edge.
        const bool screenCut = !within(glyphs, screen_.bounds);
        if ((!text.cut || text.truncationAsked) && !within(glyphs, *part) && !(screenCut && (scrolls || takesTaps(view))))
            report(ScreenRule::TextCut, view, "its text at " + rectText(glyphs) + " is cut to " + rectText(*part));
        const std::optional<Rect> seen = shownPart(view, text.box, screen_);
        if (seen && !behind(view, dimCover_)) checkTitleContrast(view, text, *seen);
    }

    // A field draws one line, centred: a line taller than the field shows only its middle.
    void checkFieldLine(const TextField& field) {
        const std::string shown = field.text().empty() ? field.placeholder() : field.text();
        if (shown.empty()) return;
        const double line = measureText(fonts_, shown, field.style(), {}).height;
        const double height = field.bounds().size.height;
        if (line > height + kEdgeSlack)
            report(ScreenRule::TextCut, field, "its line of text is " + number(line) + " pt tall in a field " + number(height) + " pt tall");
    }

    void checkTitleContrast(const View& view, const ShownText& text, const Rect& seen) {
        const std::vector<Color> colours = glyphColours(text);
        if (colours.empty()) return;
        const double alpha = shownAlpha(view);
        double best = 0;
        for (const Color& c : colours) {
            const double a = std::clamp(c.a * alpha, 0.0, 1.0);
            size_t standing = 0;
            const size_t all = shown_.forEach(seen, [&](int x, int y) {
                const Rgb under = shown_.at(x, y);
                const Rgb over{under.r + (c.r - under.r) * a, under.g + (c.g - under.g) * a, under.b + (c.b - under.b) * a};
                if (contrast(over, under) >= kMinTitleContrast) standing++;
            });
            if (all == 0) return;
            best = std::max(best, static_cast<double>(standing) / static_cast<double>(all));
        }
        if (best < kMinTitleBackgroundShare)
            report(ScreenRule::NotVisible, view,
                   "its text colour " + colours.front().text() + " stands out from " + number(best * 100) +
                       "% of the pixels under it");
    }

    // (b) for a picture: drawn, it must change what the screen shows behind it.
    void checkPicture(const View& view, const Rect& box) {
        if (behind(view, dimCover_)) return;
        const std::optional<Rect> seen = shownPart(view, box, screen_);
        if (!seen || seen->size.width < 1 || seen->size.height < 1) return;
        const std::optional<Rect> unscrolled = shownPart(view, box, screen_, false);
        if (unscrolled && seen->size.width * seen->size.height < kMinSeenPictureShare * unscrolled->size.width * unscrolled->size.height)
            return;
        const RgbaPixels& without = screenWithoutPictures();
        if (!shown_.sameSize(without)) return;
        const ScreenPixels back(without, screen_);
        size_t differing = 0;
        const size_t all = shown_.forEach(*seen, [&](int x, int y) {
            const Rgb a = shown_.at(x, y), b = back.at(x, y);
            const double channel = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) * 255;
            if (channel >= kMinPictureChannel || contrast(a, b) >= kMinPictureContrast) differing++;
        });
        if (all == 0) return;
        if (differing < kMinPicturePixels || static_cast<double>(differing) < kMinPictureShare * static_cast<double>(all))
            report(ScreenRule::NotVisible, view,
                   "its picture changes " + std::to_string(differing) + " of the " + std::to_string(all) + " pixels it covers");
    }

    // (f) A picture drawn as a bare box: art that stands for words or a drawing (a banner, an
    // ornament, a button without a title) whose pixels inside its edge are one flat colour, with
    // nothing laid on it that would be those words. Only what the screen shows of it counts: views
    // laid across its edge hide the rest. A picture its list's edge or the screen's edge cuts is not
    // judged: the band left showing may be the plain backdrop above or below its drawing.
    void checkPlain(const View& view) {
        const Rect& b = view.bounds();
        if (std::min(b.size.width, b.size.height) < kMinPlainSide || behind(view, dimCover_) || laidOn(view)) return;
        const std::optional<Rect> seen = shownPart(view, b, screen_);
        const Rect whole = onScreen(view, b);
        if (!seen || seen->size.width * seen->size.height < whole.size.width * whole.size.height - kCutPlainSlack) return;
        if (const auto colour = flatColour(partShown(view)))
            report(ScreenRule::PlainPicture, view,
                   "its picture is one colour, " + colour->text() + ", inside its edge, with nothing laid on it");
    }

    // (g) A title run into the rounded ends of its button's picture: the picture drawn alone in the
    // button's box tells the title's ink from the art.
    void checkRoundedEnds(const Button& button) {
        const auto [art, caps] = button.currentBackgroundImage();
        if (!art || behind(button, dimCover_) || !shownPart(button, button.bounds(), screen_)) return;
        const double scale = screen_.scale > 0 ? screen_.scale : 1;
        const auto bare = makeView<Button>(button.bounds());
        bare->setBackgroundColor(button.backgroundColor());
        bare->setCornerRadius(button.cornerRadius());
        bare->setBackgroundImage(art, kControlNormal, caps);
        const RgbaPixels alone = Renderer(fonts_, images_).render(*bare, scale);
        if (auto detail = titleInRoundedEnds(ownPixels(button, scale), alone, scale))
            report(ScreenRule::RoundedEnd, button, *detail);
    }

    // Whether a view drawn after this one, that draws or holds a picture or text, lies on it: its
    // box (a label's, its text's) lies on the picture as text lies on its plate.
    bool laidOn(const View& view) {
        const Rect frame = onScreen(view, view.bounds());
        for (size_t i = order_.at(&view) + 1; i < drawn_.size(); i++) {
            const View* other = drawn_[i];
            if ((tapCover_ && tapCover_->view == other) || (dimCover_ && dimCover_->view == other)) continue;
            const auto* label = dynamic_cast<const Label*>(other);
            const bool draws = (label && !label->text().empty()) || dynamic_cast<const ImageView*>(other) ||
                               dynamic_cast<const Control*>(other) || dynamic_cast<const TextField*>(other) ||
                               other->backgroundColor().a > 0;
            if (!draws) continue;
            std::optional<ShownText> text = label ? labelText(*label, fonts_) : std::nullopt;
            const Rect box = onScreen(*other, text ? text->box : other->bounds());
            const auto on = intersect(box, frame);
            if (on && on->size.width * on->size.height >= kMinPlateShare * box.size.width * box.size.height) return true;
        }
        return false;
    }

    // The view's own drawing at a pixel a point, with what the screen does not show of it cleared:
    // off the screen, outside a clipping view above it, or under the own pixels of a view drawn
    // after it (one laid across its edge).
    RgbaPixels partShown(const View& view) {
        RgbaPixels part = ownPixels(view, 1);
        const Rect& b = view.bounds();
        const auto clear = [&](int x, int y) { part.pixels[(static_cast<size_t>(y) * static_cast<size_t>(part.width) + static_cast<size_t>(x)) * 4 + 3] = 0; };
        const auto screenAt = [&](int x, int y) { return view.convertPoint({b.minX() + x + 0.5, b.minY() + y + 0.5}, nullptr); };
        for (int y = 0; y < part.height; y++)
            for (int x = 0; x < part.width; x++)
                if (!shownAt(view, screenAt(x, y))) clear(x, y);
        const Rect frame = onScreen(view, b);
        for (size_t i = order_.at(&view) + 1; i < drawn_.size(); i++) {
            const View* other = drawn_[i];
            if ((tapCover_ && tapCover_->view == other) || (dimCover_ && dimCover_->view == other)) continue;
            const auto over = intersect(onScreen(*other, other->bounds()), frame);
            if (!over) continue;
            // The picture's pixels whose centres may lie under the other view.
            const Rect mine = fromScreen(view, *over);
            const int x0 = std::max(0, static_cast<int>(std::floor(mine.minX() - b.minX())));
            const int y0 = std::max(0, static_cast<int>(std::floor(mine.minY() - b.minY())));
            const int x1 = std::min(part.width, static_cast<int>(std::ceil(mine.maxX() - b.minX())));
            const int y1 = std::min(part.height, static_cast<int>(std::ceil(mine.maxY() - b.minY())));
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++)
                    if (paintsAt(*other, screenAt(x, y), kMinOwnAlpha / 255.0)) clear(x, y);
        }
        return part;
    }

    // A picture drawn out of its shape: scaled to fill a box whose width to height is far from
    // its own.
    void checkStretch(const ImageView& view) {
        const auto& image = view.image();
        const Rect& b = view.bounds();
        if (!image || image->pixelWidth() < kMinStretchPixels || image->pixelHeight() < kMinStretchPixels ||
            b.size.width < 1 || b.size.height < 1 || behind(view, dimCover_) || !shownPart(view, b, screen_))
            return;
        if (view.capInsets() != Insets{}) return checkStretchedBand(view);
        if (view.contentMode() != ContentMode::ScaleToFill) return;
        const Size own = image->size();
        const double stretch = (b.size.width / b.size.height) / (own.width / own.height);
        if (std::max(stretch, 1 / stretch) <= kMaxStretch || evenAlong(ownPixels(view, 1), stretch > 1)) return;
        report(ScreenRule::StretchedPicture, view,
               "its picture of " + number(own.width) + " x " + number(own.height) + " pt is drawn into " + number(b.size.width) +
                   " x " + number(b.size.height) + ", " + number(std::max(stretch, 1 / stretch)) + " times as " +
                   (stretch > 1 ? "wide" : "tall") + " for its height as it is");
    }

    // A picture with cap insets drawn longer than it is along a side: only the band between its
    // caps stretches, so what lies in that band (a stub's edge, a notch, a word) is pulled out of
    // its form unless the band is one colour along the stretch.
    void checkStretchedBand(const ImageView& view) {
        const Image& image = *view.image();
        const Size own = image.size();
        const Insets& caps = view.capInsets();
        const Rect& b = view.bounds();
        const auto sane = [](double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; };
        for (const bool across : {true, false}) {
            const double side = across ? own.width : own.height, drawn = across ? b.size.width : b.size.height;
            const double lead = std::min(sane(across ? caps.left : caps.top), side);
            const double band = side - lead - std::min(sane(across ? caps.right : caps.bottom), side - lead);
            if (band < 1 || drawn - (side - band) <= band * kMaxStretch) continue;
            auto plain = makeView<ImageView>(Rect{{0, 0}, own});
            plain->setImage(view.image(), view.imageName());
            const RgbaPixels pixels = Renderer(fonts_, images_).render(*plain, 1);
            const int from = static_cast<int>(std::ceil(lead)), to = static_cast<int>(std::floor(lead + band));
            if (evenAlong(pixels, across, from, to)) continue;
            report(ScreenRule::StretchedPicture, view,
                   "its cap insets stretch " + std::string(across ? "x " : "y ") + number(lead) + " to " + number(lead + band) +
                       " of its picture of " + number(own.width) + " x " + number(own.height) + " pt " +
                       number((drawn - (side - band)) / band) + " times " + (across ? "across" : "down") +
                       ", and that band is not one colour along the stretch");
        }
    }

    // Whether the middle half of each row (`across`) or column of the drawing is one colour in
    // most of them: stretched that way, the picture keeps its form.
    static bool evenAlong(const RgbaPixels& drawn, bool across) {
        const int length = across ? drawn.width : drawn.height;
        return length < 4 || evenAlong(drawn, across, length / 4, length - length / 4);
    }

    // The same over the part of each line from `from` up to `to`.
    static bool evenAlong(const RgbaPixels& drawn, bool across, int from, int to) {
        const int lines = across ? drawn.height : drawn.width, length = across ? drawn.width : drawn.height;
        from = std::clamp(from, 0, length), to = std::clamp(to, from, length);
        if (lines == 0 || to - from < 2) return true;
        int even = 0;
        for (int line = 0; line < lines; line++) {
            std::array<int, 4> low{255, 255, 255, 255}, high{0, 0, 0, 0};
            for (int at = from; at < to; at++) {
                const int x = across ? at : line, y = across ? line : at;
                const uint8_t* p = &drawn.pixels[(static_cast<size_t>(y) * static_cast<size_t>(drawn.width) + static_cast<size_t>(x)) * 4];
                for (size_t c = 0; c < 4; c++) low[c] = std::min<int>(low[c], p[c]), high[c] = std::max<int>(high[c], p[c]);
            }
            bool flat = true;
            for (size_t c = 0; c < 4; c++) flat = flat && high[c] - low[c] <= kMaxEvenSpread;
            even += flat;
        }
        return even >= kMinEvenLines * lines;
    }

    // Drawing of a full-screen window in the strips of the screen's unsafe area.
    void checkUnsafe(const View& view) {
        if (behind(view, dimCover_)) return;
        const auto strips = unsafeStripsOf(windows_, view);
        if (!strips) return;
        const auto shown = shownPart(view, view.bounds(), screen_);
        if (!shown || !inStrips(*shown, *strips, takesTaps(view))) return;
        if (auto reach = unsafeReach(view, ownPixels(view, 1), screen_, *strips)) report(ScreenRule::UnsafeArea, view, *reach);
    }

    // (e) Text its scroll view has slid partly under a navigation bar: the player reads a sliver of
    // it at the bar's edge. Cut by anything but a scroll view, it is the text-cut rule's finding;
    // not cut at all, the overlap rule's.
    void checkUnderBar(const View& view, const Rect& box) {
        if (box.size.width < 1 || box.size.height < 1 || bars_.empty() || behind(view, dimCover_)) return;
        const auto own = order_.find(&view);
        const std::optional<Rect> whole = shownPart(view, box, screen_, false);
        const std::optional<Rect> seen = shownPart(view, box, screen_);
        if (own == order_.end() || !whole || !seen || within(*whole, *seen)) return;
        for (const View* bar : bars_) {
            if (order_.at(bar) < own->second || bar->isDescendantOf(view)) continue;
            const auto under = intersect(*whole, onScreen(*bar, bar->bounds()));
            if (!under || under->size.width * under->size.height < kMinOverlapPoints) continue;
            const double share = 100 * seen->size.height / whole->size.height;
            return report(ScreenRule::Overlap, view,
                          "its text at " + rectText(*whole) + " is slid under " + describeView(*bar) + " by its scroll view: " +
                              number(share) + "% of its height shows below the bar");
        }
    }

    // The one colour of the opaque pixels farther than the edge band from the picture's outline
    // (its transparent pixels and its bounds), when they have one and the outline is a box's or
    // a disc's.
    static std::optional<Color> flatColour(const RgbaPixels& own) {
        const int w = own.width, h = own.height;
        const auto opaque = [&](int x, int y) {
            return own.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] >= kMinOwnAlpha;
        };
        size_t filled = 0;
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (opaque(x, y)) filled++, x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        if (filled == 0 || static_cast<double>(filled) < kMinPlainFill * (x1 - x0 + 1) * (y1 - y0 + 1)) return std::nullopt;
        // How far each pixel lies from the nearest pixel that is not opaque along its row; a pixel
        // is inside when its row and the band of rows above and below it all reach past the band.
        std::vector<int> run(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        for (int y = 0; y < h; y++) {
            int left = 0;
            for (int x = 0; x < w; x++) run[static_cast<size_t>(y * w + x)] = left = opaque(x, y) ? left + 1 : 0;
            int right = 0;
            for (int x = w - 1; x >= 0; x--) {
                right = opaque(x, y) ? right + 1 : 0;
                int& r = run[static_cast<size_t>(y * w + x)];
                r = std::min(r, right);
            }
        }
        // Per colour bin, its pixel count and channel sums.
        std::map<std::array<int, 3>, std::array<size_t, 4>> bins;
        size_t interior = 0;
        std::vector<int> down(static_cast<size_t>(h));
        for (int x = 0; x < w; x++) {
            const auto deep = [&](int y) { return run[static_cast<size_t>(y * w + x)] > kPlainEdge; };
            for (int y = h - 1, d = 0; y >= 0; y--) down[static_cast<size_t>(y)] = d = deep(y) ? d + 1 : 0;
            for (int y = 0, up = 0; y < h; y++) {
                up = deep(y) ? up + 1 : 0;
                if (std::min(up, down[static_cast<size_t>(y)]) <= kPlainEdge) continue;
                const uint8_t* p = &own.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                auto& bin = bins[{p[0] / kPlainBin, p[1] / kPlainBin, p[2] / kPlainBin}];
                bin = {bin[0] + 1, bin[1] + p[0], bin[2] + p[1], bin[3] + p[2]};
                interior++;
            }
        }
        if (interior == 0) return std::nullopt;
        const auto& top = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) { return a.second[0] < b.second[0]; })->second;
        if (static_cast<double>(top[0]) < kMinPlainShare * static_cast<double>(interior)) return std::nullopt;
        const auto mean = [&](size_t sum) { return static_cast<uint8_t>(sum / top[0]); };
        return Color::rgb(mean(top[1]), mean(top[2]), mean(top[3]));
    }

    const RgbaPixels& screenWithoutPictures() {
        if (!withoutPictures_) {
            Renderer renderer(fonts_, images_);
            renderer.setDrawnBelow([](const View& v) {
                if (dynamic_cast<const ImageView*>(&v)) return true;
                const auto* button = dynamic_cast<const Button*>(&v);
                return button && !button->currentImageName().empty();
            });
            withoutPictures_ = renderer.renderScreen(windows_);
        }
        return *withoutPictures_;
    }

    // (e) Text under a view drawn after it, or half on a picture or box drawn before it above
    // what the text is laid on: the other view's own pixels over the text's ink (a label's drawn
    // glyphs; a title's box; a field's whole text area, where typing puts text).
    void checkOverlap(const View& view, const Rect& box) {
        if (box.size.width < 1 || box.size.height < 1 || behind(view, dimCover_)) return;
        const auto own = order_.find(&view);
        if (own == order_.end()) return;
        const Rect glyphs = onScreen(view, box);
        const View* backdrop = backdropOf(view, glyphs);
        const size_t from = backdrop ? order_.at(backdrop) + 1 : 0;
        std::vector<const View*> others;
        for (size_t i = from; i < drawn_.size(); i++) {
            const View* other = drawn_[i];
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
        for (size_t i = 0; i < others.size(); i++)
            hiding[i] = order_.at(others[i]) > own->second ? kMinOverAlpha / std::max(1e-6, superviewsAlpha(*others[i]))
                                                          : kMinOwnAlpha / 255.0;
        size_t all = 0;
        double area = 0;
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

    // Calls `each` with the screen points of the text's ink, each standing for `area` square
    // points: a label's drawn pixels in the box, else points across the box. Only what the screen
    // shows of the view counts.
    void forEachInkPoint(const View& view, const Rect& box, double& area, const std::function<void(Point)>& each) {
        const auto shown = [&](Point local) {
            const Point at = view.convertPoint(local, nullptr);
            if (shownAt(view, at)) each(at);
        };
        if (dynamic_cast<const Label*>(&view)) {
            const double scale = screen_.scale > 0 ? screen_.scale : 1;
            const RgbaPixels& ink = ownPixels(view, scale);
            const Rect& b = view.bounds();
            area = 1 / (scale * scale);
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
        const double step = std::max(1.0, std::sqrt(box.size.width * box.size.height / kMaxOverlapSamples));
        area = step * step;
        for (double y = box.minY() + step / 2; y < box.maxY(); y += step)
            for (double x = box.minX() + step / 2; x < box.maxX(); x += step) shown({x, y});
    }

    // The nearest view above that paints a box under all of the text: what lies before it is hidden.
    static const View* backdropOf(const View& view, const Rect& glyphs) {
        for (const View* up = view.superview(); up; up = up->superview()) {
            bool paints = up->backgroundColor().a >= kMinBackdropAlpha;
            if (const auto* image = dynamic_cast<const ImageView*>(up)) paints = paints || (!image->imageName().empty() && !image->imageMissing());
            if (const auto* button = dynamic_cast<const Button*>(up)) paints = paints || !button->currentBackgroundImageName().empty();
            if (paints && within(glyphs, onScreen(*up, up->bounds()))) return up;
        }
        return nullptr;
    }

    // Whether the screen shows the view's box at the point: on the screen and inside every
    // clipping view above it.
    bool shownAt(const View& view, Point at) const {
        if (!screen_.bounds.contains(at)) return false;
        for (const View* up = view.superview(); up; up = up->superview())
            if (up->clipsToBounds() && !onScreen(*up, up->bounds()).contains(at)) return false;
        return true;
    }

    static bool inside(const View& view, Point at) { return view.bounds().contains(view.convertPointFrom(at, nullptr)); }

    // The view's own drawing, without its subviews, once per scale.
    const RgbaPixels& ownPixels(const View& view, double scale) {
        auto found = ownPixels_.find({&view, scale});
        if (found == ownPixels_.end()) {
            Renderer renderer(fonts_, images_);
            renderer.setSkip([&view](const View& v) { return &v != &view; });
            found = ownPixels_.emplace(std::pair{&view, scale}, renderer.render(view, scale)).first;
        }
        return found->second;
    }

    // Whether the view's own drawing (its own alpha taken in) is at least `opacity` opaque at the
    // screen point.
    bool paintsAt(const View& view, Point at, double opacity) {
        const RgbaPixels& pixels = ownPixels(view, 1);
        const Point local = view.convertPointFrom(at, nullptr);
        const Rect& b = view.bounds();
        const double fx = local.x - b.minX(), fy = local.y - b.minY();
        if (fx < 0 || fy < 0) return false;
        const int x = static_cast<int>(fx), y = static_cast<int>(fy);
        if (x >= pixels.width || y >= pixels.height) return false;
        return pixels.pixels[(static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)) * 4 + 3] >=
               opacity * 255;
    }

    // (c) A control the player can see and cannot tap, in part or in whole.
    void checkReach(const View& view) {
        const Rect frame = onScreen(view, view.bounds());
        const ScrollView* scroller = scrollerAbove(view);
        if (scroller) {
            // What scrolling can bring into the scroll view's bounds, in its content coordinates.
            const Point low = scroller->minOffset(), high = scroller->maxOffset();
            const Size size = scroller->bounds().size;
            const Rect reachable{low.x, low.y, high.x - low.x + size.width, high.y - low.y + size.height};
            const Rect inContent = view.convertRect(view.bounds(), scroller);
            if (!within(inContent, reachable))
                return report(ScreenRule::Unreachable, view,
                              "lies at " + rectText(inContent) + " in its scroll view, which shows only " + rectText(reachable));
        } else if (!within(frame, screen_.bounds) && !dockedHalfShown(view, frame)) {
            return report(ScreenRule::Unreachable, view,
                          intersect(frame, screen_.bounds) ? "lies partly off the screen" : "lies off the screen");
        }
        // Points across the control, each checked where the screen shows it now.
        const Rect& b = view.bounds();
        for (const double fy : {1.0 / 6, 0.5, 5.0 / 6})
            for (const double fx : {1.0 / 6, 0.5, 5.0 / 6}) {
                const Point local{b.minX() + b.size.width * fx, b.minY() + b.size.height * fy};
                const Point at = view.convertPoint(local, nullptr);
                if (!screen_.bounds.contains(at)) continue;
                if (scroller && !onScreen(*scroller, scroller->bounds()).contains(at)) continue;
                if (auto why = tapProblem(view, at)) return report(ScreenRule::Unreachable, view, *why);
            }
    }

    // A view docked at an edge of the screen as it means to be: its centre on that edge, so that
    // half of it shows, and wholly on the screen the other way.
    bool dockedHalfShown(const View& view, const Rect& frame) const {
        if (!view.dockedAtEdge()) return false;
        const Rect& screen = screen_.bounds;
        const double cx = frame.minX() + frame.size.width / 2, cy = frame.minY() + frame.size.height / 2;
        const auto on = [](double centre, double edge) { return std::abs(centre - edge) <= kEdgeSlack; };
        const bool across = frame.minY() >= screen.minY() - kEdgeSlack && frame.maxY() <= screen.maxY() + kEdgeSlack;
        const bool down = frame.minX() >= screen.minX() - kEdgeSlack && frame.maxX() <= screen.maxX() + kEdgeSlack;
        return (across && (on(cx, screen.minX()) || on(cx, screen.maxX()))) ||
               (down && (on(cy, screen.minY()) || on(cy, screen.maxY())));
    }

    std::optional<std::string> tapProblem(const View& view, Point at) const {
        View* hit = windows_.hitTest(at);
        const std::string where = "at (" + number(at.x) + ", " + number(at.y) + ")";
        if (hit == &view || (hit && hit->isDescendantOf(view))) return std::nullopt;
        if (!hit || view.isDescendantOf(*hit)) {
            for (const View* up = view.superview(); up; up = up->superview())
                if (!up->pointInside(up->convertPointFrom(at, nullptr)))
                    return "a tap " + where + " misses it: it lies outside " + describeView(*up);
            return "a tap " + where + " goes to " + (hit ? describeView(*hit) : std::string("what lies below the windows"));
        }
        // A cover over the whole screen (a modal dialog's, a front window's) blocks on purpose.
        for (const View* v = hit; v && !view.isDescendantOf(*v); v = v->superview())
            if (within(screen_.bounds, onScreen(*v, v->bounds()))) return std::nullopt;
        return "covered " + where + " by " + describeView(*hit);
    }

    const WindowStack& windows_;
    const Screen& screen_;
    ScreenPixels shown_;
    FontLibrary& fonts_;
    ImageLibrary& images_;
    std::optional<RgbaPixels> withoutPictures_;
    std::unordered_map<const View*, size_t> order_;
    // The shown views in drawing order, and their boxes on the screen.
    std::vector<const View*> drawn_;
    std::vector<Rect> drawnFrames_;
    // The navigation bars shown, in drawing order.
    std::vector<const View*> bars_;
    // Each view's own drawing at a scale, once asked for.
    std::map<std::pair<const View*, double>, RgbaPixels> ownPixels_;
    std::optional<Cover> tapCover_, dimCover_;
    std::vector<ScreenFinding> findings_;
};

}  // namespace
}  // namespace screen_check

std::string_view screenRuleName(ScreenRule rule) {
    switch (rule) {
        case ScreenRule::MissingPicture: return "missing-picture";
        case ScreenRule::NotVisible: return "not-visible";
        case ScreenRule::Unreachable: return "unreachable";
        case ScreenRule::TextCut: return "text-cut";
        case ScreenRule::Overlap: return "overlap";
        case ScreenRule::PlainPicture: return "plain-picture";
        case ScreenRule::StretchedPicture: return "stretched-picture";
        case ScreenRule::UnsafeArea: return "unsafe-area";
        case ScreenRule::RoundedEnd: return "rounded-end";
    }
    return "?";
}

std::string describeFinding(const ScreenFinding& finding) {
    return std::string(screenRuleName(finding.rule)) + ": " + finding.view + " at " + finding.frame + ": " + finding.detail;
}

std::vector<ScreenFinding> checkScreen(const WindowStack& windows, const RgbaPixels& shown, FontLibrary& fonts,
                                       ImageLibrary& images) {
    return screen_check::Checker(windows, shown, fonts, images).run();
}

std::vector<ScreenFinding> checkShownScreen(const WindowStack& windows, FontLibrary& fonts, ImageLibrary& images) {
    const Renderer renderer(fonts, images);
    return checkScreen(windows, renderer.renderScreen(windows), fonts, images);
}

std::vector<std::string> findingsAbout(const std::vector<ScreenFinding>& findings, std::initializer_list<std::string_view> names) {
    std::vector<std::string> about;
    for (const ScreenFinding& finding : findings)
        if (std::any_of(names.begin(), names.end(), [&](std::string_view name) { return finding.view.find(name) != std::string::npos; }))
            about.push_back(describeFinding(finding));
    return about;
}

}  // namespace platform::ui::testing
