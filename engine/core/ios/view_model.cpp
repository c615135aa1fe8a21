// Rectangle arithmetic and the container of the view models.
#include "engine/core/ios/view_model.h"

#include <algorithm>
#include <utility>

namespace larch {

bool intersectRects(const ViewRect& a, const ViewRect& b, ViewRect& overlap) {
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return false;
    overlap = {left, top, right - left, bottom - top};
    return true;
}

ViewRect offsetRect(const ViewRect& rect, float dx, float dy) { return {rect.x + dx, rect.y + dy, rect.width, rect.height}; }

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
