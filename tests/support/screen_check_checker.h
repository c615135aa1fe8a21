// The screen check's inner parts, shared by its files: its measures, the screen's pixels, text as
// drawn, and the checker that walks the shown tree (screen_check_walk.cpp) and applies the rules for
// text (screen_check_text_rules.cpp), pictures (screen_check_picture_rules.cpp) and reach
// (screen_check_reach_rules.cpp); screen_check.cpp reports. Test support only; main thread only.
#pragma once

#include "tests/support/screen_check.h"
#include "tests/support/screen_geometry.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Named, so that these helpers do not meet another file's in a unity build.
namespace platform::ui::testing::screen_check {

// A title stands out when this share of the pixels of its box (what lies around the glyphs)
// differs from the title colour laid on them by this contrast ratio at least.
inline constexpr double kMinTitleContrast = 2.0;
inline constexpr double kMinTitleBackgroundShare = 0.2;
// A picture stands out when this share of its pixels (and this many) differ from the screen drawn
// without it, by this contrast ratio or this much in one channel (of 255).
inline constexpr double kMinPictureContrast = 1.25;
inline constexpr int kMinPictureChannel = 48;
inline constexpr double kMinPictureShare = 0.01;
inline constexpr size_t kMinPicturePixels = 4;
// Less than this share of a picture left showing by its scroll views is a sliver at the list's
// edge, maybe all clear margin: too little to judge.
inline constexpr double kMinSeenPictureShare = 0.25;
// Text runs under a view, or across the edge of a picture, when this share of its box (and this
// many square points of it) lies under that view's own pixels; across an edge needs the same share
// of it beside the picture too.
inline constexpr double kMinOverlapShare = 0.05;
inline constexpr double kMinOverlapPoints = 2;
// The most points of a text box sampled for overlaps.
inline constexpr double kMaxOverlapSamples = 4000;
// A view laid over text hides it where its pixels are this opaque as the screen shows them, its
// own and its superviews' alpha taken in: half see-through art over a word leaves it unreadable.
inline constexpr double kMinOverAlpha = 0.35;
// A picture under this share of a text is the plate it is laid on.
inline constexpr double kMinPlateShare = 0.95;
// A box at least this opaque is what the text above it is laid on.
inline constexpr double kMinBackdropAlpha = 0.9;
// A picture this many points wide and high at least, whose pixels farther than the edge band from
// its outline are one colour (within the bin) in this share, shows as a bare box; a badge dot or a
// bar is smaller, a border lies in the band.
inline constexpr double kMinPlainSide = 30;
inline constexpr int kPlainEdge = 6;
inline constexpr double kMinPlainShare = 0.98;
inline constexpr int kPlainBin = 32;
// Square points a list's or the screen's edge may take off a picture (rounding) before it is cut.
inline constexpr double kCutPlainSlack = 1;
// A box or a disc fills this share of the box round its opaque pixels at least; a drawn shape
// (a hand, a present) less.
inline constexpr double kMinPlainFill = 0.7;
// A picture is stretched when its box's width to height and its own lie more than this factor
// apart; one this few pixels across either way (a colour, a gradient strip) is made to stretch.
inline constexpr double kMaxStretch = 1.2;
inline constexpr int kMinStretchPixels = 8;
// A picture whose middle half is one colour along each line in the way it is stretched (a bar, a
// panel, a gradient), in this share of its lines, within this much in a channel, keeps its form.
inline constexpr double kMinEvenLines = 0.9;
inline constexpr int kMaxEvenSpread = 24;

// ---- colours

struct Rgb {
    double r = 0, g = 0, b = 0;
};

double luminance(const Rgb& c);
double contrast(const Rgb& x, const Rgb& y);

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

std::optional<ShownText> labelText(const Label& label, FontLibrary& fonts);
std::optional<ShownText> buttonTitle(const Button& button, FontLibrary& fonts);

// ---- the rules

class Checker {
public:
    Checker(const WindowStack& windows, const RgbaPixels& shown, FontLibrary& fonts, ImageLibrary& images)
        : windows_(windows), screen_(windows.screen()), shown_(shown, screen_), fonts_(fonts), images_(images) {}

    std::vector<ScreenFinding> run();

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
    bool coversPage(const View& view) const;

    // Numbers the shown views in drawing order and keeps the front-most covers.
    void numberViews(const View& view, bool backWindow);

    bool behind(const View& view, const std::optional<Cover>& cover) const;

    void report(ScreenRule rule, const View& view, std::string detail);

    void walk(const View& view);

    // The rules for what the player sees and taps of the view.
    void checkShown(const View& view);

    // Whether views drawn after this one hide it whole, as a form laid on a page hides the page:
    // their own drawing is opaque over every point the screen shows of it, and, when it takes
    // taps, they take the taps aimed at it. A view seen through a gap, or tapped through what
    // hides it, is not hidden.
    bool hiddenWhole(const View& view);

    // (a) Art named and not found.
    void missingPictures(const View& view);

