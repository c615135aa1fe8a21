// The not-configured pop-up the mall openers show when the menu list they need is empty: a
// picture saying nothing is set up and a close button, over a cover.
#pragma once

#include "platform/runloop/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image_library.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <memory>

namespace gx {

class GXJHNoSetPopView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXJHNoSetPopView";

    // Builds its parts for the screen's orientation now. `loop` outlives the view.
    GXJHNoSetPopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images, const platform::ui::Screen& screen);
    std::string_view kind() const override { return kKind; }

    // Adds the cover and the view to the host window.
    void show(platform::ui::View& host);
    // Removes the cover, the close button and the view on the main loop.
    void dissmiss();

private:
    platform::RunLoop& loop_;
    platform::ui::Screen screen_;
    std::shared_ptr<platform::ui::View> coverView_;
    std::shared_ptr<platform::ui::Button> closeBtn_;
};

}  // namespace gx
