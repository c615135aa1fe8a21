// What the application knows of its screen, as the engine reads it: the status-bar orientation in
// both numberings the engine uses, the main screen's bounds and the first window's safe-area
// insets, its size and cutout as the first layout recorded them, and whether the screen may dim.
// The player keeps one; main thread only.
#pragma once

#include <string_view>

namespace larch {

// The interface orientation in the application's own numbering.
enum InterfaceOrientation : int {
    kOrientationUnknown = 0,
    kOrientationPortrait = 1,
    kOrientationPortraitUpsideDown = 2,
    kOrientationLandscapeRight = 3,
    kOrientationLandscapeLeft = 4,
};

class ScreenRecord {
public:
    // Portrait, no screen size, no cutout, the screen may dim.
    ScreenRecord() = default;

    // Values outside 1 to 4 are kept as unknown.
    void setStatusBarOrientation(int orientation);
    int statusBarOrientation() const { return orientation_; }
    // The index the system information names: 3 for landscape left, 1 for landscape right, 0 for
    // every other orientation (upside down included).
    int orientationIndex() const;
    // 0 "portrait", 1 "landscapeRight", 2 "portraitUpsideDown", 3 "landscapeLeft"; "" otherwise.
    static std::string_view orientationName(int index);

    // The main screen's bounds in points, in the current orientation (0 × 0 until set).
    void setBounds(float width, float height) {
        boundsWidth_ = width;
        boundsHeight_ = height;
    }
    float boundsWidth() const { return boundsWidth_; }
    float boundsHeight() const { return boundsHeight_; }
    // The safe-area insets of the application's first window in points; a bottom inset above 0
    // marks a device with a cutout.
    void setSafeAreaInsets(float top, float left, float bottom, float right) {
        safeTop_ = top;
        safeLeft_ = left;
        safeBottom_ = bottom;
        safeRight_ = right;
    }
    float safeTop() const { return safeTop_; }
    float safeLeft() const { return safeLeft_; }
    float safeBottom() const { return safeBottom_; }
    float safeRight() const { return safeRight_; }

    // The screen's size in points, kept in portrait terms (the smaller side as the width).
    void recordPhysicalScreen(float width, float height);
    float physicalScreenWidth() const { return physicalWidth_; }
    float physicalScreenHeight() const { return physicalHeight_; }

    // A safe-area inset in points; recorded only when the host asked for the cutout area and the
    // screen has one.
    void recordCutout(float inset);
    bool hasCutout() const { return hasCutout_; }
    float cutoutWidth() const { return 0; }
    float cutoutHeight() const { return cutoutHeight_; }

    // While set the screen does not dim.
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    bool idleTimerDisabled() const { return idleTimerDisabled_; }

private:
    int orientation_ = kOrientationPortrait;
    float boundsWidth_ = 0;
    float boundsHeight_ = 0;
    float safeTop_ = 0;
    float safeLeft_ = 0;
    float safeBottom_ = 0;
    float safeRight_ = 0;
    float physicalWidth_ = 0;
    float physicalHeight_ = 0;
    bool hasCutout_ = false;
    float cutoutHeight_ = 0;
    bool idleTimerDisabled_ = false;
};

}  // namespace larch
