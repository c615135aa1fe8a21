// The screen check's rules for pictures: missing, not standing out, drawn as a bare box or out of
// its shape, run into by a title at its rounded ends, drawn into the unsafe strips.
#include "tests/support/screen_check_checker.h"

#include "tests/support/rounded_ends.h"
#include "tests/support/unsafe_strips.h"

#include "platform/ui/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::ui::testing::screen_check {

// One view can give several findings: a button's own art and each inline picture in its title are
// reported apart. Views of other kinds fall through the casts and report nothing.
void Checker::missingPictures(const View& view) {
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
    // Reported per run, so the same missing picture used in two runs of the text gives two
    // findings.
    for (const auto& run : text->runs())
        if (run.attributes.attachment && !run.attributes.attachment->image)
            report(ScreenRule::MissingPicture, view, "no inline picture \"" + run.attributes.attachment->imageName + "\"");
}

// Judges the picture by its effect: the shown pixels are compared with the same screen rendered
// without pictures, so art in the colour of its background fails even though it was drawn.
void Checker::checkPicture(const View& view, const Rect& box) {
    if (behind(view, dimCover_)) return;
    const std::optional<Rect> seen = shownPart(view, box, screen_);
    if (!seen || seen->size.width < 1 || seen->size.height < 1) return;
    // The part that would show if scroll views cut nothing off. A picture of 100 x 40 points
    // scrolled down to 100 x 8 has 800 of 4000 square points left, under a quarter, and is not
    // judged.
    const std::optional<Rect> unscrolled = shownPart(view, box, screen_, false);
    if (unscrolled && seen->size.width * seen->size.height < kMinSeenPictureShare * unscrolled->size.width * unscrolled->size.height)
        return;
    const RgbaPixels& without = screenWithoutPictures();
    // Pixels are compared index by index, which means nothing between images of different sizes.
    if (!shown_.sameSize(without)) return;
    const ScreenPixels back(without, screen_);
    size_t differing = 0;
    const size_t all = shown_.forEach(*seen, [&](int x, int y) {
        const Rgb a = shown_.at(x, y), b = back.at(x, y);
        const double channel = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) * 255;
        // Either test is enough: the channel one catches a change of hue at equal brightness, the
        // contrast one a small step between dark colours.
        if (channel >= kMinPictureChannel || contrast(a, b) >= kMinPictureContrast) differing++;
    });
    if (all == 0) return;
    // The pixel floor matters for small pictures: of 200 pixels one percent is 2, yet 4 must
    // differ. From 400 pixels on the share decides, so 10,000 pixels need 100.
    if (differing < kMinPicturePixels || static_cast<double>(differing) < kMinPictureShare * static_cast<double>(all))
        report(ScreenRule::NotVisible, view,
               "its picture changes " + std::to_string(differing) + " of the " + std::to_string(all) + " pixels it covers");
}

// The tests on geometry come first, as partShown may have to render this view and those over it. A
// picture that something is laid on is a plate and may be plain.
void Checker::checkPlain(const View& view) {
    const Rect& b = view.bounds();
    if (std::min(b.size.width, b.size.height) < kMinPlainSide || behind(view, dimCover_) || laidOn(view)) return;
    const std::optional<Rect> seen = shownPart(view, b, screen_);
    const Rect whole = onScreen(view, b);
    // Cuts by the screen or a list end the check here: a picture of 5000 square points must show
    // at least 4999. Views drawn over it are left to partShown, which clears the pixels they hide.
    if (!seen || seen->size.width * seen->size.height < whole.size.width * whole.size.height - kCutPlainSlack) return;
    if (const auto colour = flatColour(partShown(view)))
        report(ScreenRule::PlainPicture, view,
               "its picture is one colour, " + colour->text() + ", inside its edge, with nothing laid on it");
}

