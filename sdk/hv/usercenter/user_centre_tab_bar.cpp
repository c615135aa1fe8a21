// The user centre's tab bar, its signed addresses and the SDK's logout.
#include "sdk/hv/usercenter/user_centre_tab_bar.h"

#include "sdk/hv/usercenter/user_home.h"

#include "sdk/hv/community/strategies.h"
#include "sdk/hv/community/welfare_tab.h"

#include "sdk/hv/core/string_helpers.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/page_bases.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/foundation/percent_encoding.h"
#include "platform/ui/button.h"

namespace hv {

namespace ui = platform::ui;

namespace {

// Escapes everything outside the unreserved set, so a value holding a separator cannot split the
// query: "a&b" goes out as "a%26b".
std::string encoded(std::string_view value) { return platform::percentEncode(value, platform::PercentSet::Unreserved); }

// An absent value becomes an empty one, so its parameter name still appears in the query, as in
// "gameid=&logintime=...".
std::string encodedOrEmpty(const OptionalText& value) { return encoded(value.value_or("")); }

}  // namespace

// The name is resolved once, so the sign and the query agree even when it is absent. The app key
// enters only the hash and is never written into the address. The path is appended directly, so
// the base address has to end with its slash.
std::string tasksAddress(std::string_view baseAddress, const OptionalText& userName, std::string_view deviceId,
                         const OptionalText& gameId, std::string_view appKey, std::string_view timestamp) {
    const std::string user = userName.value_or("");
    // The order of the three fields is part of the sign, and they are hashed before any escaping.
    // For name "a b", key "K" and time "100" the input is "username=a b&appkey=K&logintime=100",
    // while the query carries "username=a%20b".
    const std::string sign = md5String("username=" + user + "&appkey=" + std::string(appKey) + "&logintime=" +
                                       std::string(timestamp));
    return std::string(baseAddress) + "Agreement/rw?username=" + encoded(user) + "&device=ios&imel=" +
           encoded(deviceId) + "&gameid=" + encodedOrEmpty(gameId) + "&logintime=" + encoded(timestamp) + "&sign=" + sign;
}

// Unlike the tasks address this one carries no sign or timestamp, so equal inputs give an equal
// address.
std::string customerServiceAddress(std::string_view baseAddress, const OptionalText& userName,
                                   const OptionalText& channel, const OptionalText& appId) {
    return std::string(baseAddress) + "sdkservicesdk/sdk_kefu_index?username=" + encodedOrEmpty(userName) +
           "&type=ios&cpsId=" + encodedOrEmpty(channel) + "&appid=" + encodedOrEmpty(appId);
}

// The factory owns one context and copies it into a new controller at each call. The logout block
// is in place before the controller is handed out, so it is set before anyone can present the
// page.
CXRHelperBtn::UserCentreFactory userCentreFactory(UserCentreContext context) {
    return [context = std::move(context)](std::function<void()> logout) -> std::shared_ptr<ui::ViewController> {
        auto centre = std::make_shared<HVSuTabBarVC>(context);
        centre->logoutBlock = std::move(logout);
        return centre;
    };
}

void closeUserCentre(ui::ViewController& page, const UserCentreContext& context) {
    closeUserCentre(page, context.button, context.vale);
}

// The button is held weakly: if it is already gone, only the hiding is skipped and the account is
// still logged out.
void logOutAccount(ShareVale& vale, AccountRequests& requests, const std::weak_ptr<CXRHelperBtn>& button) {
    if (auto shown = button.lock()) {
        shown->hide();
        shown->stopTimer();
    }
    // Issued before the password, token and sid are cleared, so the session values are still in
    // the shared state when the request is made. The user name is not cleared here.
    requests.logout();
    vale.setLoginStyle(2);
    vale.setPassWord(std::nullopt);
    vale.setLoginToken(std::nullopt);
    vale.setSid(std::nullopt);
}

// The base class is initialised before the members, so the image source is read from the parameter
// before the move empties it.
HVSuTabBarVC::HVSuTabBarVC(UserCentreContext context)
    : TabBarController(&context.services.images()), context_(std::move(context)) {}

void HVSuTabBarVC::viewDidLoad() {
    TabBarController::viewDidLoad();
    // The bar's white background with a line of 250/255 grey along its top edge.
    tabBar().setBackgroundColor(ui::Color::white());
    tabBar().setShadowColor(ui::Color::rgb(250, 250, 250, 1));
    // Moved up one point with no blur, the shadow shows only as a sharp one-point strip above the
    // bar.
    tabBar().setShadowOffset({0, -1});
    tabBar().setShadowRadius(0);
    tabBar().setShadowOpacity(1);
    setTintColor(colorWithHexString(kTint));
    view()->setBackgroundColor(ui::Color::white());
    addChildVcs();
}

// The order of the calls below is the order of the tabs. The controller must already be owned by a
// shared_ptr, because weak_from_this yields nothing usable before that.
void HVSuTabBarVC::addChildVcs() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto home = std::make_shared<HVSuUserVC>(context_);
    // The home page is owned by this controller, so a strong capture here would form a cycle and
    // keep both alive.
    home->logoutBlock = [weak] {
        if (auto self = weak.lock()) static_cast<HVSuTabBarVC&>(*self).logoutStep();
    };
    addChildViewController(home, "我的", "hv_tabbar_one0", "hv_tabbar_one1");
    addChildViewController(std::make_shared<HVSuWelfareVC>(context_.listContext()), "福利", "hv_tabbar_two0",
                           "hv_tabbar_two1");

