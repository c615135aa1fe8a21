// The overlay in the player: the root view's window, the picture over the game and the routing
// of touches between the overlay and the GL view.
#include "engine/core/ios/player_overlay.h"

#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/root_view.h"
#include "engine/core/logger.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_scope.h"
#include "engine/services/video/video_presentation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace larch {
namespace {

namespace ui = platform::ui;

// Touches made by tap and drag: far above what a platform hands out.
constexpr uint64_t kSyntheticTouchBase = 0xFFFF000000000000ull;

}  // namespace

// Fonts are made here only when the host shares none. If that fails the result is null and the
// player goes without an overlay, so callers have to check it.
std::unique_ptr<PlayerOverlay> PlayerOverlay::create(ui::WindowStack& windows, LarchRTRootView& rootView,
                                                     LarchEAGLView& glView, std::filesystem::path imagesRoot,
                                                     const platform::RunLoop* loop, OverlayLibraries shared,
                                                     VideoControls::Localize localize) {
    std::unique_ptr<platform::FontLibrary> fonts;
    if (!shared.fonts) {
        std::string error;
        fonts = platform::FontLibrary::create(&error);
        if (!fonts) {
            LARCH_LOGE("PlayerOverlay: no fonts, the overlay is off: %s", error.c_str());
            return nullptr;
        }
    }
    return std::make_unique<PlayerOverlay>(windows, rootView, glView, std::move(fonts), std::move(imagesRoot), loop,
                                           shared, std::move(localize));
}

// fonts_ and images_ are references to the host's libraries or to the overlay's own, so shared
// ones must outlive this object. When none are shared, `fonts` must not be null, as it is
// dereferenced here.
PlayerOverlay::PlayerOverlay(ui::WindowStack& windows, LarchRTRootView& rootView, LarchEAGLView& glView,
                             std::unique_ptr<platform::FontLibrary> fonts, std::filesystem::path imagesRoot,
                             const platform::RunLoop* loop, OverlayLibraries shared, VideoControls::Localize localize)
    : windows_(windows),
      rootView_(rootView),
      glView_(glView),
      ownFonts_(shared.fonts ? nullptr : std::move(fonts)),
      ownImages_(shared.images ? nullptr
                               : std::make_unique<ui::ImageLibrary>(std::move(imagesRoot), windows.screen().scale)),
      fonts_(shared.fonts ? *shared.fonts : *ownFonts_),
      images_(shared.images ? *shared.images : *ownImages_),
      loop_(loop),
      rootOverlay_(rootView, &fonts_, std::move(localize)),
      compositor_(windows, fonts_, images_),
      router_(windows) {
    // Added first: the host's windows of the same level come in front of it.
    windows_.add(rootOverlay_.window());
}

PlayerOverlay::~PlayerOverlay() {
    windows_.remove(*rootOverlay_.window());
    releaseGL();
}

// The three origins add up to a rectangle in screen points: root at (0, 0), container at (0, -100)
// and view at (10, 20) give (10, -80), with the view's own size.
ui::Rect PlayerOverlay::glViewRect() const {
    const ui::Rect& root = rootView_.frame();
    const ui::Rect& container = rootView_.containerView().frame;
    const ui::Rect& view = glView_.frame();
    return {root.origin.x + container.origin.x + view.origin.x, root.origin.y + container.origin.y + view.origin.y,
            view.size.width, view.size.height};
}

// Tells whether a frame the game did not draw must still be presented. The answer stays true for
// one frame after a video closes, so that its last picture gets replaced: shown, shown, closed,
// closed gives true, true, true, false.
bool PlayerOverlay::syncUndrawnFrame() {
    rootOverlay_.sync();
    const bool shown = topVideoController() != nullptr;
    const bool due = shown || videoShownLastFrame_;
    videoShownLastFrame_ = shown;
    return due;
}

