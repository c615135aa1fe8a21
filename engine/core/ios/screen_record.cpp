// The screen record's orientation numbering and sizes.
#include "engine/core/ios/screen_record.h"

#include <algorithm>

namespace larch {

// Normalises what the host reports about the screen before the rest of the engine reads it:
// orientations are held to one numbering and translated to another, and sizes are put in portrait
// order.
void ScreenRecord::setStatusBarOrientation(int orientation) {
    orientation_ = orientation >= kOrientationPortrait && orientation <= kOrientationLandscapeLeft ? orientation
                                                                                                  : kOrientationUnknown;
}

int ScreenRecord::orientationIndex() const {
    switch (orientation_) {
        case kOrientationLandscapeLeft: return 3;
        case kOrientationLandscapeRight: return 1;
        default: return 0;
    }
}

std::string_view ScreenRecord::orientationName(int index) {
    switch (index) {
        case 0: return "portrait";
        case 1: return "landscapeRight";
        case 2: return "portraitUpsideDown";
        case 3: return "landscapeLeft";
        default: return "";
    }
}

// Sorting the sides makes the order of the arguments irrelevant: 800 × 400 and 400 × 800 are both
// kept as 400 × 800.
void ScreenRecord::recordPhysicalScreen(float width, float height) {
    physicalWidth_ = std::min(width, height);
    physicalHeight_ = std::max(width, height);
}

// A later call replaces the inset; the flag stays set, as no method of the class clears it.
void ScreenRecord::recordCutout(float inset) {
    hasCutout_ = true;
    cutoutHeight_ = inset;
}

}  // namespace larch
