// The web page's loading bar.
#include "sdk/hv/ui/web_progress_bar.h"

#include <nlohmann/json.hpp>

namespace hv {

namespace ui = platform::ui;

HVWebProgressLayer::HVWebProgressLayer(platform::RunLoop& loop, const ui::Rect& frame, double screenWidth)
    : View(frame), loop_(loop), screenWidth_(screenWidth) {
    setAnchorPoint({0, 0.5});
    setFrame(frame);
    setUserInteractionEnabled(false);
    // The stroke: a line 2 points wide along y = 2, drawn up to the stroke end.
    stroke_ = makeView<ui::View>(ui::Rect{{0, 1}, {0, 2}});
    stroke_->setBackgroundColor({1, 127 / 255.0, 0, 1});
    addSubview(stroke_);
    timer_ = std::make_unique<platform::Timer>(loop_, kTickSeconds, true, [this](platform::Timer&) { pathChanged(); });
    timer_->pause();
}

HVWebProgressLayer::~HVWebProgressLayer() { closeTimer(); }

void HVWebProgressLayer::setStrokeEnd(double end) {
    strokeEnd_ = end;
    stroke_->setFrame({{0, 1}, {screenWidth_ * end, 2}});
}

void HVWebProgressLayer::pathChanged() {
    if (strokeEnd_ >= kStallAt) {
        timer_->pause();
        return;
    }
    setStrokeEnd(strokeEnd_ + plusWidth_);
    if (strokeEnd_ > 0.8) plusWidth_ = 0.001;
}

void HVWebProgressLayer::startLoad() {
    if (timer_) timer_->resume();
}

void HVWebProgressLayer::finishedLoad() {
    closeTimer();
    setStrokeEnd(1);
    hide_ = platform::DelayedCall(loop_, kHideDelay, [this] {
        // The superview may hold the last reference: keep this view until the call returns.
        auto self = shared_from_this();
        setHidden(true);
        removeFromSuperview();
    });
}

void HVWebProgressLayer::closeTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void HVWebProgressLayer::describe(nlohmann::json& out) const {
    View::describe(out);
    out["strokeEnd"] = strokeEnd_;
}

}  // namespace hv
