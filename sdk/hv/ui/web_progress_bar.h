// HVWebProgressLayer: the thin orange bar along the top of an SDK web page. It creeps towards 97%
// while the page loads, fills on finish and goes 0.25 s later. Main thread only.
#pragma once

#include "platform/runloop/timer.h"
#include "platform/ui/view.h"

#include <memory>

namespace hv {

class HVWebProgressLayer : public platform::ui::View {
public:
    static constexpr double kTickSeconds = 0.03;
    static constexpr double kStallAt = 0.97;
    static constexpr double kHideDelay = 0.25;

    // The bar is as wide as the screen (`screenWidth`); its timer is made paused.
    HVWebProgressLayer(platform::RunLoop& loop, const platform::ui::Rect& frame, double screenWidth);
    ~HVWebProgressLayer() override;
    std::string_view kind() const override { return "HVWebProgressLayer"; }

    void startLoad();
    void finishedLoad();
    void closeTimer();

    double strokeEnd() const { return strokeEnd_; }
    bool timerRunning() const { return timer_ && timer_->isValid() && !timer_->isPaused(); }

    void describe(nlohmann::json& out) const override;

private:
    void pathChanged();
    void setStrokeEnd(double end);

    platform::RunLoop& loop_;
    double screenWidth_;
    std::unique_ptr<platform::Timer> timer_;
    platform::DelayedCall hide_;
    std::shared_ptr<platform::ui::View> stroke_;
    double strokeEnd_ = 0;
    double plusWidth_ = 0.01;
};

}  // namespace hv
