// Colours and the superview link of the input view models.
#include "engine/services/textinput/input_view.h"

#include <utility>

namespace larch {

void InputView::removeFromSuperview() {
    if (InputRootView* root = std::exchange(superview_, nullptr)) root->removeSubview(*this);
}

void insertSubview(InputRootView& root, const std::shared_ptr<InputView>& view, int index) {
    if (!view) return;
    // A move between superviews is not a removal: the view's own removeFromSuperview is not run.
    if (InputRootView* old = std::exchange(view->superview_, nullptr)) old->removeSubview(*view);
    view->superview_ = &root;
    root.insertSubview(view, index);
}

}  // namespace larch
