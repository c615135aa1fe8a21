// What the shared props-mall views draw with: bundle art, fonts to measure text, remote pictures,
// the window stack whose screen and key window are read at each call, and the main loop.
#pragma once

#include "sdk/gx/views/design_scale.h"

#include "platform/runloop/run_loop.h"
#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/label.h"
#include "platform/ui/remote_image_loader.h"
#include "platform/ui/window.h"

#include <optional>
#include <string_view>

namespace gx {

// Every member outlives the views made with it.
struct GXViewKit {
    platform::ui::ImageLibrary& images;
    platform::FontLibrary& fonts;
    const platform::ui::WindowStack& windows;
    platform::RunLoop& loop;
    // Null: item pictures stay empty.
    platform::ui::RemoteImageLoader* remoteImages = nullptr;
    // The orientation the views lay themselves out in. Unset follows the screen's at each call; a
    // window made for one orientation sets its own, so that shown on a screen of the other its
    // views keep to its units.
    std::optional<bool> landscapeLayout = std::nullopt;

    const platform::ui::Screen& screen() const { return windows.screen(); }
    bool landscape() const { return landscapeLayout.value_or(isLandscape(screen().orientation)); }
    // The scale of the layout's orientation, and the landscape and portrait scales.
    double S(double x) const { return landscape() ? L(x) : P(x); }
    double L(double x) const { return landScale(screen(), x); }
    double P(double x) const { return porScale(screen(), x); }

    // The text's size in the label's style within a box `width` wide and of unlimited height,
    // lines breaking at the width; each side rounded up.
    platform::ui::Size measure(const platform::ui::Label& label, std::string_view text, double width) const;
};

// The nearest view above `view` of the kind, or null.
platform::ui::View* ancestorOfKind(const platform::ui::View& view, std::string_view kind);

// A count badge is never wider than its cap and otherwise `margin` wider than its text.
double badgeWidth(double cap, double amountWidth, double margin);

}  // namespace gx
