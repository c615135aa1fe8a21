// The voucher views over the loopback fake servers: a key window of the chosen screen in the
// fixture's window stack, the bundle art, a props-mall client whose messages are counted, and
// the page kit made of them.
#pragma once

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/vouchers/voucher_kit.h"

#include "tests/sdk/gx/mall_fixture.h"

#include "platform/foundation/base64.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gx::testing {

inline platform::ui::Screen portraitScreen(double height = 667) {
    return {{0, 0, 375, height}, 2, platform::ui::Orientation::Portrait, {}};
}
inline platform::ui::Screen landscapeScreen() {
    return {{0, 0, 667, 375}, 2, platform::ui::Orientation::LandscapeRight, {}};
}

// A game entry of the voucher server's reply.
inline nlohmann::json game(int id, const std::string& icon = "") {
    return {{"id", id}, {"gameName", "游戏" + std::to_string(id)}, {"gameNameOld", "旧名" + std::to_string(id)},
            {"gameBigico", icon}};
}
inline nlohmann::json games(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= count; ++i) list.push_back(game(i));
    return list;
}
inline nlohmann::json okReply(nlohmann::json data) {
    return {{"code", "200"}, {"msg", "成功"}, {"data", std::move(data)}};
}

// A real PNG from the bundle as the captcha server sends it: prefix, Base64 in lines.
inline std::string captchaText(const std::string& art = "gifts/time_btn_normal@2x.png") {
    std::ifstream in(std::string(LARCH_GX_SDK_DIR) + "/GXFUNSDK.bundle/" + art, std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return "data:image/png;base64," + platform::base64EncodeLines(png);
}

struct VoucherFixture : MallFixture {
    platform::ui::ImageLibrary images{LARCH_GX_SDK_DIR, 2};
    std::shared_ptr<platform::ui::Window> window;
    gx::MallClient client{net, settings(), [this](std::string message) {
                              shown.push_back(message);
                              hud.showError(std::move(message));
                          }};
    GXPageKit page{{images, *kit.fonts, windows, loop, nullptr}, client, nullptr};
    gx::Countdown countdown{loop};
    GXPageServices services{page.view, client, countdown};

    explicit VoucherFixture(const platform::ui::Screen& screen = portraitScreen()) { use(screen); }
    void use(const platform::ui::Screen& screen) {
        if (window) windows.remove(*window);
        windows.setScreen(screen);
        window = platform::ui::makeView<platform::ui::Window>(screen.bounds);
        windows.add(window);
        windows.makeKey(*window);
    }
    // The key window's front view of this kind, or null.
    template <typename T>
    std::shared_ptr<T> front() const {
        for (auto it = window->subviews().rbegin(); it != window->subviews().rend(); ++it)
            if (auto view = std::dynamic_pointer_cast<T>(*it)) return view;
        return nullptr;
    }
    template <typename T>
    std::size_t countOf() const {
        std::size_t n = 0;
        for (const auto& view : window->subviews()) n += std::dynamic_pointer_cast<T>(view) != nullptr;
        return n;
    }
    // Requests to a path so far.
    std::vector<nlohmann::json> requestsTo(const std::string& path) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : fake.requests())
            if (r["path"] == path) out.push_back(r);
        return out;
    }
    bool tapOn(const platform::ui::View& view) {
        const platform::ui::Rect r = view.convertRect(view.bounds(), nullptr);
        return windows.tap({r.minX() + r.size.width / 2, r.minY() + r.size.height / 2});
    }
};

inline void expectFrame(const platform::ui::Rect& actual, const platform::ui::Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3) << what << " x";
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3) << what << " y";
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << what << " width";
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << what << " height";
}

}  // namespace gx::testing
