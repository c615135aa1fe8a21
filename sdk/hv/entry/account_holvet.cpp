// The real account SDK backend.
#include "sdk/hv/entry/account_holvet.h"

#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/entry/orientation_mask.h"
#include "sdk/hv/pay/cashier.h"
#include "sdk/hv/usercenter/user_centre_tab_bar.h"

#include "platform/foundation/url_session_cache.h"
#include "platform/ui/application.h"

#include <filesystem>

namespace hv {

// Joins login, payment, role reports and logout to one set of shared parts that the constructor
// builds: stored values, transport, requests and router. The settings are checked before
// construction, as the constructor itself does not check them. For a quick login the window tells
// the router that it has opened one, the router later stores the returned name and password and
// posts a notification, and the observer registered in the constructor makes the open window log
// in. The floating button is made at first need and shared by login and cashier.
std::unique_ptr<AccountHolvet> AccountHolvet::create(HolvetHost host) {
    if (const auto problem = settingsProblem(host.settings)) {
        if (host.log) host.log("HolvetSDK: the account server settings cannot serve: " + *problem);
        return nullptr;
    }
    return std::make_unique<AccountHolvet>(std::move(host));
}

// Members are initialised in the order the header declares them, and each uses earlier ones: the
// transport needs the session, the requests need the stored values and the transport, and all read
// the host, which must come first because the argument is moved into it. Reordering the
// declarations would hand out references to members not yet built.
AccountHolvet::AccountHolvet(HolvetHost host)
    : host_(std::move(host)),
      session_(host_.session),
      vale_({host_.bundleFolder, &host_.services.defaults(), &host_.services.secrets(), host_.systemVersion}),
      transport_(session_, host_.services.application().loop(), host_.settings, host_.log),
      requests_(RequestContext{vale_, transport_, host_.services.deviceIdentifier(), host_.log}),
      payPlug_(host_.paymentApp ? std::make_unique<HVPayPlug>(*host_.paymentApp, vale_, host_.log) : nullptr),
      router_(
          vale_, [this] { return host_.services.application().loop().nowSeconds(); },
          [this] { host_.services.application().notifications().post(HVLoginVC::kQuickLoginNotification); },
          host_.log) {
    // The observer captures this object, so the destructor must remove it. The window is held
    // weakly: a notification that arrives after the window has gone does nothing.
    quickObserver_ = host_.services.application().notifications().addObserver(
        HVLoginVC::kQuickLoginNotification, [this](const platform::Notification&) {
            if (auto window = login_.lock()) window->quickLogin();
        });
    // Without a payment bridge the router gets no handler, and it then ignores payment returns.
    if (payPlug_) router_.setPaymentReturn([this](std::string_view url) { return payPlug_->handlePaymentReturn(url); });
}

AccountHolvet::~AccountHolvet() {
    // Removed first, so that nothing posted during the rest of the teardown can call into a
    // half-destroyed object.
    host_.services.application().notifications().removeObserver(quickObserver_);
    if (button_) {
        button_->stopTimer();
        button_->removeFromSuperview();
    }
    // The locked pointer keeps the login window alive through the whole block, although the last
    // call takes away the root controller.
    if (auto window = login_.lock(); window && window->keyWindow()) {
        auto& app = host_.services.application();
        app.hide(*window->keyWindow());
        app.windows().remove(*window->keyWindow());
        app.setRootViewController(*window->keyWindow(), nullptr);
    }
}

std::shared_ptr<CXRHelperBtn> AccountHolvet::helperButton() {
    // A failed creation is not remembered: the pointer stays null and the next call tries again.
    // The set-up below runs once per button, and a new button starts hidden.
    if (!button_) {
        button_ = CXRHelperBtn::create(host_.services, requests_);
        if (button_) {
            button_->log = host_.log;
            button_->userCentreFactory =
                userCentreFactory({host_.services, vale_, transport_, requests_, host_.settings.boxAppScheme, button_,
                                   host_.tasksAppKey, host_.serviceChatAddress, [this] { loginOut(); }, host_.log});
            button_->hide();
        }
    }
    return button_;
}

void AccountHolvet::loadLoginView(LoginSuccess success, LoginFailure failure) {
    LoginWindowContext context{host_.services,
                               vale_,
                               transport_,
                               requests_,
                               host_.services.deviceIdentifier(),
                               [this] { return helperButton(); },
                               [this] { router_.quickLoginOpened(); },
                               host_.log};
    // Only a weak pointer is kept, so this object does not prolong the window's life. The helper
    // button is passed as a function, which delays making it until the window asks for one.
    login_ = HVLoginVC::loadAlterLoginVC(
        std::move(context),
        [success](OptionalText loginTime, OptionalText userName, OptionalText sign, OptionalText realName) {
            if (success) success(std::move(loginTime), std::move(userName), std::move(sign), std::move(realName));
        },
        [failure](const std::string& message, const std::string& code) {
            // The window gives its code as text while the SDK's face takes a number, and the two
            // arguments change places.
            if (failure) failure(static_cast<int>(leadingInteger(code)), message);
        });
}

void AccountHolvet::loadToPay(const PayRequest& order, PayResult success, PayResult failure) {
    // The host's own cashier takes precedence, even when the payment service's app is present, and
    // it then owns both callbacks.
    if (host_.openCashier) {
        host_.openCashier(order, std::move(success), std::move(failure));
        return;
    }
    if (!payPlug_) {
        log("HolvetSDK: no payment service's app; the order fails");
        if (failure) failure();
        return;
    }
    PayContext context{host_.services, RequestContext{vale_, transport_, host_.services.deviceIdentifier(), host_.log},
                       *payPlug_, pending_, helperButton(), host_.settings.boxAppScheme, host_.paymentAppScheme};
    const HVNewPayVC::Order cashierOrder{order.roleId, order.serverId, order.money, order.attach, order.productName,
                                         order.productDesc};
    // The cashier's texts are dropped here, because the callbacks of PayRequest orders take no
    // arguments.
    const auto opened = HVNewPayVC::loadToPayVC(
        std::move(context), cashierOrder,
        [success](const std::string&, const std::string&) {
            if (success) success();
        },
        [failure](const std::string&, const std::string&, const std::string&) {
            if (failure) failure();
        });
    // A cashier that did not open has to be reported here. The lambda above captured a copy of
    // `failure`, so the original can still be called.
    if (!opened && failure) failure();
}

void AccountHolvet::setUserInfo(const RoleReport& role, RoleResult result) {
    // The result is 2 when one of these five fields is empty, and nothing is sent; otherwise 1 for
    // success and 0 for failure. The attached text may be empty.
    if (role.roleId.empty() || role.roleName.empty() || role.roleLevel.empty() || role.zoneId.empty() ||
        role.zoneName.empty()) {
        if (result) result(2);
        return;
    }
    const nlohmann::json info{{"roleId", role.roleId},     {"roleName", role.roleName}, {"roleLevel", role.roleLevel},
                              {"zoneId", role.zoneId},     {"zoneName", role.zoneName}, {"ext", role.attach}};
    requests_.setRoleInfo(
        info, [result] { if (result) result(1); }, [result](const Field&) { if (result) result(0); });
}

// Passes the button as it is, possibly null, instead of calling helperButton(), so that logging
// out does not create one.
void AccountHolvet::loginOut() { logOutAccount(vale_, requests_, button_); }

void AccountHolvet::didFinishLaunching() {
    // The process's URL cache: the SDK's pictures and pages load through the services' session.
    host_.services.fetcher().session().setCache(std::make_shared<platform::UrlSessionCache>(
        kUrlCacheMemoryBytes, kUrlCacheDiskBytes, std::filesystem::path(host_.services.folders().caches()) / "nsurlcache"));
    log("HolvetSDK: launched");
}

void AccountHolvet::handleOpenUrl(std::string_view url) { router_.route(url); }

unsigned AccountHolvet::supportedInterfaceOrientations() const {
    // The property list is read again at each call; no result is kept.
    return orientationMaskOfBundle(host_.bundleFolder);
}

}  // namespace hv
