// A player environment filled from the application's services.
#include "engine/core/ios/player_environment.h"

#include "platform/ui/app_services.h"
#include "platform/ui/application.h"

namespace larch {

// Builds the environment by borrowing and copying. The loop, notifications, windows, animator,
// alerts, fonts and images are stored as pointers into the application and its services, while
// folders and screen are copies, so a later change of the screen does not show in them.
PlayerEnvironment playerEnvironmentFrom(platform::ui::AppServices& services) {
    platform::ui::Application& app = services.application();
    const platform::ui::Screen& screen = app.windows().screen();
    const auto f = [](double v) { return static_cast<float>(v); };
    PlayerEnvironment environment;
    environment.loop = &app.loop();
    environment.notifications = &app.notifications();
    environment.folders = services.folders();
    // The values follow ScreenInfo's field order, with the top inset before the left; braces
    // forbid narrowing, hence the casts.
    environment.screen = {f(screen.bounds.size.width), f(screen.bounds.size.height), f(screen.scale),
                          f(screen.safeInsets.top),   f(screen.safeInsets.left),   f(screen.safeInsets.bottom),
                          f(screen.safeInsets.right)};
    environment.windows = &app.windows();
    environment.presentation = &app.animator();
    environment.alerts = &services.alerts();
    environment.fonts = &services.fonts();
    environment.images = &services.images();
    return environment;
}

}  // namespace larch
