// The GL view: frame changes, layout passes and the drawable handed to the primary GL context.
#include "engine/core/ios/larch_eagl_view.h"

#include "engine/core/ios/eagl_context_scope.h"
#include "engine/core/native_context.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/services/textinput/text_input.h"

namespace larch {

// self_ is made in the initialiser list because setNeedsLayout, called in the body, takes a weak
// pointer from it. If no context has been set when the posted pass runs, that pass only clears the
// flag, so a context set later needs another layout request before it gets a drawable.
LarchEAGLView::LarchEAGLView(const ui::Rect& frame, float nativeScale, platform::RunLoop* loop)
    : frame_(frame), contentScaleFactor_(nativeScale), loop_(loop), self_(std::make_shared<LarchEAGLView*>(this)) {
    setupSurface();
    available_ = true;
    setNeedsLayout();
}

LarchEAGLView::~LarchEAGLView() = default;

bool LarchEAGLView::setupSurface() {
    opaque_ = true;
    discardFramebufferSupported_ = true;
    return true;
}

// Both steps truncate: a width of 333.7 points at scale 1.5 counts as 333, gives 499.5 and answers
// 499.
int LarchEAGLView::getWidth() const {
    return static_cast<int>(static_cast<float>(static_cast<int>(frame_.size.width)) * contentScaleFactor_);
}

int LarchEAGLView::getHeight() const {
    return static_cast<int>(static_cast<float>(static_cast<int>(frame_.size.height)) * contentScaleFactor_);
}

void LarchEAGLView::setFrame(const ui::Rect& frame) {
    if (frame == frame_) return;
    const ui::Rect old = frame_;
    frame_ = frame;
    // Only a change of both dimensions is passed on; games rely on a width-only change being quiet.
    if (nctx_ && static_cast<int>(frame.size.width) != static_cast<int>(old.size.width) &&
        static_cast<int>(frame.size.height) != static_cast<int>(old.size.height)) {
        // The sizes go out in whole points, without the content scale. A change from 320 x 480 to
        // 480 x 320 gets here; one to 320.9 x 500 does not, as its width still truncates to 320.
        StageMetrics::resize(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    }
    // Kept outside the condition: a change of one dimension alone still alters the drawable's
    // pixel size.
    setNeedsLayout();
}

void LarchEAGLView::layoutSubviews() {
    // Cleared before the early returns, so a pass that cannot run is dropped rather than retried,
    // and a request made during the pass can post a new one.
    needsLayout_ = false;
    if (!available_ || !nctx_ || frame_.size.width == 0 || frame_.size.height == 0) return;
    GLContext* gl = nctx_->glContext.get();
    if (!gl) return;
    // Entered only after every early return, so that each enter is paired with the exit below. The
    // context is made current and the layer sized before the drawable is attached.
    if (scope_) scope_->enterNativeContext();
    gl->makeCurrent();
    layer_.setSize(getWidth(), getHeight());
    gl->attachDrawable(layer_);
    if (scope_) scope_->exitNativeContext();
}

void LarchEAGLView::setNeedsLayout() {
    // Several requests before the loop turns share one posted pass. Without a loop the flag just
    // stays set until layoutIfNeeded or layoutSubviews is called.
    if (needsLayout_) return;
    needsLayout_ = true;
    if (!loop_) return;
    loop_->post([weak = std::weak_ptr<LarchEAGLView*>(self_)] {
        // The flag is tested again because layoutIfNeeded may already have run the pass.
        if (auto self = weak.lock(); self && (*self)->needsLayout_) (*self)->layoutSubviews();
    });
}

void LarchEAGLView::layoutIfNeeded() {
    if (needsLayout_) layoutSubviews();
}

void LarchEAGLView::touchesBegan(std::span<const TouchPoint> touches) {
    deliverTouches(touches, &TouchSystem::touchesBegan, true);
}

void LarchEAGLView::touchesMoved(std::span<const TouchPoint> touches) {
    deliverTouches(touches, &TouchSystem::touchesMoved, false);
}

void LarchEAGLView::touchesEnded(std::span<const TouchPoint> touches) {
    deliverTouches(touches, &TouchSystem::touchesEnded, false);
}

void LarchEAGLView::touchesCancelled(std::span<const TouchPoint> touches) {
    deliverTouches(touches, &TouchSystem::touchesCancelled, false);
}

// The one path behind the four touch handlers: entry picks the touch system's method, and
// beginning is true for touchesBegan alone.
void LarchEAGLView::deliverTouches(std::span<const TouchPoint> touches, void (TouchSystem::*entry)(const TouchBatch&),
                                   bool beginning) {
    if (!nctx_ || !nctx_->touchSystem) return;
    if (scope_) scope_->enterNativeContext();
    const TouchBatch batch = TouchBatch::fromTouches(touches, contentScaleFactor_);
    TextInput* textInput = nctx_->textInputSystem.get();
    // Done before the touch system gets the batch, so the editing is told to end before the game
    // handles the touch.
    if (beginning && textInput && textInput->mode() != TextInput::kKeyboardBar) textInput->hide();
    (nctx_->touchSystem.get()->*entry)(batch);
    if (scope_) scope_->exitNativeContext();
}

// With the context link gone, later touches and layout passes return early. A pass already posted
// still runs, but only clears the flag.
void LarchEAGLView::destroy() {
    available_ = false;
    nctx_ = nullptr;
}

}  // namespace larch
