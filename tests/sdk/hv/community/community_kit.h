// The community tests' kit: the list kit on a portrait screen, with helpers to let keyboard
// notifications and animations run.
#pragma once

#include "../accountlists/list_kit.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace hv::testing {

struct CommunityKit : ListKit {
    static constexpr double kScreenWidth = 375;
    static constexpr double kScreenHeight = 667;

    explicit CommunityKit(platform::ui::Insets safe = {}) {
        platform::ui::Screen screen;
        screen.bounds = {0, 0, kScreenWidth, kScreenHeight};
        screen.orientation = platform::ui::Orientation::Portrait;
        screen.safeInsets = safe;
        f.app.setScreen(screen);
        window().setFrame(screen.bounds);
        flush();
    }
    // Runs what is ready, notifications included, and lets animations end.
    void flush() {
        for (int i = 0; i < 4; ++i) {
            loop().runUntilIdle();
            loop().advance(0.5);
        }
        loop().runUntilIdle();
    }
    // Taps the view's centre through the window's hit test.
    bool tapCentre(platform::ui::View& view) {
        window().layoutIfNeeded();
        const platform::ui::Point centre =
            view.convertPoint({view.bounds().size.width / 2, view.bounds().size.height / 2}, nullptr);
        return f.app.windows().tap(centre);
    }
};

}  // namespace hv::testing
