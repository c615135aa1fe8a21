// The values a view is drawn with while an animation runs (its model values jump to the end at
// once), and the source the renderer asks for them.
#pragma once

#include "platform/ui/geometry.h"

#include <optional>

namespace platform::ui {

class View;

// The animatable look of a view.
struct LayerValues {
    Rect bounds;
    Point center;
    AffineTransform transform;
    double alpha = 1;
    Color background;
    // A value the view draws itself from (a progress bar's fill); 0 for views without one.
    double progress = 0;

    // As View::toSuperview, with these values and the view's anchor point.
    AffineTransform toSuperview(Point anchor) const {
        const double ax = bounds.origin.x + anchor.x * bounds.size.width;
        const double ay = bounds.origin.y + anchor.y * bounds.size.height;
        return AffineTransform::translation(-ax, -ay).then(transform).then(AffineTransform::translation(center.x, center.y));
    }
    friend bool operator==(const LayerValues&, const LayerValues&) = default;
};

// The model values of a view.
LayerValues modelValues(const View& view);

class PresentationSource {
public:
    virtual ~PresentationSource() = default;
    // The values to draw the view with now; none when nothing animates it (draw its model).
    virtual std::optional<LayerValues> presented(const View& view) const = 0;
};

}  // namespace platform::ui
