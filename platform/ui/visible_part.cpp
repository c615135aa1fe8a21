// The visible part of a view as the hit test sees it.
#include "platform/ui/visible_part.h"

namespace platform::ui {

std::optional<Rect> visibleScreenRect(const View& view, const Rect& screen) {
    std::optional<Rect> part = view.convertRect(view.bounds(), nullptr).intersection(screen);
    for (const View* up = view.superview(); up && part; up = up->superview())
        part = part->intersection(up->convertRect(up->bounds(), nullptr));
    return part;
}

std::optional<Point> visibleTapPoint(const View& view, const Rect& screen) {
    const std::optional<Rect> part = visibleScreenRect(view, screen);
    if (!part) return std::nullopt;
    return Point{part->minX() + part->size.width / 2, part->minY() + part->size.height / 2};
}

}  // namespace platform::ui
