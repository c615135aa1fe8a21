// The cutout rules: only the side of the cutout is cut; the home indicator's bottom inset merely
// marks a cutout device.
#include "engine/core/ios/screen_adapter.h"

#include "engine/core/ios/screen_record.h"

namespace larch {

// Works out the usable rectangle from the screen record and writes the screen's size and cutout
// back to it. The record's bounds, insets and orientation must be current before update() runs, as
// that reads them afresh and compares the result with the last rectangle kept.
ScreenAdapter::ScreenAdapter(ScreenRecord& screen) : screen_(screen), safeRect_(screenBounds()) {}

ui::Rect ScreenAdapter::screenBounds() const { return {0, 0, screen_.boundsWidth(), screen_.boundsHeight()}; }

bool ScreenAdapter::update(bool keepCutout) {
    const ui::Rect bounds = screenBounds();
    const int orientation = screen_.statusBarOrientation();
    const bool portrait = orientation == kOrientationPortrait || orientation == kOrientationPortraitUpsideDown;
    // A width of 0 means no size is stored yet, so later rotations leave the first one alone;
    // bounds still at 0 × 0 store 0 again and the next call retries.
    if (screen_.physicalScreenWidth() == 0) {
        if (portrait) screen_.recordPhysicalScreen(bounds.size.width, bounds.size.height);
        else screen_.recordPhysicalScreen(bounds.size.height, bounds.size.width);
    }
    ui::Rect area = bounds;
    if (screen_.safeBottom() > 0) {
        float cut = 0;
        ui::Rect cutArea = bounds;
        if (portrait) {
            cut = screen_.safeTop();
            cutArea = {bounds.origin.x, bounds.origin.y + cut, bounds.size.width, bounds.size.height - cut};
        } else if (orientation == kOrientationLandscapeRight) {
            cut = screen_.safeLeft();
            cutArea = {bounds.origin.x + cut, bounds.origin.y, bounds.size.width - cut, bounds.size.height};
        } else if (orientation == kOrientationLandscapeLeft) {
            cut = screen_.safeRight();
            cutArea = {bounds.origin.x, bounds.origin.y, bounds.size.width - cut, bounds.size.height};
        }
        if (keepCutout) screen_.recordCutout(cut);
        else area = cutArea;
    }
    if (area == safeRect_) return false;
    safeRect_ = area;
    return true;
}

}  // namespace larch
