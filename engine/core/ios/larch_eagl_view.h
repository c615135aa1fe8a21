// The view that shows the game: its layer's drawable gives the primary GL context the screen's
// colour storage at every layout, and its size changes reach the stage metrics and the game.
#pragma once

#include "engine/core/touch_system.h"
#include "platform/gles/gles.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/geometry.h"

#include <array>
#include <memory>
#include <span>

namespace larch {

class EAGLContextScope;
class NativeContext;

namespace ui = platform::ui;

class LarchEAGLView {
public:
    // The content scale becomes the screen's native scale; layout passes are posted to the loop
    // (none: only explicit layoutSubviews calls lay out).
    LarchEAGLView(const ui::Rect& frame, float nativeScale, platform::RunLoop* loop);
    ~LarchEAGLView();
    LarchEAGLView(const LarchEAGLView&) = delete;
    LarchEAGLView& operator=(const LarchEAGLView&) = delete;

    // The layer: opaque, not retained, RGBA8.
    bool setupSurface();

    void setCtx(NativeContext* context) { nctx_ = context; }
    NativeContext* getCtx() const { return nctx_; }
    // The scope that brackets the layout's GL work (the player's).
    void setContextScope(EAGLContextScope* scope) { scope_ = scope; }

    // Bounds in points, truncated, times the content scale, truncated.
    int getWidth() const;
    int getHeight() const;

    const ui::Rect& frame() const { return frame_; }
    // A new frame; when both whole dimensions change, the stage metrics and the game are resized.
    // A layout pass follows.
    void setFrame(const ui::Rect& frame);
    // Gives the layer's drawable (the frame's size in pixels) to the primary GL context.
    void layoutSubviews();
    // Asks for a layout pass on the next turn of the run loop.
    void setNeedsLayout();
    // Runs the pass asked for now, when one is pending.
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    void destroy();

    // The platform's touches of one event, positions in points within the view. Each handler,
    // when the view has a context with a touch system, hands them in pixels (times the content
    // scale) to the touch system inside the player's scope. Touches that begin first end the
    // editing of a text input other than the keyboard bar.
    void touchesBegan(std::span<const TouchPoint> touches);
    void touchesMoved(std::span<const TouchPoint> touches);
    void touchesEnded(std::span<const TouchPoint> touches);
    void touchesCancelled(std::span<const TouchPoint> touches);

    platform::GLDrawable& layer() { return layer_; }
    float contentScaleFactor() const { return contentScaleFactor_; }
    bool available() const { return available_; }
    bool opaque() const { return opaque_; }
    bool discardFramebufferSupported() const { return discardFramebufferSupported_; }
    const std::array<float, 4>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const std::array<float, 4>& color) { backgroundColor_ = color; }

private:
    // The context's touch system inside the scope, or nothing when there is none.
    void deliverTouches(std::span<const TouchPoint> touches, void (TouchSystem::*entry)(const TouchBatch&),
                        bool beginning);

    ui::Rect frame_;
    float contentScaleFactor_ = 1;
    platform::RunLoop* loop_;
    platform::GLDrawable layer_;
    NativeContext* nctx_ = nullptr;
    EAGLContextScope* scope_ = nullptr;
    bool available_ = false;
    bool opaque_ = false;
    bool discardFramebufferSupported_ = false;
    bool needsLayout_ = false;
    std::array<float, 4> backgroundColor_{0, 0, 0, 1};
    // Posted layout passes hold this weakly, so that they do nothing once the view is gone.
    std::shared_ptr<LarchEAGLView*> self_;
};

}  // namespace larch
