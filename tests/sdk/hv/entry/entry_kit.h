// The real account SDK backend on an application with a manual clock, talking to the fake account
// server on loopback: the pieces every entry test starts from.
#pragma once

#include "sdk/hv/entry/account_holvet.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/pay/payment_app.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "tests/support/ui_hooks.h"

#include <filesystem>
#include <fstream>

namespace hv::testing {

struct EntryKit : UiServices {
    fake::FakeAccountServer fake{testKeyTable()};
    LoopbackHttpServer http;
    std::vector<std::string> logLines;
    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    platform::pay::PaymentApp payApp{f.app};
    std::unique_ptr<AccountHolvet> sdk;
    std::vector<std::string> successes;
    std::vector<std::pair<int, std::string>> failures;

    // `orientations`: the Info.plist's declared list as plist XML entries; none writes no file.
    explicit EntryKit(std::optional<std::string> orientations = std::nullopt) {
        const std::filesystem::path bundle = folder.path() / "bundle";
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "HV.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>HOLVET_APPID</key><string>app-7</string><key>HOLVET_GAMEID</key><string>g-42</string>"
               "<key>HOLVET_AGENT</key><string>agent-1</string></dict></plist>\n";
        if (orientations)
            std::ofstream(bundle / "Info.plist")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>UISupportedInterfaceOrientations</key><array>"
                << *orientations << "</array></dict></plist>\n";
        f.app.setRootViewController(window(), root);
        loop().runUntilIdle();
        fake.install(http.server());
        http.start();
        sdk = AccountHolvet::create(HolvetHost{*services, testSettings(http.url("/")), bundle.string(), "13.0", {},
                                               [this](std::string_view line) { logLines.emplace_back(line); }, {}, &payApp, "", "", ""});
        EXPECT_TRUE(sdk);
    }
    ~EntryKit() { sdk.reset(); }

    bool pump(const std::function<bool()>& done) { return larch::testing::pumpUntil(loop(), done); }
    // Moves the clock a frame at a time, `seconds` at most, and turns the loop until `done` holds:
    // the clock's cap keeps timers beyond the wait from firing, while the server's replies get the
    // pump's real time however few frames they came in.
    bool playUntil(const std::function<bool()>& done, double seconds = 5) {
        const double until = loop().nowSeconds() + seconds;
        return larch::testing::pumpUntil(
            [&] {
                if (loop().nowSeconds() < until) loop().advance(1.0 / 60);
                loop().runUntilIdle();
            },
            done);
    }
    void open() {
        sdk->loadLoginView(
            [this](MaybeText time, MaybeText name, MaybeText sign, MaybeText rz) {
                successes.push_back(time.value_or("-") + "|" + name.value_or("-") + "|" + sign.value_or("-") + "|" +
                                    rz.value_or("-"));
            },
            [this](int code, std::string message) { failures.emplace_back(code, std::move(message)); });
        loop().runUntilIdle();
    }
    HVLoginVC& login() { return *sdk->loginWindow(); }
    size_t sent(std::string_view path) const {
        size_t n = 0;
        for (const auto& r : fake.transcript()) n += r.path == path;
        return n;
    }
    // A request sent after everything before it and answered: what was sent before has arrived.
    void barrier() {
        int code = -1;
        sdk->setUserInfo({"r1", "role", "3", "z1", "zone", ""}, [&](int c) { code = c; });
        ASSERT_TRUE(pump([&] { return code >= 0; }));
    }
    std::optional<std::string> lastToast(platform::ui::View& on) const {
        std::optional<std::string> text;
        for (const auto& v : on.subviews())
            if (v->kind() == "CXRMessage")
                text = static_cast<platform::ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
        return text;
    }
    // Hands a signed order naming `order` to the payment app through the session's bridge; the
    // bridge's status texts go to `statuses`.
    void startPayment(const std::string& order, std::vector<std::string>& statuses) {
        HVPayPlug* plug = sdk->payPlug();
        ASSERT_TRUE(plug);
        plug->alipayInfo.signStr = nlohmann::json("out_trade_no=\"" + order + "\"&total_amount=\"6.00\"");
        plug->doPay([&statuses](unsigned, const std::string& status, const std::optional<PayError>&) {
            statuses.push_back(status);
        });
        ASSERT_TRUE(plug->paymentPending());
    }
    platform::ui::testing::HookResult tap(std::string_view id) {
        auto result = platform::ui::testing::tapView(f.app.windows(), id);
        loop().runUntilIdle();
        return result;
    }
};

}  // namespace hv::testing