// Builds a second button with the same box, colour, corners and art but no title, then hands both
// drawings to titleInRoundedEnds, which takes the pixels that differ as ink.
void Checker::checkRoundedEnds(const Button& button) {
    const auto [art, caps] = button.currentBackgroundImage();
    if (!art || behind(button, dimCover_) || !shownPart(button, button.bounds(), screen_)) return;
    // The scale is a divisor in titleInRoundedEnds, so it must be above zero. Both drawings use
    // this one value, since images of different sizes give no finding.
    const double scale = screen_.scale > 0 ? screen_.scale : 1;
    const auto bare = makeView<Button>(button.bounds());
    bare->setBackgroundColor(button.backgroundColor());
    bare->setCornerRadius(button.cornerRadius());
    // The art the button shows in its current state is set for the normal state of the bare one,
    // with the same caps, so that the two backgrounds match pixel for pixel.
    bare->setBackgroundImage(art, kControlNormal, caps);
    const RgbaPixels alone = Renderer(fonts_, images_).render(*bare, scale);
    if (auto detail = titleInRoundedEnds(ownPixels(button, scale), alone, scale))
        report(ScreenRule::RoundedEnd, button, *detail);
}

// Needs the numbering done by numberViews: the search starts just after this view in drawing
// order, and at() throws for a view that was not numbered.
bool Checker::laidOn(const View& view) {
    const Rect frame = onScreen(view, view.bounds());
    for (size_t i = order_.at(&view) + 1; i < drawn_.size(); i++) {
        const View* other = drawn_[i];
        // A modal cover lies over the page as a whole and is not the picture's own wording.
        if ((tapCover_ && tapCover_->view == other) || (dimCover_ && dimCover_->view == other)) continue;
        const auto* label = dynamic_cast<const Label*>(other);
        const bool draws = (label && !label->text().empty()) || dynamic_cast<const ImageView*>(other) ||
                           dynamic_cast<const Control*>(other) || dynamic_cast<const TextField*>(other) ||
                           other->backgroundColor().a > 0;
        if (!draws) continue;
        std::optional<ShownText> text = label ? labelText(*label, fonts_) : std::nullopt;
        // For a label the box of its glyphs counts, not its bounds: a short word in a wide label
        // may lie on the picture while the label reaches far beyond it.
        const Rect box = onScreen(*other, text ? text->box : other->bounds());
        const auto on = intersect(box, frame);
        // The share is taken of the other view's box, not of the picture, so a small word on a
        // large banner counts. A text box of 100 x 20 needs 1900 of its 2000 square points on the
        // picture.
        if (on && on->size.width * on->size.height >= kMinPlateShare * box.size.width * box.size.height) return true;
    }
    return false;
}

