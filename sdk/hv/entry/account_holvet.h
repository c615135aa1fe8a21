// The account SDK's real backend: one session per process holding the shared state, the request
// layer, the floating button, the open login window and the URL-return router, behind the
// HolvetSDK face that the props-mall core calls. Main thread only.
#pragma once

#include "sdk/hv/bridge/holvet_sdk.h"
#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"
#include "sdk/hv/entry/holvet_host.h"
#include "sdk/hv/entry/url_return_router.h"
#include "sdk/hv/float/helper_button.h"
#include "sdk/hv/login/login_window.h"
#include "sdk/hv/pay/pay_context.h"
#include "sdk/hv/pay/pay_plug.h"

#include <memory>

namespace hv {

class AccountHolvet final : public HolvetSDK {
public:
    // The URL cache set up at launch.
    static constexpr std::size_t kUrlCacheMemoryBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kUrlCacheDiskBytes = 32 * 1024 * 1024;

    // Null, with the reason logged, when the settings cannot serve.
    static std::unique_ptr<AccountHolvet> create(HolvetHost host);
    explicit AccountHolvet(HolvetHost host);
    ~AccountHolvet() override;

    void loadLoginView(LoginSuccess success, LoginFailure failure) override;
    void loadToPay(const PayRequest& order, PayResult success, PayResult failure) override;
    void setUserInfo(const RoleReport& role, RoleResult result) override;
    void loginOut() override;
    void didFinishLaunching() override;
    void handleOpenUrl(std::string_view url) override;
    unsigned supportedInterfaceOrientations() const override;

    ShareVale& vale() { return vale_; }
    UrlReturnRouter& router() { return router_; }
    // The one payment bridge; null without the payment service's app.
    HVPayPlug* payPlug() { return payPlug_.get(); }
    // The floating button, made on the top window at first need; null without a window.
    std::shared_ptr<CXRHelperBtn> helperButton();
    // The open login window, or null.
    std::shared_ptr<HVLoginVC> loginWindow() const { return login_.lock(); }

private:
    void log(const std::string& line) const {
        if (host_.log) host_.log(line);
    }

    HolvetHost host_;
    platform::UrlSession session_;
    ShareVale vale_;
    Transport transport_;
    AccountRequests requests_;
    std::unique_ptr<HVPayPlug> payPlug_;
    PendingOrder pending_;
    UrlReturnRouter router_;
    std::shared_ptr<CXRHelperBtn> button_;
    std::weak_ptr<HVLoginVC> login_;
    // The open login window answers a quick-login return by logging in with it.
    platform::NotificationCenter::Token quickObserver_ = 0;
};

}  // namespace hv
