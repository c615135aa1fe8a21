// The root view controller.
#include "app/root_view_controller.h"

#include "app/platform_bridge.h"
#include "engine/core/ios/larch_eagl_view.h"
#include "platform/ui/application.h"

namespace app {

// Puts a clear view in the toolkit's tree in place of the game and passes the appearance hooks on
// to the bridge. Each hook locks the weak bridge anew, so once the bridge is gone only the
// toolkit's own part runs. The GL view is a raw pointer that this class does not own, so it must
// stay valid for as long as loadView may read its frame.
std::shared_ptr<ViewController> ViewController::initWithEAGLView(larch::LarchEAGLView* view,
                                                                 std::weak_ptr<DIVarazaro> bridge) {
    return std::make_shared<ViewController>(view, std::move(bridge));
}

ViewController::ViewController(larch::LarchEAGLView* view, std::weak_ptr<DIVarazaro> bridge)
    : eaglView_(view), bridge_(std::move(bridge)) {}

unsigned ViewController::supportedOrientations() const { return platform::ui::kOrientationMaskAllButUpsideDown; }

void ViewController::loadView() {
    platform::ui::Rect frame;
    // The GL view's frame comes first, then the screen's bounds; with neither, the frame keeps its
    // default value.
    if (eaglView_) {
        frame = eaglView_->frame();
    } else if (platform::ui::Application* app = platform::ui::Application::shared()) {
        frame = app->windows().screen().bounds;
    }
    auto view = platform::ui::makeView<platform::ui::View>(frame);
    view->setAccessibilityId(kGameViewId);
    view->setBackgroundColor(platform::ui::Color::clear());
    // The game lies below the toolkit's windows: touches on clear space are the game's.
    view->setTouchesPassThrough(true);
    // The view is moved away here, so it has to be set up before this step.
    installView(std::move(view));
}

void ViewController::viewDidLoad() {
    // The base class goes first in each hook, so the bridge runs after the toolkit's own handling.
    platform::ui::ViewController::viewDidLoad();
    if (auto bridge = bridge_.lock()) bridge->viewDidLoad();
}

void ViewController::viewWillAppear(bool animated) {
    platform::ui::ViewController::viewWillAppear(animated);
    if (auto bridge = bridge_.lock()) bridge->viewWillAppear(animated);
}

void ViewController::viewDidAppear(bool animated) {
    platform::ui::ViewController::viewDidAppear(animated);
    if (auto bridge = bridge_.lock()) bridge->viewDidAppear(animated);
}

void ViewController::viewWillDisappear(bool animated) {
    platform::ui::ViewController::viewWillDisappear(animated);
    if (auto bridge = bridge_.lock()) bridge->viewWillDisappear(animated);
}

}  // namespace app
