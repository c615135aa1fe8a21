// The user centre on a window's root controller, its requests against the fake account server,
// the floating button that opens it, and readers for toasts and requests.
#pragma once

#include "sdk/hv/usercenter/user_centre_tab_bar.h"
#include "sdk/hv/usercenter/user_home.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hv::testing {

struct CentreKit : UiServices {
    static constexpr const char* kUser = "player01";
    static constexpr const char* kTasksKey = "TASKKEY12345";
    static constexpr const char* kChat = "http://chat.invalid/service";

    SdkFixture sdk;
    AccountRequests requests{sdk.context()};
    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<CXRHelperBtn> button;
    std::vector<std::string> steps;
    std::vector<std::string> logLines;

    CentreKit() {
        sdk.fake.addAccount(kUser, "secret99");
        sdk.vale.setUserName(std::string(kUser));
        f.app.setRootViewController(window(), root);
        loop().runUntilIdle();
        button = CXRHelperBtn::create(*services, requests);
    }

    UserCentreContext context() {
        return UserCentreContext{
            *services, sdk.vale, *sdk.transport, requests, "holvetbox", button, kTasksKey, kChat,
            [this] {
                steps.push_back("loginOut");
                logOutAccount(sdk.vale, requests, button);
            },
            [this](std::string_view line) { logLines.emplace_back(line); }};
    }

    // Presents a new user centre from the root controller and waits for its home page's data.
    std::shared_ptr<HVSuTabBarVC> open(bool waitForHome = true) {
        auto centre = std::make_shared<HVSuTabBarVC>(context());
        centre->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
        root->present(centre, false);
        loop().runUntilIdle();
        if (waitForHome) {
            EXPECT_TRUE(sdk.pumpUntil([&] { return !home(*centre).dic().empty(); }));
            loop().runUntilIdle();
        }
        return centre;
    }
    static platform::ui::NavigationController& tab(HVSuTabBarVC& centre, size_t index) {
        return static_cast<platform::ui::NavigationController&>(*centre.viewControllers().at(index));
    }
    static HVSuUserVC& home(HVSuTabBarVC& centre) {
        return static_cast<HVSuUserVC&>(*tab(centre, 0).viewControllers().front());
    }

    static std::optional<std::string> lastToast(platform::ui::View& on) {
        std::optional<std::string> text;
        for (const auto& v : on.subviews())
            if (v->kind() == "CXRMessage")
                text = static_cast<platform::ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
        return text;
    }
    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : sdk.fake.transcript()) n += r.path == path;
        return n;
    }
    // Replies to the path that reached the client, answered or failed (the transport logs each
    // one in the task that runs its block).
    size_t replies(const std::string& path) const {
        size_t n = 0;
        for (const auto& line : sdk.logLines)
            n += line.find("/" + path) != std::string::npos &&
                 (line.find(" -> ") != std::string::npos || line.find(" failed") != std::string::npos ||
                  line.find(" error = ") != std::string::npos);
        return n;
    }
    // Waits for `count` replies to the path in all, then lets the page's loop settle.
    bool waitForReplies(const std::string& path, size_t count) {
        const bool ok = sdk.pumpUntil([&] { return replies(path) >= count; });
        loop().runUntilIdle();
        return ok;
    }
    // Answers the newest alert with the button, its field holding `text`.
    void answerAlert(size_t button, const std::string& text = {}) {
        auto& alerts = services->alerts();
        ASSERT_FALSE(alerts.shown().empty());
        const auto id = alerts.shown().back().id;
        if (!alerts.shown().back().textFields.empty()) alerts.setFieldText(id, 0, text);
        ASSERT_TRUE(alerts.dismiss(id, button));
        loop().runUntilIdle();
    }
};

}  // namespace hv::testing
