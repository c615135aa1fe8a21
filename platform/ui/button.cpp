// Target-action of controls and the look of custom buttons per state.
#include "platform/ui/button.h"

#include "platform/ui/draw_context.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/stretchable_image.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

namespace platform::ui {

// Combines a control's flags into one state mask, turns touches into actions, and picks a button's
// look from tables keyed by that mask. Touches change the highlight flag, which changes the mask,
// so the next draw looks up different titles, colours and art. Drawing measures the shown title,
// has the layout place the image and title as one pair within the content insets, and paints from
// back to front. Fitting a button to its content uses natural image sizes instead, so it doesn't
// depend on the current bounds.
unsigned Control::state() const {
    unsigned s = kControlNormal;
    if (highlighted_) s |= kControlHighlighted;
    if (!enabled_) s |= kControlDisabled;
    if (selected_) s |= kControlSelected;
    return s;
}

// An empty action is dropped here, so sendActions can call every stored one unchecked. Adding the
// same action twice makes it run twice, in the order added.
void Control::addTarget(ControlEvent event, Action action) {
    if (action) actions_.emplace_back(event, std::move(action));
}

void Control::sendActions(ControlEvent event) {
    // An action may add or remove targets, or drop the last reference to this control.
    const auto keep = weak_from_this().lock();
    // Walking a copy keeps the iteration valid while an action edits the list. A target added
    // during the event first runs on the next one, and one removed during it still runs this time.
    const auto actions = actions_;
    for (const auto& [on, action] : actions)
        if (on == event) action(*this);
}

// The highlight is updated before actions are sent, so an action reading state() sees the new
// value. Sending is the last step of its case because the action may release the control, after
// which no member may be touched.
void Control::touch(TouchPhase phase, Point p) {
    if (!enabled_) return;
    const bool inside = pointInside(p);
    switch (phase) {
        case TouchPhase::Began:
            highlighted_ = true, changed();
            sendActions(ControlEvent::TouchDown);
            break;
        // Dragging out drops the highlight and dragging back restores it. changed() is called only
        // when the finger crosses the edge, not on every move.
        case TouchPhase::Moved:
            if (highlighted_ != inside) highlighted_ = inside, changed();
            break;
        case TouchPhase::Ended:
            highlighted_ = false, changed();
            sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
            break;
        // A cancelled touch clears the highlight but sends no action, unlike a release outside.
        case TouchPhase::Cancelled:
            highlighted_ = false, changed();
            break;
    }
}

void Control::describe(nlohmann::json& out) const {
    out["enabled"] = enabled_;
    out["selected"] = selected_;
}

// Looks for the exact combination of flags, then for the normal entry, then gives null. A button
// both highlighted and selected doesn't use an entry set for highlighted alone: it falls back to
// normal. A look for combined flags must be set under their combined mask.
template <typename T>
const T* Button::forState(const std::map<unsigned, T>& table) const {
    if (auto it = table.find(state()); it != table.end()) return &it->second;
    if (auto it = table.find(kControlNormal); it != table.end()) return &it->second;
    return nullptr;
}

void Button::setTitle(std::string title, unsigned state) { titles_[state] = std::move(title), changed(); }
void Button::setAttributedTitle(AttributedString title, unsigned state) {
    attributedTitles_[state] = std::move(title), changed();
}
void Button::setTitleColor(const Color& color, unsigned state) { titleColors_[state] = color, changed(); }
void Button::setImage(ImageLibrary& images, std::string name, unsigned state) {
    // The lookup must come before the name is moved into the table. The name is stored even when
    // no image is found, which is how imageMissing() can tell.
    auto image = images.image(name);
    images_[state] = {std::move(name), std::move(image), {}};
    changed();
}
void Button::setBackgroundImage(ImageLibrary& images, std::string name, unsigned state, const Insets& capInsets) {
    auto image = images.image(name);
    backgrounds_[state] = {std::move(name), std::move(image), capInsets};
    changed();
}

// The name stays empty for an image handed over directly, so imageMissing() doesn't report it even
// when the pointer is null.
void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state, const Insets& capInsets) {
    backgrounds_[state] = {{}, std::move(image), capInsets};
    changed();
}
void Button::setBackgroundColor(const Color& color, unsigned state) { backgroundColors_[state] = color, changed(); }

std::string Button::currentTitle() const {
    const std::string* t = forState(titles_);
    return t ? *t : std::string();
}
const AttributedString* Button::currentAttributedTitle() const { return forState(attributedTitles_); }
Color Button::currentTitleColor() const {
    const Color* c = forState(titleColors_);
    return c ? *c : titleStyle_.color;
}
std::string Button::currentImageName() const {
    const Art* a = forState(images_);
    return a ? a->name : std::string();
}
std::string Button::currentBackgroundImageName() const {
    const Art* a = forState(backgrounds_);
    return a ? a->name : std::string();
}

