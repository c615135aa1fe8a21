// A cashier over the fake account server on the application's own loop (manual clock), with the
// payment app stand-in, the plug routed from the URL entry, the floating button and the caller's
// blocks recorded.
#pragma once

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/pay/cashier.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/application.h"
#include "platform/ui/hud.h"
#include "platform/ui/label.h"
#include "tests/support/pump.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

namespace hv::testing {

// One call of either caller's block. The success block passes no code, so code stays empty on
// success.
struct Answer {
    bool success = false;
    std::string message, code, amount;
};

// Members are built in the order written and destroyed in reverse, and several hold references to
// earlier ones: requestContext needs transport and log, plug needs service and log. Keep that
// order when adding a member.
struct PayKit : UiServices {
    struct Route : platform::ui::ApplicationDelegate {
        // Null until the PayKit constructor sets it. openURL uses it unchecked, so it must be set
        // before the first URL arrives.
        HVPayPlug* plug = nullptr;
        bool openURL(platform::ui::Application&, std::string_view url, const nlohmann::json&) override {
            return plug->handlePaymentReturn(url);
        }
    };

    SdkFixture sdk;
    Transport transport{sdk.session, loop(), testSettings(sdk.http.url("/")), {}};
    std::vector<std::string> logs;
    // Captures this, so a log line written through any copy of the hook needs the kit to be alive.
    LogHook log = [this](std::string_view line) { logs.emplace_back(line); };
    RequestContext requestContext{sdk.vale, transport, sdk.device, log};
    AccountRequests accountRequests{requestContext};
    platform::pay::PaymentApp service{f.app};
    HVPayPlug plug{service, sdk.vale, log};
    PendingOrder pending;
    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<CXRHelperBtn> button;
    std::shared_ptr<Route> route = std::make_shared<Route>();
    std::vector<Answer> answers;

    // The delegate and root controller are in place before launch, and the loop is drained before
    // the floating button is created, so each test starts from an idle application.
    PayKit() {
        sdk.vale.setUserName(std::string("player"));
        sdk.vale.iosWapBoxUrl = std::string("https://box.example/wap");
        sdk.fake.addAccount("player", "pw");
        route->plug = &plug;
        f.app.setDelegate(route);
        f.app.setRootViewController(window(), root);
        f.app.launch();
        loop().runUntilIdle();
        button = CXRHelperBtn::create(*services, accountRequests);
        button->show();
    }
    ~PayKit() {
        // Pages still moving hold their controllers (and this kit's log) until the move ends.
        settle();
        // Dropping the root here, in the destructor's body, lets its controllers go while the
        // members they refer to still exist. The second settle runs whatever the removal has set
        // moving.
        f.app.setRootViewController(window(), nullptr);
        root.reset();
        settle();
    }

    PayContext context() { return PayContext{*services, requestContext, plug, pending, button, "holvetbox", "payapp"}; }
    // Sets the server's pay-way reply for later requests, so call it before opening the cashier.
    void setPayWays(nlohmann::json data, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json reply = {{"code", 1}, {"msg", "ok"}, {"data", std::move(data)}};
        // update overwrites equal keys, so extra can replace code, msg or data as well as add
        // fields.
        reply.update(extra);
        sdk.fake.setReply("pay/getPayWayios", reply);
    }
    // Opens a cashier for a fixed order with the given amount. Both blocks append to answers, so a
    // test can check the outcome and that it was reported once. The result may be null, and the
    // pay-way list may still be loading.
    std::shared_ptr<HVNewPayVC> open(const std::string& money = "6") {
        HVNewPayVC::Order order{"role-1", "server-1", money, "cp-data", "钻石", "一袋钻石"};
        auto cashier = HVNewPayVC::loadToPayVC(
            context(), order,
            [this](const std::string& message, const std::string& amount) {
                answers.push_back({true, message, "", amount});
            },
            [this](const std::string& message, const std::string& code, const std::string& amount) {
                answers.push_back({false, message, code, amount});
            });
        settle();
        return cashier;
    }
    // Opens the cashier and waits for its pay-way list.
    std::shared_ptr<HVNewPayVC> openLoaded(const std::string& money = "6") {
        auto cashier = open(money);
        // gtest's ASSERT macros need a void function, so a failure is recorded here and the null
        // pointer handed on for the caller to assert.
        EXPECT_TRUE(cashier);
        if (cashier) {
            // The loading HUD leaving the cashier's view is the sign that the list has arrived.
            EXPECT_TRUE(waitFor([&] { return !platform::ui::LoadingHud::find(*cashier->view()); }));
        }
        return cashier;
    }
    bool waitFor(const std::function<bool()>& done) { return larch::testing::pumpUntil(loop(), done); }
    // Advances the clock one second in 60 frame-sized steps, so that transitions run through. It
    // waits for no condition; use waitFor for anything that depends on a server reply.
    void settle() {
        for (int i = 0; i < 60; ++i) loop().advance(1.0 / 60);
    }
    // Counts exact path matches over the whole transcript, so the numbers are running totals.
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : sdk.fake.transcript()) n += r.path == path;
        return n;
    }
    // Gives a null value when the path was never requested. Calling value() on that throws, so
    // wait for the request first.
    nlohmann::json lastParams(const std::string& path) const {
        const auto r = sdk.fake.lastRequest(path);
        return r ? r->params : nlohmann::json();
    }
    bool shown(std::string_view id) { return platform::ui::testing::findShownView(f.app.windows(), id) != nullptr; }
    // A failed tap is recorded with its reason and also returned, so that a caller can stop with
    // ASSERT_TRUE.
    bool tap(std::string_view id) {
        const auto result = platform::ui::testing::tapView(f.app.windows(), id);
        EXPECT_TRUE(result) << result.failure;
        return static_cast<bool>(result);
    }
    // The latest toast's text inside the view.
    static std::optional<std::string> lastToast(platform::ui::View& view) {
        // Each match overwrites the one before, so the last toast among the direct subviews wins,
        // and nullopt means there is none.
        std::optional<std::string> text;
        for (const auto& v : view.subviews())
            if (v->kind() == "CXRMessage")
                text = static_cast<platform::ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
        return text;
    }
};

}  // namespace hv::testing
