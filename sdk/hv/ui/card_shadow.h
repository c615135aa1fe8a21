// The soft shadows under the SDK's rounded cards.
#pragma once

#include "platform/ui/view.h"

namespace hv {

inline void setShadowWithCornerRadius(platform::ui::View& view, double cornerRadius, double shadowRadius,
                                      platform::ui::Size offset) {
    view.setCornerRadius(cornerRadius);
    view.setShadowColor(platform::ui::Color::black());
    view.setShadowOpacity(0.12);
    view.setShadowRadius(shadowRadius);
    view.setShadowOffset(offset);
}

inline void setShadowWithRadius(platform::ui::View& view, double cornerRadius) {
    setShadowWithCornerRadius(view, cornerRadius, 3, {0, 1});
}

}  // namespace hv
