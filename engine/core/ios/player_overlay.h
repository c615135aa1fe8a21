// The toolkit's windows over the game: the root view's own window joins the host's windows, the
// overlay's picture is drawn after each drawn frame of the game inside the player's context
// scope, and touches reach the overlay first and the GL view only when no view takes them and no
// video is presented over the game. Main thread only.
#pragma once

#include "engine/core/ios/root_view_overlay.h"
#include "engine/core/touch_system.h"
#include "engine/gl/gl_names.h"
#include "engine/gl/overlay_drawer.h"
#include "platform/runloop/run_loop.h"
#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/overlay.h"

#include <filesystem>
#include <memory>
#include <span>

namespace larch {

class GLContext;
class LarchEAGLView;
class LarchRTRootView;

// The host's libraries (its application services'), shared while they outlive the overlay; a
// null one is set up by the overlay: fonts of its own, art read below its images folder.
struct OverlayLibraries {
    platform::FontLibrary* fonts = nullptr;
    platform::ui::ImageLibrary* images = nullptr;
};

class PlayerOverlay {
public:
    // Null, with an error logged, when no fonts can be set up here. `loop` (may be null) stamps
    // the touches of tap and drag; `localize` titles the root view's buttons (empty: their keys).
    static std::unique_ptr<PlayerOverlay> create(platform::ui::WindowStack& windows, LarchRTRootView& rootView,
                                                 LarchEAGLView& glView, std::filesystem::path imagesRoot,
                                                 const platform::RunLoop* loop, OverlayLibraries shared = {},
                                                 VideoControls::Localize localize = {});
    // `fonts` are the overlay's own, needed only when `shared` has none.
    PlayerOverlay(platform::ui::WindowStack& windows, LarchRTRootView& rootView, LarchEAGLView& glView,
                  std::unique_ptr<platform::FontLibrary> fonts, std::filesystem::path imagesRoot,
                  const platform::RunLoop* loop, OverlayLibraries shared = {}, VideoControls::Localize localize = {});
    // The root view's window leaves the stack.
    ~PlayerOverlay();
    PlayerOverlay(const PlayerOverlay&) = delete;
    PlayerOverlay& operator=(const PlayerOverlay&) = delete;

    // After the game's frame, before it is shown: the root view's window is brought in step and
    // the picture (rendered again only when the windows changed) is drawn over the GL view's
    // framebuffer. Nothing is drawn or uploaded while no window is shown.
    void drawOver(GLContext& gl);
    // A frame the game did not draw: the root view's window is brought in step all the same. True
    // when the frame must be shown anyway: a presented video (it covers the game on black) plays,
    // or has just gone.
    bool syncUndrawnFrame();
    // The context is going: the overlay's GL objects go with it, and the game's kept picture is
    // read back to stay under the windows.
    void releaseGL();
    // The game's last picture as the GL view's sink keeps it (see WindowPresenter), where the GL
    // view lies now, read back from the GPU if a newer one was kept or the view moved since.
    const platform::GLFrame& gameFrame();

    // Touches in screen points, as the platform hands them: each one that a view of the overlay
    // takes as it begins stays with the overlay; the others go to the GL view in its points. While
    // a video is presented the GL view gets no new touch, and the end of one it holds comes as
    // its cancel.
    void touchesBegan(std::span<const TouchPoint> touches);
    void touchesMoved(std::span<const TouchPoint> touches);
    void touchesEnded(std::span<const TouchPoint> touches);
    void touchesCancelled(std::span<const TouchPoint> touches);
    // One touch through the same routing: down and up at a point, or down, `steps` moves and up
    // along a line. True when the overlay took it.
    bool tap(platform::ui::Point screenPoint);
    bool drag(platform::ui::Point from, platform::ui::Point to, int steps = 4);

    RootViewOverlay& rootViewOverlay() { return rootOverlay_; }
    const OverlayDrawer& drawer() const { return drawer_; }
    platform::ui::OverlayCompositor& compositor() { return compositor_; }
    // The GL view's area in screen points.
    platform::ui::Rect glViewRect() const;
    // What the overlay draws with: the host's libraries or its own.
    platform::FontLibrary& fonts() { return fonts_; }
    platform::ui::ImageLibrary& images() { return images_; }

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void route(Phase phase, std::span<const TouchPoint> touches);
    // Tells the sink where the GL view lies on the screen now.
    void placeGameView();
    // The game's picture, before the windows cover it, for a frame that shows them over it
    // again while the game draws nothing (see WindowPresenter).
    void keepGameFrame(GLContext& gl);
    // The context the game's picture is kept in.
    GLNameHome gameFrameHome_;
    bool videoShownLastFrame_ = false;
    double now() const;

    platform::ui::WindowStack& windows_;
    LarchRTRootView& rootView_;
    LarchEAGLView& glView_;
    std::unique_ptr<platform::FontLibrary> ownFonts_;
    std::unique_ptr<platform::ui::ImageLibrary> ownImages_;
    platform::FontLibrary& fonts_;
    platform::ui::ImageLibrary& images_;
    const platform::RunLoop* loop_;
    RootViewOverlay rootOverlay_;
    platform::ui::OverlayCompositor compositor_;
    platform::ui::OverlayTouchRouter router_;
    OverlayDrawer drawer_;
    uint64_t nextTouch_ = 1;
};

}  // namespace larch