std::pair<std::shared_ptr<const Image>, Insets> Button::currentBackgroundImage() const {
    const Art* a = forState(backgrounds_);
    return a ? std::pair{a->image, a->capInsets} : std::pair<std::shared_ptr<const Image>, Insets>{};
}

bool Button::imageMissing() const {
    const auto missing = [](const Art* a) { return a && !a->name.empty() && !a->image; };
    return missing(forState(images_)) || missing(forState(backgrounds_));
}

Size Button::imageSize() const {
    // No entry, or one with neither name nor pixels, takes no room. A named image without pixels
    // still claims a square as high as the bounds, so its place in the layout remains.
    const Art* art = forState(images_);
    if (!art || (art->name.empty() && !art->image)) return {};
    const Rect& b = bounds();
    const Size natural = art->image ? art->image->size() : Size{b.size.height, b.size.height};
    // Shrunk (kept in shape) to the content box if it must.
    const double w = std::max(0.0, b.size.width - contentInsets_.left - contentInsets_.right);
    const double h = std::max(0.0, b.size.height - contentInsets_.top - contentInsets_.bottom);
    // Capping at the natural size first means small art isn't enlarged. A 40 by 20 image in a 30
    // by 30 content box is capped to 30 by 20, then fitted in shape to 30 by 15.
    return fittedRect({0, 0, std::min(natural.width, w), std::min(natural.height, h)}, natural, ContentMode::AspectFit).size;
}

namespace {

// Places a length inside a span by an alignment given as its two ends and fill.
double alignedStart(double start, double span, double length, bool toStart, bool toEnd) {
    // With start 10, span 100 and length 40 the results are 10 at the start, 70 at the end and 40
    // centred. toStart wins if both flags are set. A centred length longer than the span sticks
    // out equally at both ends.
    if (toStart) return start;
    if (toEnd) return start + span - length;
    return start + (span - length) / 2;
}

}  // namespace

// The image takes its width first and the title gets what is left. In a box 100 wide from 0, an
// image of 20 and a title of 50 form a centred pair of 70: the image starts at 15, the title at
// 35. A title of 90 is cut to 80 and the pair starts at 0.
Button::ContentRects Button::contentRects(Size titleSize) const {
    const Rect& b = bounds();
    const Insets& c = contentInsets_;
    const Rect box{b.minX() + c.left, b.minY() + c.top, std::max(0.0, b.size.width - c.left - c.right),
                   std::max(0.0, b.size.height - c.top - c.bottom)};
    const Size image = imageSize();
    const bool fillX = horizontal_ == ContentHorizontalAlignment::Fill, fillY = vertical_ == ContentVerticalAlignment::Fill;
    // Fill counts as left, so the pair starts at the box edge and the widened title reaches the
    // other side.
    const bool left = horizontal_ == ContentHorizontalAlignment::Left || fillX, right = horizontal_ == ContentHorizontalAlignment::Right;
    const bool top = vertical_ == ContentVerticalAlignment::Top, bottom = vertical_ == ContentVerticalAlignment::Bottom;
    double titleWidth = std::min(titleSize.width, std::max(0.0, box.size.width - image.width));
    // Fill gives the title the width the image leaves.
    if (fillX && titleSize.width > 0) titleWidth = std::max(0.0, box.size.width - image.width);
    const double pairX = alignedStart(box.minX(), box.size.width, image.width + titleWidth, left, right);
    const auto place = [&](double x, Size size, const Insets& insets) {
        const double h = fillY ? box.size.height : std::min(size.height, box.size.height);
        const Rect slot{x, alignedStart(box.minY(), box.size.height, h, top || fillY, bottom), size.width, h};
        if (insets == Insets{}) return slot;
        // The slot grown or shrunk by the insets; the element keeps its size inside it.
        const Rect moved{slot.minX() + insets.left, slot.minY() + insets.top, slot.size.width - insets.left - insets.right,
                         slot.size.height - insets.top - insets.bottom};
        // The shift depends on the alignment. A left inset of 10 alone moves a left-aligned
        // element by 10, a centred one by 5 and a right-aligned one not at all, as only the right
        // inset moves that one.
        return Rect{alignedStart(moved.minX(), moved.size.width, slot.size.width, left, right),
                    alignedStart(moved.minY(), moved.size.height, slot.size.height, top || fillY, bottom), slot.size.width,
                    slot.size.height};
    };
    // The title's start uses the image's width before insets, so image insets move the image
    // without pushing the title.
    return {place(pairX, image, imageInsets_), place(pairX + image.width, {titleWidth, titleSize.height}, titleInsets_)};
}

// An attributed title wins whenever the lookup finds one, including by fallback. One set for
// normal therefore hides a plain title set for highlighted, and even an empty one hides the plain
// title.
AttributedString Button::shownTitle() const {
    const AttributedString* attributed = currentAttributedTitle();
    return attributed ? *attributed : AttributedString(currentTitle());
}

TextStyle Button::shownStyle() const {
    TextStyle style = titleStyle_;
    style.color = currentTitleColor();
    return style;
}

