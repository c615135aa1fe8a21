// The usable area of the screen: the main screen's bounds less the cutout (notch) unless the game
// draws under it, and the screen facts (portrait size, cutout) it publishes on the screen record.
#pragma once

#include "engine/core/ios/larch_eagl_view.h"

namespace larch {

class ScreenRecord;

class ScreenAdapter {
public:
    // safeRect starts as the screen's bounds.
    explicit ScreenAdapter(ScreenRecord& screen);

    // Reads the screen record again; answers whether safeRect changed. With keepCutout the area is
    // the whole screen and the cutout is recorded as the game's to draw under.
    bool update(bool keepCutout);
    const ui::Rect& safeRect() const { return safeRect_; }
    ui::Rect screenBounds() const;

private:
    ScreenRecord& screen_;
    ui::Rect safeRect_;
};

}  // namespace larch
