// The application's services made in dependency order over its loop, notifications and windows,
// and the alert windows kept in step with the presenter.
#include "platform/ui/app_services.h"

#include "platform/ui/application.h"

#include <utility>

namespace platform::ui {
namespace {

// Builds an application's services, publishes them on the application and withdraws them at
// destruction. create() makes the fonts first and hands them to the constructor, which wires the
// remaining members to each other and to the application's loop and windows. shared() then finds
// the finished object through the application. Later members hold references to earlier ones, so
// their order of declaration matters.
WallClock appServicesWallClock(const RunLoop& loop, const std::optional<double>& epoch) {
    return epoch ? WallClock::following(loop, *epoch) : WallClock::real();
}

}  // namespace

// Fonts are the one step checked for failure here; on failure nothing has been registered with the
// application.
std::unique_ptr<AppServices> AppServices::create(Application& app, AppServicesSettings settings, std::string* error) {
    std::unique_ptr<FontLibrary> fonts = FontLibrary::create(error);
    if (!fonts) return nullptr;
    return std::make_unique<AppServices>(app, std::move(settings), std::move(fonts));
}

AppServices* AppServices::shared() {
    Application* app = Application::shared();
    return app ? app->services() : nullptr;
}

// Members are initialised in the order the class declares them. The reachability monitor gets a
// function that posts its jobs to the loop, so they run there.
AppServices::AppServices(Application& app, AppServicesSettings settings, std::unique_ptr<FontLibrary> fonts)
    : app_(app),
      folders_(std::move(settings.folders)),
      systemFontName_(std::move(settings.systemFontName)),
      wallClock_(appServicesWallClock(app.loop(), settings.wallClockEpoch)),
      exit_(std::move(settings.exit)),
      fonts_(std::move(fonts)),
      images_(folders_.bundle(), app.windows().screen().scale),
      session_(std::move(settings.session)),
      fetcher_(session_, app.loop()),
      remoteImages_(fetcher_, app.loop(), images_, folders_.caches() + "/images"),
      keyboard_(app.windows(), app.notifications(), *fonts_),
      hud_(app.loop(), app.windows(), *fonts_, images_),
      alerts_(app.loop()),
      alertWindows_(alerts_, app.windows(), *fonts_, &keyboard_),
      defaults_(folders_.library() + "/Preferences", settings.defaultsSuite),
      secrets_(folders_.library() + "/Secrets"),
      deviceFacts_(readDeviceFacts()),
      deviceIdentifier_(folders_.library()),
      reachability_(std::make_unique<ReachabilityMonitor>(
          [&loop = app.loop()](std::function<void()> job) { loop.post(std::move(job)); })) {
    // Whoever presents (a script, an SDK, another thread), the alert's window follows.
    alerts_.setOnChange([this] { alertWindows_.refresh(); });
    // Comes last, so shared() cannot return services that are still being built.
    app_.setServices(this);
}

AppServices::~AppServices() {
    // Cut first, so that no change of alerts calls refresh() while the members are being
    // destroyed.
    alerts_.setOnChange({});
    // Leaves the registration alone if other services have taken this object's place.
    if (app_.services() == this) app_.setServices(nullptr);
}

UrlOpener& AppServices::opener() { return app_.urlOpener(); }

}  // namespace platform::ui
