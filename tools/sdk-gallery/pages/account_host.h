// One account-SDK session for a gallery page: an application on the gallery's loop with its
// services, the SDK's shared state, the fake account server on a loopback port of its own with the
// demo's account data (samples/app/fixtures) and the pictures it names, the real transport in
// front of it, and the payment bridge over the payment app stand-in. The page keeps the host
// (GalleryContext::keep) until it is drawn.
#pragma once

#include "tools/gallery-runner/gallery_runner.h"

#include "fake-account-server/fake_account_server.h"
#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/transport.h"
#include "sdk/hv/pay/pay_context.h"
#include "sdk/hv/pay/pay_plug.h"
#include "sdk/hv/usercenter/user_centre_context.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/pay/payment_app.h"
#include "platform/ui/app_services.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gallery {

// Links the account SDK's own bundle into an app bundle folder, as the app ships it.
void linkAccountSdkBundle(const std::filesystem::path& appBundle);

class AccountHost {
public:
    // A session whose state lives below the gallery's folder in `stateFolder`; the player is the
    // demo's "player01" of app "app-7", game "g-42", channel "agent-1".
    static std::shared_ptr<AccountHost> create(GalleryContext& context, const std::string& stateFolder);
    AccountHost(GalleryContext& context, const std::string& stateFolder);
    ~AccountHost();
    AccountHost(const AccountHost&) = delete;
    AccountHost& operator=(const AccountHost&) = delete;

    // False when the application cannot run (no services); the page then draws only its backdrop.
    bool ready() const { return services != nullptr; }

    // The gallery's window joins the application's windows as its key window with `root` over it.
    void show(platform::ui::Window& window, std::shared_ptr<platform::ui::ViewController> root);
    hv::PayContext payContext();
    hv::AccountListContext listContext();
    hv::UserCentreContext centreContext();
    // The page's own test of being ready, then no remote picture still loading; the host outlives
    // the test, as the page keeps it.
    std::function<bool()> withPictures(std::function<bool()> shown);
    // Controllers and views the page made, let go before the session they use.
    void hold(std::shared_ptr<void> thing) { held_.push_back(std::move(thing)); }

    platform::NotificationCenter center;
    platform::UrlOpener opener{[](std::string_view) { return false; }};
    platform::ui::Application app;
    std::unique_ptr<platform::ui::AppServices> services;
    hv::fake::FakeAccountServer fake;
    std::unique_ptr<hv::ShareVale> vale;
    std::unique_ptr<hv::Transport> transport;
    std::unique_ptr<hv::AccountRequests> requests;
    std::unique_ptr<platform::pay::PaymentApp> paymentApp;
    std::unique_ptr<hv::HVPayPlug> plug;
    hv::PendingOrder pending;

private:
    httplib::Server server_;
    std::thread serving_;
    platform::UrlSession session_;
    std::weak_ptr<platform::ui::Window> window_;
    std::vector<std::shared_ptr<void>> held_;
};

}  // namespace gallery
