// Rectangle arithmetic and the container of the view models.
#include "engine/core/ios/view_model.h"

#include <algorithm>
#include <utility>

namespace larch {

bool intersectRects(const ui::Rect& a, const ui::Rect& b, ui::Rect& overlap) {
    const float left = std::max(a.origin.x, b.origin.x);
    const float top = std::max(a.origin.y, b.origin.y);
    const float right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float bottom = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (right <= left || bottom <= top) return false;
    overlap = {left, top, right - left, bottom - top};
    return true;
}

ui::Rect offsetRect(const ui::Rect& rect, float dx, float dy) { return {rect.origin.x + dx, rect.origin.y + dy, rect.size.width, rect.size.height}; }

void ContainerView::addLabel(std::shared_ptr<LabelModel> label) {
    if (label && !contains(label.get())) labels_.push_back(std::move(label));
}

void ContainerView::removeLabel(const LabelModel* label) {
    std::erase_if(labels_, [label](const std::shared_ptr<LabelModel>& held) { return held.get() == label; });
}

bool ContainerView::contains(const LabelModel* label) const {
    return std::any_of(labels_.begin(), labels_.end(),
                       [label](const std::shared_ptr<LabelModel>& held) { return held.get() == label; });
}

}  // namespace larch