    // Whether a scroll view above the view can bring a box the screen's edge cuts into view: only
    // along the axes one of them scrolls (a list that scrolls up and down never shows what runs
    // past its side).
    bool scrollsIntoView(const View& view, const Rect& box) const;

    // Whether the scroll views above the view hide all of the box: text a list hides past its end
    // is not shown for the screen's edge to cut.
    bool hiddenByItsLists(const View& view, const Rect& box) const;

    // (b) and (d) for a title.
    void checkText(const View& view, const ShownText& text);

    // A field draws one line, centred: a line taller than the field shows only its middle.
    void checkFieldLine(const TextField& field);

    void checkTitleContrast(const View& view, const ShownText& text, const Rect& seen);

    // (b) for a picture: drawn, it must change what the screen shows behind it.
    void checkPicture(const View& view, const Rect& box);

    // (f) A picture drawn as a bare box: art that stands for words or a drawing (a banner, an
    // ornament, a button without a title) whose pixels inside its edge are one flat colour, with
    // nothing laid on it that would be those words. Only what the screen shows of it counts: views
    // laid across its edge hide the rest. A picture its list's edge or the screen's edge cuts is not
    // judged: the band left showing may be the plain backdrop above or below its drawing.
    void checkPlain(const View& view);

    // (g) A title run into the rounded ends of its button's picture: the picture drawn alone in the
    // button's box tells the title's ink from the art.
    void checkRoundedEnds(const Button& button);

    // Whether a view drawn after this one, that draws or holds a picture or text, lies on it: its
    // box (a label's, its text's) lies on the picture as text lies on its plate.
    bool laidOn(const View& view);

    // The view's own drawing at a pixel a point, with what the screen does not show of it cleared:
    // off the screen, outside a clipping view above it, or under the own pixels of a view drawn
    // after it (one laid across its edge).
    RgbaPixels partShown(const View& view);

    // A picture drawn out of its shape: scaled to fill a box whose width to height is far from
    // its own.
    void checkStretch(const ImageView& view);

    // A picture with cap insets drawn longer than it is along a side: only the band between its
    // caps stretches, so what lies in that band (a stub's edge, a notch, a word) is pulled out of
    // its form unless the band is one colour along the stretch.
    void checkStretchedBand(const ImageView& view);

    // Whether the middle half of each row (`across`) or column of the drawing is one colour in
    // most of them: stretched that way, the picture keeps its form.
    static bool evenAlong(const RgbaPixels& drawn, bool across);

    // The same over the part of each line from `from` up to `to`.
    static bool evenAlong(const RgbaPixels& drawn, bool across, int from, int to);

    // Drawing of a full-screen window in the strips of the screen's unsafe area.
    void checkUnsafe(const View& view);

    // (e) Text its scroll view has slid partly under a navigation bar: the player reads a sliver of
    // it at the bar's edge. Cut by anything but a scroll view, it is the text-cut rule's finding;
    // not cut at all, the overlap rule's.
    void checkUnderBar(const View& view, const Rect& box);

    // The one colour of the opaque pixels farther than the edge band from the picture's outline
    // (its transparent pixels and its bounds), when they have one and the outline is a box's or
    // a disc's.
    static std::optional<Color> flatColour(const RgbaPixels& own);

    const RgbaPixels& screenWithoutPictures();

    // (e) Text under a view drawn after it, or half on a picture or box drawn before it above
    // what the text is laid on: the other view's own pixels over the text's ink (a label's drawn
    // glyphs; a title's box; a field's whole text area, where typing puts text).
    void checkOverlap(const View& view, const Rect& box);

    // Calls `each` with the screen points of the text's ink, each standing for `area` square
    // points: a label's drawn pixels in the box, else points across the box. Only what the screen
    // shows of the view counts.
    void forEachInkPoint(const View& view, const Rect& box, double& area, const std::function<void(Point)>& each);

    // The nearest view above that paints a box under all of the text: what lies before it is hidden.
    static const View* backdropOf(const View& view, const Rect& glyphs);

    // Whether the screen shows the view's box at the point: on the screen and inside every
    // clipping view above it.
    bool shownAt(const View& view, Point at) const;

    static bool inside(const View& view, Point at) { return view.bounds().contains(view.convertPointFrom(at, nullptr)); }

    // The view's own drawing, without its subviews, once per scale.
    const RgbaPixels& ownPixels(const View& view, double scale);

    // Whether the view's own drawing (its own alpha taken in) is at least `opacity` opaque at the
    // screen point.
    bool paintsAt(const View& view, Point at, double opacity);

    // (c) A control the player can see and cannot tap, in part or in whole.
    void checkReach(const View& view);

    // A view docked at an edge of the screen as it means to be: its centre on that edge, so that
    // half of it shows, and wholly on the screen the other way.
    bool dockedHalfShown(const View& view, const Rect& frame) const;

    std::optional<std::string> tapProblem(const View& view, Point at) const;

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

}  // namespace platform::ui::testing::screen_check