void PlayerOverlay::drawOver(GLContext& gl) {
    rootOverlay_.sync();
    videoShownLastFrame_ = topVideoController() != nullptr;
    placeGameView();
    const ui::Rect view = glViewRect();
    const double scale = glView_.contentScaleFactor();
    // Remembered before the early returns below, so that gameFrame and releaseGL know the context
    // even if the overlay had nothing to paint.
    if (gameFrameHome_.context() != &gl) gameFrameHome_ = GLNameHome(gl);
    const ui::OverlayPicture* picture = compositor_.picture();
    if (!picture) return;
    // The part of the painted area over the GL view, placed in the view's pixels.
    const ui::Rect& area = picture->area;
    const std::optional<ui::Rect> over = area.intersection(view);
    // Besides skipping a picture that lies off the view, this keeps the divisions below from
    // dividing by zero.
    if (!over || area.size.width <= 0 || area.size.height <= 0) return;
    // Taken before the overlay is drawn, so the kept frame holds the game's picture alone.
    keepGameFrame(gl);
    const double x0 = over->minX(), y0 = over->minY(), x1 = over->maxX(), y1 = over->maxY();
    const auto f = [](double v) { return static_cast<float>(v); };
    // The first four numbers are pixels of the view, the last four fractions of the painted area.
    // With an area of 375 x 667 at (0, 0), a view of the same size at (0, -100) and scale 2, the
    // overlap is 567 points high: it starts at pixel row 200, is 1134 pixels high and ends at 567
    // / 667 = 0.85 of the area.
    const OverlayDrawer::Placement placement{{f((x0 - view.minX()) * scale), f((y0 - view.minY()) * scale),
                                              f((x1 - x0) * scale), f((y1 - y0) * scale)},
                                             f((x0 - area.minX()) / area.size.width),
                                             f((y0 - area.minY()) / area.size.height),
                                             f((x1 - area.minX()) / area.size.width),
                                             f((y1 - area.minY()) / area.size.height)};
    drawer_.draw(gl,
                 {picture->pixels.pixels, picture->pixels.width, picture->pixels.height, compositor_.version(),
                  picture->opaqueTop, picture->opaqueRows, picture->changed, picture->changedSince, picture->opaqueLeft,
                  picture->opaqueColumns},
                 placement, glView_.getWidth(), glView_.getHeight());
}

void PlayerOverlay::keepGameFrame(GLContext& gl) {
    platform::GLDrawable& layer = glView_.layer();
    gl.makeCurrent();
    if (!gl.state()) return;
    GLStateScope scope(*gl.state(), {GLStateScope::Framebuffer});
    // The game may have left a framebuffer of its own bound, so the default one is bound for the
    // copy, inside a scope opened for that binding.
    GLState::bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFramebuffer());
    layer.sink().keepGameFrame(layer.storedWidth(), layer.storedHeight());
}

// Runs both when the player stops and in the destructor, so it has to bear being called twice. The
// sink's objects are released with their context current where possible; with no context left, or
// when runCurrent reports failure, the sink is released directly.
void PlayerOverlay::releaseGL() {
    drawer_.releaseGL();
    platform::FrameSink& sink = glView_.layer().sink();
    GLContext* gl = gameFrameHome_.context();
    if (!gl || !gl->runCurrent([&sink] { sink.releaseGL(); })) sink.releaseGL();
}

void PlayerOverlay::placeGameView() {
    // The GL view's frame shows where the view lies (its container moved up over the keyboard).
    const ui::Rect view = glViewRect();
    const double scale = glView_.contentScaleFactor();
    // Rounds to whole pixels: 10.3 points at scale 2 is 20.6 and so 21. Converting a double
    // outside int's range is undefined, so the value is clamped first, and an infinite or NaN one
    // becomes 0.
    const auto pixels = [scale](double points) {
        const double value = std::round(points * scale);
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e6, 1e6)) : 0;
    };
    glView_.layer().sink().setPlacement(pixels(view.minX()), pixels(view.minY()));
}

const platform::GLFrame& PlayerOverlay::gameFrame() {
    platform::FrameSink& sink = glView_.layer().sink();
    // The container may have moved since the game last drew: its picture moves with it.
    placeGameView();
    // If the context is gone there is nothing to read from, and the sink's last kept frame is
    // returned as it is.
    if (GLContext* gl = gameFrameHome_.context()) gl->runCurrent([&sink] { sink.readGameFrame(); });
    return sink.lastGameFrame();
}