RgbaPixels Checker::partShown(const View& view) {
    // A copy, because the pixels cleared below must stay intact in the cache that ownPixels hands
    // to other rules.
    RgbaPixels part = ownPixels(view, 1);
    const Rect& b = view.bounds();
    // Only the alpha byte is zeroed; flatColour tells picture from gap by alpha alone.
    const auto clear = [&](int x, int y) { part.pixels[(static_cast<size_t>(y) * static_cast<size_t>(part.width) + static_cast<size_t>(x)) * 4 + 3] = 0; };
    // At one pixel a point, adding half gives the pixel's centre, which is then converted to
    // screen points.
    const auto screenAt = [&](int x, int y) { return view.convertPoint({b.minX() + x + 0.5, b.minY() + y + 0.5}, nullptr); };
    for (int y = 0; y < part.height; y++)
        for (int x = 0; x < part.width; x++)
            if (!shownAt(view, screenAt(x, y))) clear(x, y);
    const Rect frame = onScreen(view, b);
    for (size_t i = order_.at(&view) + 1; i < drawn_.size(); i++) {
        const View* other = drawn_[i];
        // Skipped because a painted cover would clear the whole picture and leave nothing to
        // judge.
        if ((tapCover_ && tapCover_->view == other) || (dimCover_ && dimCover_->view == other)) continue;
        const auto over = intersect(onScreen(*other, other->bounds()), frame);
        if (!over) continue;
        // The picture's pixels whose centres may lie under the other view.
        const Rect mine = fromScreen(view, *over);
        // Rounded outwards and held inside the picture: a span from 10.4 to 20.2 gives columns 10
        // to 20. The extra pixels do no harm, as paintsAt decides for each centre.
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

// Compares the shape of the box with the picture's own. The size tests come first because the
// ratios below divide by these sides.
void Checker::checkStretch(const ImageView& view) {
    const auto& image = view.image();
    const Rect& b = view.bounds();
    if (!image || image->pixelWidth() < kMinStretchPixels || image->pixelHeight() < kMinStretchPixels ||
        b.size.width < 1 || b.size.height < 1 || behind(view, dimCover_) || !shownPart(view, b, screen_))
        return;
    // With caps only the middle band stretches, so the shape of the whole box says nothing about
    // distortion.
    if (view.capInsets() != Insets{}) return checkStretchedBand(view);
    if (view.contentMode() != ContentMode::ScaleToFill) return;
    const Size own = image->size();
    // A picture of 100 x 50 in a box of 300 x 50 gives 6 / 2 = 3, stretched wide; above 1 the rows
    // are examined for evenness, below 1 the columns. Taking the larger of the value and its
    // inverse treats 3 and a third alike.
    const double stretch = (b.size.width / b.size.height) / (own.width / own.height);
    if (std::max(stretch, 1 / stretch) <= kMaxStretch || evenAlong(ownPixels(view, 1), stretch > 1)) return;
    report(ScreenRule::StretchedPicture, view,
           "its picture of " + number(own.width) + " x " + number(own.height) + " pt is drawn into " + number(b.size.width) +
               " x " + number(b.size.height) + ", " + number(std::max(stretch, 1 / stretch)) + " times as " +
               (stretch > 1 ? "wide" : "tall") + " for its height as it is");
}

// Width and height are judged separately, so one picture can give two findings.
void Checker::checkStretchedBand(const ImageView& view) {
    const Image& image = *view.image();
    const Size own = image.size();
    const Insets& caps = view.capInsets();
    const Rect& b = view.bounds();
    const auto sane = [](double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; };
    for (const bool across : {true, false}) {
        const double side = across ? own.width : own.height, drawn = across ? b.size.width : b.size.height;
        // The leading cap is limited to the side and the trailing one to what is left, so
        // oversized caps shrink the band to zero instead of below it.
        const double lead = std::min(sane(across ? caps.left : caps.top), side);
        const double band = side - lead - std::min(sane(across ? caps.right : caps.bottom), side - lead);
        // A side of 40 with caps of 10 has a band of 20. Drawn 100 long, the band fills 80, four
        // times its length, and is examined; drawn 44 long it fills 24, just within the limit. The
        // first test also keeps a band of zero from being divided by below.
        if (band < 1 || drawn - (side - band) <= band * kMaxStretch) continue;
        // Drawn at its own size without caps, one pixel a point, so that positions in the picture
        // serve directly as pixel columns or rows.
        auto plain = makeView<ImageView>(Rect{{0, 0}, own});
        plain->setImage(view.image(), view.imageName());
        const RgbaPixels pixels = Renderer(fonts_, images_).render(*plain, 1);
        // Rounded inwards to leave out pixels shared with a cap: a band from 10.5 to 30.5 examines
        // pixels 11 to 29.
        const int from = static_cast<int>(std::ceil(lead)), to = static_cast<int>(std::floor(lead + band));
        if (evenAlong(pixels, across, from, to)) continue;
        report(ScreenRule::StretchedPicture, view,
               "its cap insets stretch " + std::string(across ? "x " : "y ") + number(lead) + " to " + number(lead + band) +
                   " of its picture of " + number(own.width) + " x " + number(own.height) + " pt " +
                   number((drawn - (side - band)) / band) + " times " + (across ? "across" : "down") +
                   ", and that band is not one colour along the stretch");
    }
}

// Leaves a quarter out at each end, where borders and rounded corners lie: of 40 pixels, 10 to 29
// are examined. A side under 4 pixels counts as even.
bool Checker::evenAlong(const RgbaPixels& drawn, bool across) {
    const int length = across ? drawn.width : drawn.height;
    return length < 4 || evenAlong(drawn, across, length / 4, length - length / 4);
}

bool Checker::evenAlong(const RgbaPixels& drawn, bool across, int from, int to) {
    const int lines = across ? drawn.height : drawn.width, length = across ? drawn.width : drawn.height;
    // The start is clamped first because it is the lower bound for the end; an inverted range
    // becomes empty and counts as even.
    from = std::clamp(from, 0, length), to = std::clamp(to, from, length);
    if (lines == 0 || to - from < 2) return true;
    int even = 0;
    for (int line = 0; line < lines; line++) {
        // The extremes start reversed, so the first pixel of the line sets both.
        std::array<int, 4> low{255, 255, 255, 255}, high{0, 0, 0, 0};
        for (int at = from; at < to; at++) {
            const int x = across ? at : line, y = across ? line : at;
            const uint8_t* p = &drawn.pixels[(static_cast<size_t>(y) * static_cast<size_t>(drawn.width) + static_cast<size_t>(x)) * 4];
            // Alpha is compared like a colour, so a transparent notch in a bar of one colour makes
            // the line uneven.
            for (size_t c = 0; c < 4; c++) low[c] = std::min<int>(low[c], p[c]), high[c] = std::max<int>(high[c], p[c]);
        }
        bool flat = true;
        for (size_t c = 0; c < 4; c++) flat = flat && high[c] - low[c] <= kMaxEvenSpread;
        even += flat;
    }
    return even >= kMinEvenLines * lines;
}

// The box is tested against the strips before ownPixels is called, so a view clear of them needs
// no rendering here. The drawing then decides, since a box may reach into a strip where nothing is
// painted.
void Checker::checkUnsafe(const View& view) {
    if (behind(view, dimCover_)) return;
    const auto strips = unsafeStripsOf(windows_, view);
    if (!strips) return;
    const auto shown = shownPart(view, view.bounds(), screen_);
    if (!shown || !inStrips(*shown, *strips, takesTaps(view))) return;
    if (auto reach = unsafeReach(view, ownPixels(view, 1), screen_, *strips)) report(ScreenRule::UnsafeArea, view, *reach);
}

// Works in three steps: reject outlines that are neither box nor disc, find the pixels deeper than
// the edge band, then see whether nearly all of them share one colour bin.
std::optional<Color> Checker::flatColour(const RgbaPixels& own) {
    const int w = own.width, h = own.height;
    const auto opaque = [&](int x, int y) {
        return own.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] >= kMinOwnAlpha;
    };
    size_t filled = 0;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (opaque(x, y)) filled++, x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // A disc fills about 0.79 of the box round it and passes; a ragged shape below 0.7 does not.
    // With no opaque pixel the bounds are still inverted, hence the test for zero first.
    if (filled == 0 || static_cast<double>(filled) < kMinPlainFill * (x1 - x0 + 1) * (y1 - y0 + 1)) return std::nullopt;
    // How far each pixel lies from the nearest pixel that is not opaque along its row; a pixel
    // is inside when its row and the band of rows above and below it all reach past the band.
    std::vector<int> run(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // The pass from the left stores the opaque run ending at each pixel, the pass from the right
    // lowers it to the smaller of the two. In an opaque row of 20, x = 5 gets 6 and stays in the
    // band, x = 6 gets 7 and lies past it.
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
        // Counts deep rows from the bottom up; the buffer is rewritten in full for each column.
        for (int y = h - 1, d = 0; y >= 0; y--) down[static_cast<size_t>(y)] = d = deep(y) ? d + 1 : 0;
        for (int y = 0, up = 0; y < h; y++) {
            up = deep(y) ? up + 1 : 0;
            // A filled square of 30 keeps an interior of 18 x 18, while one under 13 pixels across
            // has none.
            if (std::min(up, down[static_cast<size_t>(y)]) <= kPlainEdge) continue;
            const uint8_t* p = &own.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            // Bins are 32 levels wide in each channel, so slight noise mostly stays in one bin
            // while a long gradient spreads over several.
            auto& bin = bins[{p[0] / kPlainBin, p[1] / kPlainBin, p[2] / kPlainBin}];
            bin = {bin[0] + 1, bin[1] + p[0], bin[2] + p[1], bin[3] + p[2]};
            interior++;
        }
    }
    // Past this point there is at least one bin, which the dereference of the largest one relies
    // on.
    if (interior == 0) return std::nullopt;
    const auto& top = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) { return a.second[0] < b.second[0]; })->second;
    // Of 324 interior pixels at least 318 must share the bin; a word or drawing inside takes more
    // than the rest.
    if (static_cast<double>(top[0]) < kMinPlainShare * static_cast<double>(interior)) return std::nullopt;
    // Averages the channel over the winning bin's pixels only, so the result stays within a byte
    // and strays do not tint the reported colour.
    const auto mean = [&](size_t sum) { return static_cast<uint8_t>(sum / top[0]); };
    return Color::rgb(mean(top[1]), mean(top[2]), mean(top[3]));
}

}  // namespace platform::ui::testing::screen_check
