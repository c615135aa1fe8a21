// The container of the view models.
#include "engine/core/ios/view_model.h"

#include <algorithm>
#include <utility>

namespace larch {

// Keeps the container's labels in the order they were added, without nulls or repeats, telling
// them apart by address and not by their text.
void ContainerView::addLabel(std::shared_ptr<LabelModel> label) {
    if (label && !contains(label.get())) labels_.push_back(std::move(label));
}

// The remaining labels keep their order. The container's share of the label ends here, so the
// pointer may be dangling afterwards.
void ContainerView::removeLabel(const LabelModel* label) {
    std::erase_if(labels_, [label](const std::shared_ptr<LabelModel>& held) { return held.get() == label; });
}

bool ContainerView::contains(const LabelModel* label) const {
    return std::any_of(labels_.begin(), labels_.end(),
                       [label](const std::shared_ptr<LabelModel>& held) { return held.get() == label; });
}

}  // namespace larch
