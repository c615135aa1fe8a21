// The floating button: dragging, snapping to edges, opening the user centre, and the heartbeat.
#include "sdk/hv/float/helper_button.h"

#include "sdk/hv/float/game_over_view.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/ui/top_window.h"

#include "platform/ui/application.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace hv {

namespace ui = platform::ui;

namespace {

// Turns touches into either a drag or a tap: moves go through touch(), and the release runs
// endDo(), which opens the user centre or picks a near edge and animates the button there. Status
// 0 means docked and 1 means standing clear of the edges; the edge tests compare the centre
// exactly with 0, W_ and H_, which are fixed at construction. The heartbeat runs apart from all
// this, from startTimer() until stopTimer() or a reply that ends the play time.
constexpr const char* kRightImage = "hv_suIcon_right.png";
constexpr const char* kLeftImage = "hv_suIcon_left.png";
constexpr const char* kCenterImage = "hv_suIcon_center.png";
constexpr double kDockedAlpha = 0.5;
// Must differ from kDockedAlpha: touch() reads the alpha to learn whether the button still has its
// docked look, and equal values would set the look again on every move.
constexpr double kDraggedAlpha = 0.51;
// Points per second of a move to a new centre.
constexpr double kMoveSpeed = 600;

}  // namespace

std::shared_ptr<CXRHelperBtn> CXRHelperBtn::create(ui::AppServices& services, AccountRequests& requests) {
    ui::Window* window = CXRWindowManager::topWindow(services.application());
    if (!window) return nullptr;
    auto button = std::make_shared<CXRHelperBtn>(services, requests, window->bounds().size);
    window->addSubview(button);
    button->recordScreenStatus();
    return button;
}

CXRHelperBtn::CXRHelperBtn(ui::AppServices& services, AccountRequests& requests, ui::Size windowSize)
    : services_(services), requests_(requests), W_(windowSize.width), H_(windowSize.height) {
    setAccessibilityId(std::string(kId));
    // The centre lands on the right edge, at (W_, 75), so half of the 60-point width hangs
    // outside; the 30-point inset keeps the image in the half that shows.
    setFrame({{W_ - 30, 30}, {60, 90}});
    setLook(kRightImage, {0, 0, 0, 30}, kDockedAlpha);
    status_ = 0;
    addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { endDo(); });
}

CXRHelperBtn::~CXRHelperBtn() = default;

void CXRHelperBtn::setLook(std::string_view image, ui::Insets insets, double alpha) {
    setImage(services_.images(), sdkImageName(services_, image));
    setImageEdgeInsets(insets);
    setAlpha(alpha);
}

void CXRHelperBtn::setStatus(std::int32_t status) {
    status_ = status;
    moveWhenTouchToChangesStatus();
}

bool CXRHelperBtn::dockedAtEdge() const {
    const ui::Point c = center();
    return status_ == 0 && (c.x == 0 || c.x == W_ || c.y == 0 || c.y == H_);
}

void CXRHelperBtn::recordScreenStatus() {
    screenFlag_ = H_ > W_ ? 1 : 0;
    moveWhenTouchToChangesStatus();
}

void CXRHelperBtn::touch(ui::TouchPhase phase, ui::Point p) {
    // Began, ended and other phases stay with Button, which raises the TouchUpInside that endDo()
    // waits for.
    if (phase != ui::TouchPhase::Moved) {
        Button::touch(phase, p);
        return;
    }
    // The point arrives in the button's own coordinates, while the centre is measured in the
    // superview's.
    const ui::Point at = convertPoint(p, superview());
    // touchCount_ has three stages: 0 swallows the first move, 1 waits for a real drag, 2 follows
    // the finger. endDo() sets it back to 0.
    if (touchCount_ == 0) {
        touchCount_ = 1;
        return;
    }
    if (touchCount_ == 1) {
        // The distance counts from the button's centre, not from where the finger went down. With
        // the centre at (400, 75), a finger at (385, 75) is still a tap and one at (365, 75)
        // starts the drag.
        if (std::hypot(at.x - center().x, at.y - center().y) < 30) return;
        touchCount_ = 2;
    }
    if (alpha() == kDockedAlpha) setLook(kCenterImage, {}, kDraggedAlpha);
    isMoving_ = true;
    btnAnimations_ = kNone;
    starMoveToCenter(at);
}

void CXRHelperBtn::endDo() {
    touchCount_ = 0;
    recordScreenStatus();
    if (!isMoving_) {
        doShowHelperVC();
        return;
    }
    isMoving_ = false;
    btnAnimations_ = checkingDirection();
    startAnimation(btnAnimations_);
}

// A side within 60 points wins unless the top or bottom is strictly nearer; away from both sides,
// top and bottom need less than 60. In a 400 by 800 window a centre at (370, 780) is 30 from the
// right and 20 from the bottom, giving kBottom, while (370, 400) gives kRight.
std::int32_t CXRHelperBtn::checkingDirection() const {
    const double cx = center().x, cy = center().y;
    const double left = cx, top = cy;
    const double right = static_cast<float>(W_ - cx), bottom = static_cast<float>(H_ - cy);
    if (right <= 60) return bottom < right ? kBottom : top < right ? kTop : kRight;
    if (left <= 60) return top < left ? kTop : bottom < left ? kBottom : kLeft;
    return bottom < 60 ? kBottom : top < 60 ? kTop : kNone;
}

