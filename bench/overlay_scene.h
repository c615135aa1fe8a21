// What overlay_bench times: a full-screen toolkit window over the game and the changes its runs
// make, each on its own virtual clock of 60 frames a second.
#pragma once

#include "platform/ui/image_library.h"

namespace overlay_bench {

inline constexpr double kFrameSeconds = 1.0 / 60;

enum class Run { Floor, Unchanged, Countdown, Spin };

class OverlayScene {
public:
    virtual ~OverlayScene() = default;
    // The pictures the window's views name.
    virtual platform::ui::ImageLibrary& images() = 0;
    // The change due at this frame of the run's virtual clock; true when one was made.
    virtual bool step(Run run, int frame) = 0;
    // On to the spin's next step, whatever the frames; false when none came.
    virtual bool spinStep() { return false; }
};

}  // namespace overlay_bench
