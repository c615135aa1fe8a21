// The not-configured pop-up the mall openers show when the menu list they need is empty: a
// picture saying nothing is set up and a close button, over a cover.
#pragma once

#include "sdk/gx/views/boot_pop_view.h"

#include "platform/ui/image_library.h"

namespace gx {

class GXJHNoSetPopView : public BootPopView {
public:
    static constexpr std::string_view kKind = "GXJHNoSetPopView";

    // Builds its parts for the screen's orientation now. `loop` outlives the view.
    GXJHNoSetPopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images, const platform::ui::Screen& screen);
    std::string_view kind() const override { return kKind; }

    // Adds the cover and the view to the host window.
    void show(platform::ui::View& host);
};

}  // namespace gx
