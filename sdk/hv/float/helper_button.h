// CXRHelperBtn: the floating button over the game after a login. It is dragged anywhere, snaps to
// the near edge (half hidden at most edges), and a tap opens the user centre. It also owns the
// play-time heartbeat: every 120 s of the loop's clock it reports online time, and when the server
// says a minor's time is used up it stops and covers the game with HVGameOverView.
// The SDK session owns the one button; main thread only.
#pragma once

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/reply_models.h"

#include "platform/runloop/timer.h"
#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hv {

class HVGameOverView;

class CXRHelperBtn : public platform::ui::Button {
public:
    static constexpr std::string_view kId = "hv.floatButton";
    static constexpr double kHeartbeatSeconds = 120;
    // Edges of btnAnimations.
    enum Edge : std::int32_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3, kNone = 4 };
    using FailureBlock = std::function<void(const std::string& message, const std::string& code)>;
    // Makes the user centre, given the block it calls when the player logs out there.
    using UserCentreFactory = std::function<std::shared_ptr<platform::ui::ViewController>(std::function<void()> logout)>;

    // Made on the top window (CXRWindowManager::topWindow), docked right, recording that window's
    // size; null without a window.
    static std::shared_ptr<CXRHelperBtn> create(platform::ui::AppServices& services, AccountRequests& requests);
    CXRHelperBtn(platform::ui::AppServices& services, AccountRequests& requests, platform::ui::Size windowSize);
    ~CXRHelperBtn() override;
    std::string_view kind() const override { return "CXRHelperBtn"; }

    void show() { setHidden(false); }
    void hide() { setHidden(true); }

    std::int32_t status() const { return status_; }
    // Status 0 with its centre on an edge of its window.
    bool dockedAtEdge() const override;
    void setStatus(std::int32_t status);
    std::int32_t btnAnimations() const { return btnAnimations_; }
    std::int32_t screenFlag() const { return screenFlag_; }
    bool isMoving() const { return isMoving_; }
    std::int32_t touchCount() const { return touchCount_; }

    void recordScreenStatus();
    void endDo();
    std::int32_t checkingDirection() const;
    void startAnimation(std::int32_t edge);
    void moveWhenTouchToChangesStatus();
    void starMoveToCenter(platform::ui::Point center);

    // Hides the button and presents the user centre from the top window's root controller.
    void doShowHelperVC();
    // What the user centre's logout does: the failure block hears "注销" / "-9", the heartbeat stops.
    void logoutFromUserCentre();
    UserCentreFactory userCentreFactory;
    FailureBlock FailedBlock;
    std::optional<LoginResult> loginData;
    LogHook log;

    // Starts the heartbeat, cancelling a running one first.
    void startTimer();
    void requestTimer();
    // Cancels and clears the heartbeat (the SDK's logout).
    void stopTimer();
    bool hasTimer() const { return timer_ != nullptr; }
    bool timerRunning() const { return timer_ && timer_->isValid(); }

    void touch(platform::ui::TouchPhase phase, platform::ui::Point p) override;
    void describe(nlohmann::json& out) const override;

private:
    void setLook(std::string_view image, platform::ui::Insets insets, double alpha);
    void minorsStop(std::uint64_t heartbeat);

    platform::ui::AppServices& services_;
    AccountRequests& requests_;
    const double W_;
    const double H_;
    std::int32_t status_ = 0;
    std::int32_t btnAnimations_ = kNone;
    std::int32_t screenFlag_ = 0;
    bool isMoving_ = false;
    std::int32_t touchCount_ = 0;
    std::unique_ptr<platform::Timer> timer_;
    // Numbers each heartbeat, so a report's stop reaches only the one that sent it.
    std::uint64_t heartbeats_ = 0;
    std::weak_ptr<HVGameOverView> cover_;
};

}  // namespace hv
