// HVSuTabBarVC: the user centre the floating button presents full screen. Five tabs, each a
// navigation stack: mine, welfare, tasks, strategies, customer service. It refuses dismissal
// requests addressed to itself except on the logout path, which runs the SDK's logout, reports
// it to the presenter and closes. Main thread only.
#pragma once

#include "sdk/hv/usercenter/user_centre_context.h"

#include "platform/ui/label.h"
#include "platform/ui/tab_bar_controller.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hv {

// The signed tasks address: the MD5 sign over the raw values, each value percent-encoded in the
// query. `deviceId` stands for the advertising identifier.
std::string tasksAddress(std::string_view baseAddress, const OptionalText& userName, std::string_view deviceId,
                         const OptionalText& gameId, std::string_view appKey, std::string_view timestamp);
std::string customerServiceAddress(std::string_view baseAddress, const OptionalText& userName,
                                   const OptionalText& channel, const OptionalText& appId);

// What the floating button makes at each tap: a new user centre whose logout reports through the
// button's block.
CXRHelperBtn::UserCentreFactory userCentreFactory(UserCentreContext context);

// Closes the user centre from a tab's root page and shows the floating button again unless the
// player hid it.
void closeUserCentre(platform::ui::ViewController& page, const UserCentreContext& context);

class HVSuTabBarVC : public platform::ui::TabBarController {
public:
    static constexpr const char* kTint = "#4988FD";

    explicit HVSuTabBarVC(UserCentreContext context);
    std::string_view kind() const override { return "HVSuTabBarVC"; }

    // Run once when the player logs out here; set by the presenter.
    std::function<void()> logoutBlock;
    bool isShouldDismiss() const { return isShouldDismiss_; }

    void viewDidLoad() override;
    void addChildVcs();
    void addChildViewController(std::shared_ptr<platform::ui::ViewController> page, std::string title,
                                std::string_view image, std::string_view selectedImage);
    // The home page's logout.
    void logoutStep();
    // Refused while nothing is presented on the tab bar, unless on the logout path.
    void dismiss(bool animated, std::function<void()> completion = {}) override;
    bool shouldAutorotate() const override { return false; }
    // Held landscape, the screen turns upright while the user centre shows.
    std::optional<platform::ui::Orientation> preferredOrientationForPresentation() const override {
        return platform::ui::Orientation::Portrait;
    }

    const std::string& tasksUrl() const { return tasksUrl_; }

private:
    UserCentreContext context_;
    bool isShouldDismiss_ = false;
    std::string tasksUrl_;
};

}  // namespace hv