// Title and image insets don't count here, and an image without pixels adds nothing. The
// background's size is a minimum that the content insets don't enlarge: image 20, text 50 and side
// insets of 5 each need 80, but a background 100 wide makes it 100.
Size Button::sizeThatFits(FontLibrary& fonts) const {
    const AttributedString title = shownTitle();
    const Size text = title.empty() ? Size{} : measureText(fonts, title, shownStyle(), {});
    const Art* art = forState(images_);
    const Size image = art && art->image ? art->image->size() : Size{};
    const Insets& c = contentInsets_;
    Size fits{image.width + text.width + c.left + c.right, std::max(image.height, text.height) + c.top + c.bottom};
    if (const Art* background = forState(backgrounds_); background && background->image) {
        const Size back = background->image->size();
        fits = {std::max(fits.width, back.width), std::max(fits.height, back.height)};
    }
    return fits;
}

void Button::sizeToFit(FontLibrary& fonts) { setFrame({frame().origin, sizeThatFits(fonts)}); }

void Button::drawContent(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    const Rect& b = bounds();
    if (const Color* fill = forState(backgroundColors_); fill && !fill->isClear()) {
        cairo_set_source_rgba(cr, fill->r, fill->g, fill->b, fill->a);
        cairo_rectangle(cr, b.minX(), b.minY(), b.size.width, b.size.height);
        cairo_fill(cr);
    }
    // A named background whose pixels are absent is still passed on, with a null image. Only an
    // entry with neither name nor pixels is skipped.
    if (const Art* background = forState(backgrounds_); background && (!background->name.empty() || background->image))
        drawStretchedImage(cr, background->image.get(), background->capInsets, b);
    const TextStyle style = shownStyle();
    const AttributedString title = shownTitle();
    const Size measured = title.empty() ? Size{} : measureText(context.fonts(), title, style, {}, context.textLayouts());
    // Layout needs the measured title first, since its width decides where a centred or
    // right-aligned image goes.
    const ContentRects rects = contentRects(measured);
    if (const Art* art = forState(images_); art && rects.image.size.width > 0)
        drawImage(cr, art->image.get(), rects.image.minX(), rects.image.minY(), rects.image.size.width, rects.image.size.height);
    if (!title.empty())
        drawText(cr, context.fonts(), title, style, rects.title,
                 TextBox{rects.title.size.width, rects.title.size.height, 1, true}, VerticalPlacement::Centre, context.textLayouts());
}

void Button::describe(nlohmann::json& out) const {
    Control::describe(out);
    out["title"] = currentTitle();
    if (const AttributedString* attributed = currentAttributedTitle()) attributed->describe(out["attributedTitle"]);
    describeStyle(out, shownStyle());
    if (const std::string image = currentImageName(); !image.empty()) out["image"] = image;
    if (const std::string background = currentBackgroundImageName(); !background.empty()) out["backgroundImage"] = background;
    else if (const Art* art = forState(backgrounds_); art && art->image)
        out["backgroundImage"] = "(" + art->image->sizeText() + " in memory)";
    if (const Color* fill = forState(backgroundColors_)) out["backgroundFill"] = fill->text();
    const auto insets = [&out](const char* key, const Insets& i) {
        if (i != Insets{}) out[key] = {i.top, i.left, i.bottom, i.right};
    };
    insets("contentEdgeInsets", contentInsets_);
    insets("titleEdgeInsets", titleInsets_);
    insets("imageEdgeInsets", imageInsets_);
    // Both arrays are indexed by the enum's numeric value, so their order must follow the enums'.
    static constexpr const char* horizontalNames[] = {"center", "left", "right", "fill"};
    static constexpr const char* verticalNames[] = {"center", "top", "bottom", "fill"};
    if (horizontal_ != ContentHorizontalAlignment::Center) out["contentHorizontalAlignment"] = horizontalNames[static_cast<int>(horizontal_)];
    if (vertical_ != ContentVerticalAlignment::Center) out["contentVerticalAlignment"] = verticalNames[static_cast<int>(vertical_)];
    if (const Art* background = forState(backgrounds_); background && background->capInsets != Insets{}) {
        const Insets& c = background->capInsets;
        out["backgroundCapInsets"] = {c.top, c.left, c.bottom, c.right};
    }
}

std::shared_ptr<Button> barButton(ImageLibrary& images, std::string_view image, std::string_view highImage, Size size,
                                  Control::Action action) {
    auto button = std::make_shared<Button>();
    button->setBackgroundImage(images, std::string(image));
    button->setBackgroundImage(images, std::string(highImage), kControlHighlighted);
    // A width of 0 asks for the normal image's own size and replaces the given height too. If that
    // image isn't found, the button ends up with an empty frame.
    if (size.width == 0) {
        const auto normal = images.image(image);
        size = normal ? normal->size() : Size{};
    }
    button->setFrame({{0, 0}, size});
    button->addTarget(ControlEvent::TouchUpInside, std::move(action));
    return button;
}

}  // namespace platform::ui
