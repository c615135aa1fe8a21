// A list page in a navigation stack on the app's loop, its requests going to the fake account
// server through a transport on the same loop.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

namespace hv::testing {

struct ListKit : UiServices {
    SdkFixture sdk;
    std::vector<std::string> logs;
    Transport transport{sdk.session, loop(), testSettings(sdk.http.url("/")),
                        [this](std::string_view line) { logs.emplace_back(line); }};
    std::shared_ptr<platform::ui::NavigationController> nav;

    ListKit() {
        sdk.vale.setUserName(std::string("player01"));
        sdk.vale.setChanelid(std::string("cps-9"));
    }
    AccountListContext context() {
        return {*services,   sdk.vale, transport, [this](std::string_view line) { logs.emplace_back(line); },
                "holvetbox", {}};
    }
    // Shows the page as the root of a stack and waits for its first list request to be answered.
    template <typename Page>
    std::shared_ptr<Page> open(std::shared_ptr<Page> page, const std::string& listPath) {
        const size_t before = sent(listPath);
        nav = std::make_shared<platform::ui::NavigationController>(page);
        f.app.setRootViewController(window(), nav);
        EXPECT_TRUE(waitSent(listPath, before + 1));
        settle();
        return page;
    }
    bool waitFor(const std::function<bool()>& done) { return larch::testing::pumpUntil(loop(), done); }
    // Waits until `count` requests to the path have been sent, every transfer has ended and the
    // loop has handled what they posted.
    bool waitSent(const std::string& path, size_t count) {
        const bool ok = waitFor([&] { return sent(path) >= count && sdk.session.activeCount() == 0; });
        settle();
        return ok;
    }
    // Lets the transfers in flight end and their replies arrive, and the loop's deferred work and
    // animations run; a reply may start another transfer, which is waited for in the next round.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(waitFor([&] { return sdk.session.activeCount() == 0; })) << "a transfer never ended";
            for (int frame = 0; frame < 8; ++frame) loop().advance(1.0 / 60);
        }
    }
    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : sdk.fake.transcript()) n += r.path == path;
        return n;
    }
    nlohmann::json lastParams(const std::string& path) const {
        const auto r = sdk.fake.lastRequest(path);
        return r ? r->params : nlohmann::json();
    }
    // The newest toast's text on the view.
    static std::optional<std::string> lastToast(platform::ui::View& on) {
        std::optional<std::string> text;
        for (const auto& v : on.subviews())
            if (v->kind() == "CXRMessage")
                text = static_cast<platform::ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
        return text;
    }
    // Taps the centre of a shown row through the window's hit test.
    bool tapRow(platform::ui::TableView& table, int row) {
        table.layoutIfNeeded();
        auto* cell = table.cellForRow({0, row});
        if (!cell || cell->bounds().size.height <= 0) return false;
        const platform::ui::Point centre =
            cell->convertPoint({cell->bounds().size.width / 2, cell->bounds().size.height / 2}, nullptr);
        return f.app.windows().tap(centre);
    }
    static std::string labelText(platform::ui::View& in, std::string_view id) {
        auto* label = dynamic_cast<platform::ui::Label*>(in.viewWithAccessibilityId(id));
        return label ? label->text() : std::string("<no label>");
    }
};

}  // namespace hv::testing