void PlayerOverlay::route(Phase phase, std::span<const TouchPoint> touches) {
    const ui::Rect area = glViewRect();
    // A video presented since the last frame has its controls before the touch is placed.
    const bool covered = topVideoController() != nullptr;
    if (covered && phase == Phase::Began) rootOverlay_.sync();
    // Under the video the game sees no touch begin or move, and one it holds ends without its tap.
    const bool hidden = covered && (phase == Phase::Began || phase == Phase::Moved);
    const Phase belowPhase = covered && phase == Phase::Ended ? Phase::Cancelled : phase;
    std::vector<TouchPoint> below;
    // The router sees each touch in its original phase, even under a video, since the video's
    // controls live in the overlay. Only touches it does not take, and that are not hidden, go on
    // to the game.
    for (const TouchPoint& touch : touches) {
        const ui::Point point{touch.x, touch.y};
        bool overlay = false;
        switch (phase) {
        case Phase::Began:
            overlay = router_.began(touch.touch, point);
            break;
        case Phase::Moved:
            overlay = router_.moved(touch.touch, point);
            break;
        case Phase::Ended:
            overlay = router_.ended(touch.touch, point);
            break;
        case Phase::Cancelled:
            overlay = router_.cancelled(touch.touch, point);
            break;
        }
        if (overlay || hidden) continue;
        // The game expects points relative to its view: with the view at y -100, a touch at screen
        // y 50 arrives at y 150. The copy keeps the touch's id and time.
        TouchPoint local = touch;
        local.x = static_cast<float>(touch.x - area.minX());
        local.y = static_cast<float>(touch.y - area.minY());
        below.push_back(local);
    }
    if (below.empty()) return;
    // Uses belowPhase, not phase: a touch lifted under a video reaches the game as cancelled.
    switch (belowPhase) {
    case Phase::Began:
        glView_.touchesBegan(below);
        break;
    case Phase::Moved:
        glView_.touchesMoved(below);
        break;
    case Phase::Ended:
        glView_.touchesEnded(below);
        break;
    case Phase::Cancelled:
        glView_.touchesCancelled(below);
        break;
    }
}

void PlayerOverlay::touchesBegan(std::span<const TouchPoint> touches) { route(Phase::Began, touches); }
void PlayerOverlay::touchesMoved(std::span<const TouchPoint> touches) { route(Phase::Moved, touches); }
void PlayerOverlay::touchesEnded(std::span<const TouchPoint> touches) { route(Phase::Ended, touches); }
void PlayerOverlay::touchesCancelled(std::span<const TouchPoint> touches) { route(Phase::Cancelled, touches); }

// Seconds of the loop's time, so made touches follow a stepped clock; without a loop they are all
// stamped 0.
double PlayerOverlay::now() const {
    return loop_ ? std::chrono::duration<double>(loop_->now()).count() : 0.0;
}

// With 0 steps the drag is just a touch down and up at one point.
bool PlayerOverlay::tap(ui::Point screenPoint) { return drag(screenPoint, screenPoint, 0); }

bool PlayerOverlay::drag(ui::Point from, ui::Point to, int steps) {
    // A fresh id for each gesture keeps it apart from earlier ones.
    const uint64_t id = kSyntheticTouchBase + nextTouch_++;
    const auto at = [&](ui::Point p) {
        return TouchPoint{id, static_cast<float>(p.x), static_cast<float>(p.y), now()};
    };
    const TouchPoint down = at(from);
    touchesBegan({&down, 1});
    // Read right after the touch down, before the touch up can end the hold; it tells the caller
    // whether the overlay took the gesture.
    const bool overlay = router_.holding();
    steps = std::clamp(steps, 0, 1000);
    // The last move lands on `to`: from x 0 to 100 in 4 steps the moves are at 25, 50, 75 and 100.
    // With 0 steps the loop is skipped, so the division never sees a zero.
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const TouchPoint move = at({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        touchesMoved({&move, 1});
    }
    const TouchPoint up = at(to);
    touchesEnded({&up, 1});
    return overlay;
}

}  // namespace larch
