// The toolkit's windows shown without the game: while a step draws no game frame (before the
// start, over a stopped game, after destroy) and the windows changed, their picture alone becomes
// the next frame of the GL view's sink. Main thread only.
#pragma once

#include "platform/gles/gles.h"
#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/overlay.h"

#include <cstdint>
#include <memory>

namespace larch {

class PlayerOverlay;

class WindowPresenter {
public:
    // The sink is shared with the GL view's drawable, so frames go on after the view is gone.
    WindowPresenter(platform::ui::WindowStack& windows, std::shared_ptr<platform::FrameSink> sink,
                    platform::FontLibrary& fonts, platform::ui::ImageLibrary& images);

    // After each step of the host: when the step presented no game frame and the windows changed
    // since the last frame shown, presents them alone over black at the screen's pixel size. The
    // player's overlay (null once it is gone) is the one that renders them while it lives, so the
    // two never disagree about what changed. True when a frame was presented.
    bool afterStep(PlayerOverlay* overlay);

private:
    platform::ui::WindowStack& windows_;
    std::shared_ptr<platform::FrameSink> sink_;
    // Renders while no player's overlay lives.
    platform::ui::OverlayCompositor own_;
    int seenPresents_ = 0;
    // What the last frame showed: which compositor's picture, of which version, if any.
    const platform::ui::OverlayCompositor* shownBy_ = nullptr;
    uint64_t shownVersion_ = 0;
    bool shownPicture_ = false;
};

}  // namespace larch