    // Read once and used for both the sign and the query. The address is built with the tabs and
    // then kept, so it carries the time at which they were built.
    const std::string timestamp = getNowTimeTimestamp(context_.services.wallClock());
    tasksUrl_ = tasksAddress(context_.transport.settings().baseAddress, context_.vale.userName(),
                             context_.services.deviceIdentifier().value(), context_.vale.gameID(),
                             context_.tasksAppKey, timestamp);
    auto tasks = std::make_shared<HVSuWebVC>(context_.webContext());
    tasks->name = "任务";
    tasks->url = tasksUrl_;
    addChildViewController(tasks, "任务", "hv_tabbar_three0", "hv_tabbar_three1");

    // Made with an empty go-back action because the real one needs a weak pointer to the page,
    // which exists only after construction.
    auto strategies = std::make_shared<HVSuStrategyVC>(context_.listContext(), std::function<void()>());
    std::weak_ptr<ui::ViewController> weakStrategies = strategies;
    // The context is captured by copy, so closing does not depend on reaching this controller; the
    // page is weak because it stores this block itself.
    strategies->setGoBack([weakStrategies, context = context_] {
        if (auto page = weakStrategies.lock()) closeUserCentre(*page, context);
    });
    addChildViewController(strategies, "攻略", "hv_tabbar_four0", "hv_tabbar_four1");

    auto service = std::make_shared<HVSuWebVC>(context_.webContext());
    service->name = "客服";
    service->url = customerServiceAddress(context_.transport.settings().baseAddress, context_.vale.userName(),
                                          context_.vale.chanelid(), context_.vale.appID());
    addChildViewController(service, "客服", "hv_tabbar_five0", "hv_tabbar_five1");
    setSelectedIndex(0);
}

void HVSuTabBarVC::addChildViewController(std::shared_ptr<ui::ViewController> page, std::string title,
                                          std::string_view image, std::string_view selectedImage) {
    // Both the page and its navigation stack get the item. The page's comes first, since the page
    // is moved into the stack on the next line, and it copies the title, which is moved only at
    // its last use.
    page->setTabBarItem({title, sdkImageName(context_.services, image), sdkImageName(context_.services, selectedImage)});
    auto nav = std::make_shared<HVNavigationController>(context_.services, std::move(page));
    nav->setTabBarItem({std::move(title), sdkImageName(context_.services, image),
                        sdkImageName(context_.services, selectedImage)});
    addChild(std::move(nav));
}

// Runs the logout, then tells the presenter, then closes.
void HVSuTabBarVC::logoutStep() {
    // The callbacks may drop the last outside reference to this controller; this one keeps it
    // alive until the method returns.
    auto keep = shared_from_this();
    // Must be set before the dismiss call below, which would otherwise be refused.
    isShouldDismiss_ = true;
    if (context_.loginOut) context_.loginOut();
    if (logoutBlock) logoutBlock();
    dismiss(true);
}

// A request passes if something is presented on the tab bar or the logout path has set its flag. A
// refused request is logged and its completion is not run.
void HVSuTabBarVC::dismiss(bool animated, std::function<void()> completion) {
    if (!presentedViewController() && !isShouldDismiss_) {
        context_.logLine("user centre: dismissal refused");
        return;
    }
    TabBarController::dismiss(animated, std::move(completion));
}

}  // namespace hv
