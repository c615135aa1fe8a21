// The root view the host puts into its window: a container over the part of the screen the game
// may use, with the GL view filling it, kept right as the screen turns, as the safe area changes
// and as the keyboard comes and goes; it carries the host's extra views, the FPS board, the text
// input's views and the "JSConsole" button. A model: the overlay draws it with toolkit views
// (root_view_overlay.h). Main thread.
#pragma once

#include "engine/core/ios/console_button.h"
#include "engine/core/ios/player_environment.h"
#include "engine/core/ios/screen_adapter.h"
#include "engine/core/ios/view_model.h"
#include "engine/services/textinput/input_view.h"

#include <memory>
#include <optional>
#include <vector>

namespace larch {

class LarchEAGLView;
class ScreenRecord;
class ViewTextMeasurer;

class LarchRTRootView final : public InputRootView {
public:
    // The frame is the screen's bounds, the cutout cut off; the GL view (not owned, may be null)
    // fills the container. The measurer sizes the console button and the board (may be null:
    // neither is then sized).
    LarchRTRootView(ScreenRecord& screen, LarchEAGLView* glView, std::shared_ptr<const ViewTextMeasurer> measurer);

    // The GL view is let go; layout does nothing more.
    void destroy();

    // Frames are in window coordinates (the root view's superview is the window).
    void setFrame(const ui::Rect& frame);
    const ui::Rect& frame() const { return frame_; }
    void layoutSubviews();
    void safeAreaInsetsDidChange();
    // The status bar's frame changed (the screen turned): a full-screen view takes the screen's
    // new bounds.
    void onOrientationChanged();
    void setNotch(bool useNotch);
    void runLayoutSubViews(bool force);

    // The view fills the container, above the GL view and the views before it.
    void addChildView(const HostView& view);
    // The FPS board on the container; enabling it again replaces the board and its labels.
    void setFPSBoardEnable(bool enabled);

    // Once: the button in the bottom-right corner over the console view, which is hidden.
    void jsConsoleCreateButton(const HostView& consoleView);
    void jsConsoleMoveButtonToCorner();
    // The pan gesture's translation since the last call.
    void jsConsoleAction(float dx, float dy);
    void onJsConsoleButton();

    // InputRootView.
    void insertSubview(const std::shared_ptr<InputView>& view, int index) override;
    void removeSubview(InputView& view) override;
    ui::Size bounds() const override { return {frame_.size.width, frame_.size.height}; }
    float contentScaleFactor() const override;
    // delta: the keyboard's top minus the focused box's bottom (0 when the keyboard hides). A
    // negative delta moves the game area up by that much; any other puts it back.
    void offsetForKeyBoard(float delta) override;

    const ContainerView& containerView() const { return *container_; }
    const std::shared_ptr<ContainerView>& sharedContainer() const { return container_; }
    const ui::Rect& containerViewFrame() const { return containerViewFrame_; }
    const ScreenAdapter& adapter() const { return adapter_; }
    LarchEAGLView* getGLView() const { return glView_; }
    bool useNotch() const { return useNotch_; }
    bool fullScreen() const { return fullScreen_; }
    bool layoutSubviewsCalled() const { return layoutSubviewsCalled_; }
    const std::optional<ConsoleButton>& jsConsoleButton() const { return jsConsoleButton_; }
    const HostView& jsConsoleView() const { return jsConsoleView_; }
    const ui::Rect& jsConsoleViewFrame() const { return jsConsoleViewFrame_; }
    bool jsConsoleViewHidden() const { return jsConsoleViewHidden_; }
    // The text input's views, bottom to top, above the container.
    const std::vector<std::shared_ptr<InputView>>& inputViews() const { return inputViews_; }

private:
    ui::Rect screenBounds() const;
    void setContainerFrame(const ui::Rect& frame);

    ScreenRecord& screen_;
    ScreenAdapter adapter_;
    std::shared_ptr<ContainerView> container_;
    LarchEAGLView* glView_;
    std::shared_ptr<const ViewTextMeasurer> measurer_;
    HostView jsConsoleView_;
    ui::Rect jsConsoleViewFrame_;
    bool jsConsoleViewHidden_ = true;
    std::optional<ConsoleButton> jsConsoleButton_;
    ui::Rect containerViewFrame_;
    std::vector<std::shared_ptr<InputView>> inputViews_;
    ui::Rect frame_;
    bool useNotch_ = false;
    bool layoutSubviewsCalled_ = false;
    bool frameChanged_ = true;
    bool fullScreen_ = true;
};

}  // namespace larch
