// An application on a manual-clock loop with one full-screen key window, for the animation,
// application and controller tests.
#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/application.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui::testing {

struct AppFixture {
    RunLoop loop{RunLoop::Clock::Manual};
    NotificationCenter center{loop};
    // Addresses handed to the system opener.
    std::vector<std::string> launched;
    UrlOpener opener{[this](std::string_view address) {
        launched.emplace_back(address);
        return true;
    }};
    Application app{loop, center, opener};
    std::shared_ptr<Window> window = makeView<Window>(app.windows().screen().bounds);

    AppFixture() { app.makeKeyAndVisible(window); }
    ~AppFixture() { loop.shutdown(); }
};

}  // namespace platform::ui::testing
