// The screen setting and the windows on it in level order, with the touch entry points that
// hit-test them. Main thread only.
#pragma once

#include "platform/ui/presentation.h"
#include "platform/ui/view.h"

#include <memory>
#include <vector>

namespace platform::ui {

// Status-bar orientations as the app reads them.
enum class Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

// What a test or the host sets: the screen's size in points, its scale, the status-bar
// orientation and the safe-area insets of windows that fill it.
struct Screen {
    Rect bounds{0, 0, 667, 375};
    double scale = 2;
    Orientation orientation = Orientation::LandscapeRight;
    Insets safeInsets;

    bool isLandscape() const {
        return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
    }
};

// Orientation from its number (1-4); nothing for another number.
std::optional<Orientation> orientationFromNumber(int number);

// Window levels: higher is in front.
inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelAlert = 2000;

class Window : public View {
public:
    Window() = default;
    explicit Window(const Rect& frame) : View(frame) {}
    std::string_view kind() const override { return "Window"; }

    double level() const { return level_; }
    void setLevel(double level) { level_ = level, changed(); }
    // Whether the window claims to cover what lies behind it; a flag only, as a finder of the top
    // window asks.
    bool opaque() const { return opaque_; }
    void setOpaque(bool on) { opaque_ = on; }

    void describe(nlohmann::json& out) const override;

private:
    double level_ = kWindowLevelNormal;
    bool opaque_ = true;
};

class GestureRecognizer;

class WindowStack {
public:
    explicit WindowStack(Screen screen = {}) : screen_(screen) {}

    const Screen& screen() const { return screen_; }
    void setScreen(const Screen& screen) { screen_ = screen; }

    // What draws the windows' views while they animate (the application's animator), for what
    // records the screen as it is drawn; null: their model values.
    const PresentationSource* presentation() const { return presentation_; }
    void setPresentation(const PresentationSource* source) { presentation_ = source; }

    // A window shows once it is in the stack and not hidden; adding it again moves it to the
    // front of its level.
    void add(std::shared_ptr<Window> window);
    void remove(const Window& window);
    // Front to back: higher levels first, and within a level the later added first.
    std::vector<std::shared_ptr<Window>> frontToBack() const;

    // The key window: the one made key last that is still in the stack, or null.
    Window* keyWindow() const;
    void makeKey(const Window& window);

    // The safe-area insets of a window that fills the screen (others have none).
    Insets safeInsets(const Window& window) const;

    // A touch at a screen point: the front-most view under it takes all of its phases. True
    // when a view took the touch; false means it belongs to what lies below the overlay.
    bool tap(Point screenPoint);
    // Began at `from`, moved in `steps` even steps (at least one), ended at `to`.
    bool drag(Point from, Point to, int steps = 4);
    // Phases one by one, for a host feeding mouse events. A touch that moves past
    // ScrollView::kTapSlop becomes the drag of the nearest scroll view, from the view it began on
    // up, that can move along the drag's main axis: the view it began on (a control, a cell, a
    // scroll view that cannot move that way) gets Cancelled and fires nothing more.
    bool touchBegan(Point screenPoint);
    void touchMoved(Point screenPoint);
    void touchEnded(Point screenPoint);
    // Recognisers of the view hit and of its ancestors see every phase first; once one
    // recognises, the view's touch is Cancelled.
    // The system took the touch back (a gesture, a focus change): the view fires nothing.
    void touchCancelled(Point screenPoint);

    // The front-most view under the screen point, or null.
    View* hitTest(Point screenPoint) const;

    // Any window changed since the last clearNeedsDisplay (or a window came or went).
    bool needsDisplay() const;
    void clearNeedsDisplay();

private:
    void deliver(TouchPhase phase, Point screenPoint);
    // Feeds the touch's recognisers; true when one recognised and took the touch from the view.
    bool feedGestures(TouchPhase phase, Point screenPoint);

    Screen screen_;
    const PresentationSource* presentation_ = nullptr;
    struct Entry {
        std::shared_ptr<Window> window;
        uint64_t order;
    };
    std::vector<Entry> windows_;
    uint64_t nextOrder_ = 0;
    std::weak_ptr<Window> key_;
    // The view that took the touch in progress; weak so a view removed mid-touch is let go.
    std::weak_ptr<View> touched_;
    // Where the touch began, and whether its drag's scroll view has been chosen (past the slop).
    Point touchStart_;
    bool dragChosen_ = false;
    std::vector<std::weak_ptr<GestureRecognizer>> gestures_;
    bool stackChanged_ = true;
};

}  // namespace platform::ui
