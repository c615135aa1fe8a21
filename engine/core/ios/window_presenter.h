// The toolkit's windows shown without a new game frame: while a step draws none (before the
// start, over a game that draws no more or is stopped, after destroy) and the windows changed,
// their picture over the game's last one becomes the next frame of the GL view's sink. Main
// thread only.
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
    // The sink is shared with the GL view's drawable, so frames go on after the view is gone; it
    // is told to keep the game's own pictures.
    WindowPresenter(platform::ui::WindowStack& windows, std::shared_ptr<platform::FrameSink> sink,
                    platform::FontLibrary& fonts, platform::ui::ImageLibrary& images);

    // After each step of the host: when the step presented no game frame and the windows changed
    // since the last frame shown, presents them at the screen's pixel size over the game's last
    // picture while the player's overlay lives, else over black; the same when the sink has just
    // begun to keep frames, so that it has the screen as it is. The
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
    // Whether the sink kept frames at the last step.
    bool keptFrames_ = false;
};

}  // namespace larch
