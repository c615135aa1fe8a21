// The cutout rules: only the side of the cutout is cut; the home indicator's bottom inset merely
// marks a cutout device.
#include "engine/core/ios/screen_adapter.h"

#include "engine/core/ios/screen_record.h"

namespace larch {

ScreenAdapter::ScreenAdapter(ScreenRecord& screen) : screen_(screen), safeRect_(screenBounds()) {}

ViewRect ScreenAdapter::screenBounds() const { return {0, 0, screen_.boundsWidth(), screen_.boundsHeight()}; }

bool ScreenAdapter::update(bool keepCutout) {
    const ViewRect bounds = screenBounds();
    const int orientation = screen_.statusBarOrientation();
    const bool portrait = orientation == kOrientationPortrait || orientation == kOrientationPortraitUpsideDown;
    if (screen_.physicalScreenWidth() == 0) {
        if (portrait) screen_.recordPhysicalScreen(bounds.width, bounds.height);
        else screen_.recordPhysicalScreen(bounds.height, bounds.width);
    }
    ViewRect area = bounds;
    if (screen_.safeBottom() > 0) {
        float cut = 0;
        ViewRect cutArea = bounds;
        if (portrait) {
            cut = screen_.safeTop();
            cutArea = {bounds.x, bounds.y + cut, bounds.width, bounds.height - cut};
        } else if (orientation == kOrientationLandscapeRight) {
            cut = screen_.safeLeft();
            cutArea = {bounds.x + cut, bounds.y, bounds.width - cut, bounds.height};
        } else if (orientation == kOrientationLandscapeLeft) {
            cut = screen_.safeRight();
            cutArea = {bounds.x, bounds.y, bounds.width - cut, bounds.height};
        }
        if (keepCutout) screen_.recordCutout(cut);
        else area = cutArea;
    }
    if (area == safeRect_) return false;
    safeRect_ = area;
    return true;
}

}  // namespace larch