void CXRHelperBtn::startAnimation(std::int32_t edge) {
    if (edge == kNone) {
        status_ = 1;
        return;
    }
    // Docked is assumed first; the branches below that stop 60 points short of the edge set the
    // status back to 1. The block borrows edge by reference, so it has to run before this method
    // returns.
    status_ = 0;
    services_.application().animator().animate(0.1, [&] {
        ui::Point c = center();
        switch (edge) {
        case kLeft: {
            ui::Window* key = services_.application().keyWindow();
            const bool homeIndicator = key && services_.application().windows().safeInsets(*key).bottom > 0;
            // In a window that is not taller than wide, with a bottom safe inset, the left edge is
            // not used for docking: the button stops at x 60 and keeps its current look. Without a
            // key window the inset counts as absent.
            if (homeIndicator && screenFlag_ == 0) {
                c.x = 60;
                status_ = 1;
            } else {
                c.x = 0;
                setLook(kLeftImage, {0, 30, 0, 0}, kDockedAlpha);
            }
            break;
        }
        case kTop:
            // A portrait window keeps the button 60 points below the top; otherwise it goes half
            // outside, with its look unchanged.
            if (screenFlag_ == 1) {
                c.y = 60;
                btnAnimations_ = kNone;
                status_ = 1;
            } else {
                c.y = 0;
            }
            break;
        case kRight:
            c.x = W_;
            setLook(kRightImage, {0, 0, 0, 30}, kDockedAlpha);
            break;
        default:
            c.y = H_;
            break;
        }
        setCenter(c);
    });
}

void CXRHelperBtn::moveWhenTouchToChangesStatus() {
    // Only an undocked button is pulled in. The tests are not exclusive, so a corner is corrected
    // on both axes: (400, 800) in a 400 by 800 window goes to (340, 800) and then (340, 740), each
    // test reading the centre anew.
    if (status_ != 1) return;
    if (center().x == 0) starMoveToCenter({60, center().y});
    if (center().x == W_) starMoveToCenter({W_ - 60, center().y});
    if (center().y == H_) starMoveToCenter({center().x, H_ - 60});
    if (center().y == 0) starMoveToCenter({center().x, 60});
}

void CXRHelperBtn::starMoveToCenter(ui::Point to) {
    const double distance = std::hypot(to.x - center().x, to.y - center().y);
    // The duration follows the distance, so the speed stays the same: 300 points take half a
    // second.
    services_.application().animator().animate(distance / kMoveSpeed, [&] { setCenter(to); });
}

void CXRHelperBtn::doShowHelperVC() {
    if (!userCentreFactory) return;  // no user centre in this build: the button stays
    ui::Window* window = CXRWindowManager::topWindow(services_.application());
    auto root = window ? services_.application().rootViewController(*window) : nullptr;
    // Window and root controller are checked before hide(), so a tap that finds neither leaves the
    // button on screen.
    if (!root) return;
    hide();
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto centre = userCentreFactory([weak] {
        // The user centre may outlive the button, so it holds no ownership. The locked pointer
        // keeps the button alive through logoutFromUserCentre(), even if FailedBlock drops another
        // reference.
        if (auto self = weak.lock()) static_cast<CXRHelperBtn&>(*self).logoutFromUserCentre();
    });
    if (!centre) return;
    centre->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    root->present(std::move(centre), true);
}

void CXRHelperBtn::logoutFromUserCentre() {
    if (FailedBlock) FailedBlock("注销", "-9");
    stopTimer();
}

void CXRHelperBtn::startTimer() {
    if (log) log("开启定时器");
    requestTimer();
}

void CXRHelperBtn::requestTimer() {
    // A running heartbeat goes first, so two never report side by side.
    stopTimer();
    // The number travels with each report. If heartbeat 1's reply arrives after a new login
    // started heartbeat 2, minorsStop(1) leaves the new timer running.
    const std::uint64_t heartbeat = ++heartbeats_;
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The first tick comes one interval after the start; the tick at the start would only count.
    timer_ = std::make_unique<platform::Timer>(
        services_.application().loop(), kHeartbeatSeconds, true, [this, weak, heartbeat](platform::Timer&) {
            requests_.uploadOnlineTime([weak, heartbeat](const Field&) {
                if (auto self = weak.lock()) static_cast<CXRHelperBtn&>(*self).minorsStop(heartbeat);
            });
        });
}

void CXRHelperBtn::minorsStop(std::uint64_t heartbeat) {
    // Only the heartbeat that sent the report stops; a later one (after a new login) runs on.
    if (heartbeat == heartbeats_ && timer_) timer_->invalidate();
    // cover_ does not own the notice, so it tells whether one still exists; a repeated report then
    // adds no second layer.
    if (!cover_.expired()) return;
    ui::Window* window = CXRWindowManager::topWindow(services_.application());
    if (!window) return;
    auto cover = std::make_shared<HVGameOverView>(services_, services_.application().windows().screen().bounds);
    cover_ = cover;
    window->addSubview(std::move(cover));
}

void CXRHelperBtn::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void CXRHelperBtn::describe(nlohmann::json& out) const {
    Button::describe(out);
    out["status"] = status_;
    out["btnAnimations"] = btnAnimations_;
    out["heartbeat"] = timerRunning();
}

}  // namespace hv
