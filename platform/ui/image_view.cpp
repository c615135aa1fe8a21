// Image views drawn from bundle art or as the missing-art placeholder.
#include "platform/ui/image_view.h"

#include "platform/ui/draw_context.h"
#include "platform/ui/stretchable_image.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform::ui {

// Holds a picture with its name, mode, insets and tint, and draws it inside the view's bounds.
// Both setImage overloads replace picture, name and insets together, then call changed(). Drawing
// takes the nine-slice path when there are insets and otherwise asks fittedRect for the place,
// with the whole bounds going to the placeholder.
Rect fittedRect(const Rect& box, Size size, ContentMode mode) {
    if (mode == ContentMode::ScaleToFill || size.width <= 0 || size.height <= 0) return box;
    const double sx = box.size.width / size.width, sy = box.size.height / size.height;
    // A 50 by 20 picture in a 100 by 100 box has the ratios 2 and 5. AspectFit takes 2, giving 100
    // by 40 at y 30; AspectFill takes 5, giving 250 by 100 at x -75, past the box on both sides.
    const double s = mode == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
    const Size fitted{size.width * s, size.height * s};
    return {box.minX() + (box.size.width - fitted.width) / 2, box.minY() + (box.size.height - fitted.height) / 2,
            fitted.width, fitted.height};
}

void ImageView::setImage(ImageLibrary& images, std::string name, const Insets& capInsets) {
    // The lookup needs the name before it is moved away. An empty name skips it, or it would be
    // recorded as missing.
    image_ = name.empty() ? nullptr : images.image(name);
    name_ = std::move(name);
    capInsets_ = capInsets;
    changed();
}

void ImageView::setImage(std::shared_ptr<const Image> image, std::string name) {
    image_ = std::move(image);
    name_ = std::move(name);
    // Insets left from an earlier picture would make this one stretch in slices.
    capInsets_ = {};
    changed();
}

void ImageView::sizeToFit() { setFrame({frame().origin, sizeThatFits()}); }

void ImageView::drawContent(DrawContext& context) const {
    if (name_.empty()) return;
    cairo_t* cr = context.cairo();
    // A missing picture shows its placeholder as it is, template or not.
    const bool tinted = template_ && image_;
    if (tinted) cairo_push_group(cr);
    if (image_ && capInsets_ != Insets{}) {
        drawStretchedImage(cr, image_.get(), capInsets_, bounds());
    } else {
        const Rect r = image_ ? fittedRect(bounds(), image_->size(), mode_) : bounds();
        drawImage(cr, image_.get(), r.minX(), r.minY(), r.size.width, r.size.height);
    }
    if (!tinted) return;
    cairo_pattern_t* picture = cairo_pop_group(cr);
    cairo_set_source_rgba(cr, tint_.r, tint_.g, tint_.b, tint_.a);
    // The tint is painted through the group's alpha, so the picture's own colours do not show. The
    // popped pattern belongs to this method, which frees it.
    cairo_mask(cr, picture);
    cairo_pattern_destroy(picture);
}

void ImageView::describe(nlohmann::json& out) const {
    out["image"] = name_;
    if (imageMissing()) out["imageMissing"] = true;
    if (capInsets_ != Insets{}) out["capInsets"] = {capInsets_.top, capInsets_.left, capInsets_.bottom, capInsets_.right};
    if (template_) out["templateTint"] = tint_.text();
}

}  // namespace platform::ui
