// Target-action of controls and the look of custom buttons per state.
#include "platform/ui/button.h"

#include "platform/ui/draw_context.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/stretchable_image.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

namespace platform::ui {

unsigned Control::state() const {
    unsigned s = kControlNormal;
    if (highlighted_) s |= kControlHighlighted;
    if (!enabled_) s |= kControlDisabled;
    if (selected_) s |= kControlSelected;
    return s;
}

void Control::addTarget(ControlEvent event, Action action) {
    if (action) actions_.emplace_back(event, std::move(action));
}

void Control::sendActions(ControlEvent event) {
    // An action may add or remove targets, or drop the last reference to this control.
    const auto keep = weak_from_this().lock();
    const auto actions = actions_;
    for (const auto& [on, action] : actions)
        if (on == event) action(*this);
}

void Control::touch(TouchPhase phase, Point p) {
    if (!enabled_) return;
    const bool inside = pointInside(p);
    switch (phase) {
        case TouchPhase::Began:
            highlighted_ = true, changed();
            sendActions(ControlEvent::TouchDown);
            break;
        case TouchPhase::Moved:
            if (highlighted_ != inside) highlighted_ = inside, changed();
            break;
        case TouchPhase::Ended:
            highlighted_ = false, changed();
            sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
            break;
        case TouchPhase::Cancelled:
            highlighted_ = false, changed();
            break;
    }
}

void Control::describe(nlohmann::json& out) const {
    out["enabled"] = enabled_;
    out["selected"] = selected_;
}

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
    auto image = images.image(name);
    images_[state] = {std::move(name), std::move(image), {}};
    changed();
}
void Button::setBackgroundImage(ImageLibrary& images, std::string name, unsigned state, const Insets& capInsets) {
    auto image = images.image(name);
    backgrounds_[state] = {std::move(name), std::move(image), capInsets};
    changed();
}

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

void Button::drawContent(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    const Rect& b = bounds();
    if (const Art* background = forState(backgrounds_); background && !background->name.empty())
        drawStretchedImage(cr, background->image.get(), background->capInsets, b);
    // Image left of the title, the pair centred; the image shrinks to the height if it must.
    Size imageSize;
    const Art* art = forState(images_);
    if (art && !art->name.empty()) {
        imageSize = art->image ? Size{double(art->image->width()), double(art->image->height())}
                               : Size{b.size.height, b.size.height};
        imageSize = fittedRect({0, 0, std::min(imageSize.width, b.size.width), std::min(imageSize.height, b.size.height)},
                               imageSize, ContentMode::AspectFit)
                        .size;
    }
    TextStyle style = titleStyle_;
    style.color = currentTitleColor();
    const AttributedString* attributed = currentAttributedTitle();
    const AttributedString title = attributed ? *attributed : AttributedString(currentTitle());
    const Size titleSize = measureText(context.fonts(), title, style, {});
    const double titleWidth = std::min(titleSize.width, std::max(0.0, b.size.width - imageSize.width));
    double x = b.minX() + (b.size.width - imageSize.width - titleWidth) / 2;
    if (art && !art->name.empty()) {
        drawImage(cr, art->image.get(), x, b.minY() + (b.size.height - imageSize.height) / 2, imageSize.width,
                  imageSize.height);
        x += imageSize.width;
    }
    if (!title.empty())
        drawText(cr, context.fonts(), title, style, {x, b.minY(), titleWidth, b.size.height},
                 TextBox{titleWidth, b.size.height, 1, true}, VerticalPlacement::Centre);
}

void Button::describe(nlohmann::json& out) const {
    Control::describe(out);
    out["title"] = currentTitle();
    if (const AttributedString* attributed = currentAttributedTitle()) attributed->describe(out["attributedTitle"]);
    TextStyle style = titleStyle_;
    style.color = currentTitleColor();
    describeStyle(out, style);
    if (const std::string image = currentImageName(); !image.empty()) out["image"] = image;
    if (const std::string background = currentBackgroundImageName(); !background.empty()) out["backgroundImage"] = background;
    if (const Art* background = forState(backgrounds_); background && background->capInsets != Insets{}) {
        const Insets& c = background->capInsets;
        out["backgroundCapInsets"] = {c.top, c.left, c.bottom, c.right};
    }
}

}  // namespace platform::ui
