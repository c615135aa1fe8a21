// A view's model values as one record.
#include "platform/ui/presentation.h"

#include "platform/ui/view.h"

namespace platform::ui {

LayerValues modelValues(const View& view) {
    return {view.bounds(), view.center(), view.transform(), view.alpha(), view.backgroundColor(),
            view.animatableProgress()};
}

}  // namespace platform::ui
