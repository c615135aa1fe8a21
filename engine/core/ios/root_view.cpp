// The root view's layout: the container from the adapter's safe area, the keyboard shift, the
// extra views and the console button.
#include "engine/core/ios/root_view.h"

#include "engine/core/ios/fps_board.h"
#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/screen_record.h"
#include "engine/core/ios/text_measurer.h"
#include "engine/core/native_context.h"
#include "engine/services/textinput/text_input.h"

#include <algorithm>
#include <utility>

namespace larch {
namespace {

// The text input leaves editing: the box resigns, the keyboard bar leaves the screen.
void endTextInputEditing(LarchEAGLView* glView) {
    NativeContext* context = glView ? glView->getCtx() : nullptr;
    if (context && context->textInputSystem) context->textInputSystem->hide();
}

}  // namespace

LarchRTRootView::LarchRTRootView(ScreenRecord& screen, LarchEAGLView* glView,
                                 std::shared_ptr<const ViewTextMeasurer> measurer)
    : screen_(screen),
      adapter_(screen),
      container_(std::make_shared<ContainerView>()),
      glView_(glView),
      measurer_(std::move(measurer)),
      frame_(screenBounds()) {
    adapter_.update(useNotch_);
    const ui::Rect area = adapter_.safeRect().intersection(frame_).value_or(frame_);
    containerViewFrame_ = area;
    container_->frame = area;
    if (glView_) glView_->setFrame({0, 0, area.size.width, area.size.height});
}

ui::Rect LarchRTRootView::screenBounds() const { return {0, 0, screen_.boundsWidth(), screen_.boundsHeight()}; }

void LarchRTRootView::destroy() {
    if (glView_) glView_->destroy();
    glView_ = nullptr;
}

void LarchRTRootView::setFrame(const ui::Rect& frame) {
    if (frame == frame_) return;
    frameChanged_ = true;
    frame_ = frame;
    fullScreen_ = frame_ == screenBounds();
}

void LarchRTRootView::layoutSubviews() {
    layoutSubviewsCalled_ = true;
    runLayoutSubViews(false);
}

void LarchRTRootView::safeAreaInsetsDidChange() { runLayoutSubViews(true); }

void LarchRTRootView::onOrientationChanged() {
    if (fullScreen_) setFrame(screenBounds());
    runLayoutSubViews(true);
}

void LarchRTRootView::setNotch(bool useNotch) {
    if (useNotch == useNotch_) return;
    useNotch_ = useNotch;
    runLayoutSubViews(true);
}

void LarchRTRootView::runLayoutSubViews(bool force) {
    // A root view that does not cover the screen is not under the cutout.
    const bool keepCutout = fullScreen_ ? useNotch_ : true;
    const bool changed = adapter_.update(keepCutout);
    if (!changed && !frameChanged_ && !force) return;
    frameChanged_ = false;
    const ui::Rect area =
        adapter_.safeRect().intersection(frame_).value_or(frame_).offsetBy(-frame_.origin.x, -frame_.origin.y);
    if (!(area == containerViewFrame_)) {
        containerViewFrame_ = area;
        endTextInputEditing(glView_);
        setContainerFrame(area);
    }
    if (jsConsoleView_) jsConsoleViewFrame_ = {0, 0, frame_.size.width, frame_.size.height};
}

void LarchRTRootView::setContainerFrame(const ui::Rect& frame) {
    container_->frame = frame;
    const ui::Rect inside{0, 0, frame.size.width, frame.size.height};
    if (glView_) glView_->setFrame(inside);
    for (ChildView& child : container_->childViews) child.frame = inside;
}

void LarchRTRootView::addChildView(const HostView& view) {
    container_->childViews.push_back({view, {0, 0, container_->frame.size.width, container_->frame.size.height}});
}

void LarchRTRootView::setFPSBoardEnable(bool enabled) {
    FPSBoardIos::initWithEnabled(enabled, container_, measurer_, screen_.boundsWidth());
}

void LarchRTRootView::jsConsoleCreateButton(const HostView& consoleView) {
    if (jsConsoleButton_) return;
    ConsoleButton& button = jsConsoleButton_.emplace();
    if (measurer_) button.sizeToTitle(*measurer_, screen_.boundsWidth());
    jsConsoleView_ = consoleView;
    jsConsoleViewFrame_ = {0, 0, frame_.size.width, frame_.size.height};
    jsConsoleViewHidden_ = true;
    jsConsoleMoveButtonToCorner();
}

void LarchRTRootView::jsConsoleMoveButtonToCorner() {
    if (jsConsoleButton_) jsConsoleButton_->moveToCorner({frame_.size.width, frame_.size.height});
}

void LarchRTRootView::jsConsoleAction(float dx, float dy) {
    if (jsConsoleButton_) jsConsoleButton_->pan(dx, dy);
}

void LarchRTRootView::onJsConsoleButton() { jsConsoleViewHidden_ = !jsConsoleViewHidden_; }

void LarchRTRootView::insertSubview(const std::shared_ptr<InputView>& view, int index) {
    // The root view's own subviews come first: the container, then the console view and button.
    const int own = jsConsoleButton_ ? 3 : 1;
    const auto size = static_cast<int>(inputViews_.size());
    const int at = std::clamp(index - own, 0, size);
    inputViews_.insert(inputViews_.begin() + at, view);
}

void LarchRTRootView::removeSubview(InputView& view) {
    std::erase_if(inputViews_, [&view](const std::shared_ptr<InputView>& held) { return held.get() == &view; });
}

float LarchRTRootView::contentScaleFactor() const { return glView_ ? glView_->contentScaleFactor() : 0; }

void LarchRTRootView::offsetForKeyBoard(float delta) {
    // Moved by the overlap alone: counting the container's own top edge against it as well would
    // pull a container below a cutout up under it, even with the keyboard hidden.
    if (delta < 0) container_->frame = containerViewFrame_.offsetBy(0, delta);
    else container_->frame = containerViewFrame_;
}

}  // namespace larch
