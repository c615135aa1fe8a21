// The soft shadows under the SDK's rounded cards.
#pragma once

#include "platform/ui/view.h"

namespace hv {

// A pale grey, nearly opaque shadow round the card; the card does not clip, so the shadow shows.
inline void setShadowWithCornerRadius(platform::ui::View& view, double cornerRadius, double shadowRadius,
                                      platform::ui::Size offset) {
    view.setShadowColor(platform::ui::Color::rgb(230, 230, 230));
    view.setShadowOpacity(0.9);
    view.setShadowRadius(shadowRadius);
    view.setShadowOffset(offset);
    view.setCornerRadius(cornerRadius);
    view.setClipsToBounds(false);
}

inline void setShadowWithRadius(platform::ui::View& view, double cornerRadius) {
    setShadowWithCornerRadius(view, cornerRadius, 3, {0, 0});
}

inline void setShadow(platform::ui::View& view) { setShadowWithCornerRadius(view, 5, 3, {0, 0}); }

}  // namespace hv
