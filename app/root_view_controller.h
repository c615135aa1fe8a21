// The root view controller that carries the engine's GL view: every orientation but upside-down,
// no status bar, and its appearance passed to the platform bridge. Its view stands for the GL view
// in the toolkit's tree: clear, full-size, passing touches on to the game below.
#pragma once

#include "platform/ui/view_controller.h"

#include <memory>

namespace larch {
class LarchEAGLView;
}

namespace app {

class DIVarazaro;

inline constexpr const char* kGameViewId = "app.gameView";

class ViewController : public platform::ui::ViewController {
public:
    // The bridge is held weakly; none: the hooks go nowhere.
    static std::shared_ptr<ViewController> initWithEAGLView(larch::LarchEAGLView* view, std::weak_ptr<DIVarazaro> bridge);
    ViewController(larch::LarchEAGLView* view, std::weak_ptr<DIVarazaro> bridge);

    larch::LarchEAGLView* eaglView() const { return eaglView_; }

    unsigned supportedOrientations() const override;
    bool shouldAutorotate() const override { return true; }
    bool prefersStatusBarHidden() const override { return true; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    larch::LarchEAGLView* eaglView_;
    std::weak_ptr<DIVarazaro> bridge_;
};

}  // namespace app
