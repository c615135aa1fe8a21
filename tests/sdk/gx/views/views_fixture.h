// An application on a manual-clock loop with one key window the size of the chosen screen, the
// real fonts and the props-mall bundle art, for the shared views' tests.
#pragma once

#include "sdk/gx/views/view_kit.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/tree_dump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

using platform::ui::Orientation;
using platform::ui::Rect;
using platform::ui::Screen;

// A screen with the design scales the Overview's formulas give on it, written out per case.
struct ScreenCase {
    std::string name;
    Screen screen;
    double land;  // GXLandScale(1)
    double por;   // GXPorScale(1)
    bool landscape() const {
        return screen.orientation == Orientation::LandscapeLeft || screen.orientation == Orientation::LandscapeRight;
    }
    double S(double x) const { return x * (landscape() ? land : por); }
    double L(double x) const { return x * land; }
    double P(double x) const { return x * por; }
};

inline std::vector<ScreenCase> screenCases() {
    return {
        {"667x375", {{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}}, 1, 375.0 / 667},
        {"375x667", {{0, 0, 375, 667}, 2, Orientation::Portrait, {}}, 375.0 / 667, 1},
        {"812x375", {{0, 0, 812, 375}, 3, Orientation::LandscapeLeft, {}}, 1, 375.0 / 667},
        // Scales other than 1: a wide-screen rule would not be told apart on the three above.
        {"1024x768", {{0, 0, 1024, 768}, 2, Orientation::LandscapeRight, {}}, 1024.0 / 667, 768.0 / 667},
        {"768x1024", {{0, 0, 768, 1024}, 2, Orientation::Portrait, {}}, 768.0 / 667, 1024.0 / 667},
    };
}

struct ViewsFixture {
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter center{loop};
    platform::UrlOpener opener{[](std::string_view) { return true; }};
    platform::ui::Application app{loop, center, opener};
    std::shared_ptr<platform::ui::Window> window = platform::ui::makeView<platform::ui::Window>(app.windows().screen().bounds);
    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    platform::ui::ImageLibrary images{LARCH_GX_SDK_DIR, 2};
    platform::ui::RemoteImageLoader* remoteImages = nullptr;

    ViewsFixture() { app.makeKeyAndVisible(window); }
    ~ViewsFixture() { loop.shutdown(); }

    void use(const Screen& screen) {
        app.setScreen(screen);
        window->setFrame(screen.bounds);
        images.setScale(screen.scale);
    }
    GXViewKit kit() { return {images, *fonts, app.windows(), loop, remoteImages}; }

    // A tap at the middle of the view, on the screen; true when some view took it.
    bool tapOn(const platform::ui::View& view) {
        const Rect r = view.convertRect(view.bounds(), nullptr);
        return app.windows().tap({r.minX() + r.size.width / 2, r.minY() + r.size.height / 2});
    }

    // The size of `text` in a label's style as the toolkit lays it out in a box `width` wide.
    platform::ui::Size textSize(const platform::ui::Label& label, const std::string& text, double width) {
        return platform::ui::measureText(*fonts, text, label.style(), platform::ui::TextBox{.width = width});
    }
};

// The kinds of a view's subviews, in order.
inline std::vector<std::string> kindsIn(const platform::ui::View& view) {
    std::vector<std::string> kinds;
    for (const auto& child : view.subviews()) kinds.emplace_back(child->kind());
    return kinds;
}

// The frame a tree dump gives a view.
inline Rect frameOf(const nlohmann::json& node) {
    const auto& f = node.at("frame");
    return {f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()};
}

// Frames compared to 1/1000 point, as the dump rounds them.
inline void expectFrame(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3) << what << " x";
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3) << what << " y";
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << what << " width";
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << what << " height";
}

}  // namespace gx::testing
