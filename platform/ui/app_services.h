// The services of one application, kept by the host beside its Application and reached through
// Application::shared(): the status HUD, the keyboard and the alerts over its windows, one font and
// one image library, remote images and URL fetches, the standard user defaults, secrets, the
// general pasteboard, device facts and identifier, reachability, the opener, process exit, the wall
// clock and the system font's name. Main thread only, except where a member says otherwise.
#pragma once

#include "platform/foundation/app_folders.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/device_facts.h"
#include "platform/foundation/device_identifier.h"
#include "platform/foundation/pasteboard.h"
#include "platform/foundation/process_exit.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/secret_store.h"
#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_opener.h"
#include "platform/foundation/url_session.h"
#include "platform/foundation/user_defaults.h"
#include "platform/text/text.h"
#include "platform/ui/alert_presenter.h"
#include "platform/ui/alert_window.h"
#include "platform/ui/hud.h"
#include "platform/ui/image_library.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/remote_image_loader.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class Application;

struct AppServicesSettings {
    // Library holds the defaults ("Preferences"), the secrets ("Secrets") and the device
    // identifier; Caches the remote images ("images"); the bundle the art.
    AppFolders folders = AppFolders::fromEnvironment();
    // The standard user defaults' suite: the bundle identifier.
    std::string defaultsSuite = "larch.app";
    // The URL session's settings (a test's own certificate authority).
    UrlSession::Options session;
    // None: the system's clock. A time in seconds since 1970: a clock that reads it now and moves
    // with the application's loop.
    std::optional<double> wallClockEpoch;
    // The family the app's and SDKs' "system font" is drawn in.
    std::string systemFontName = "PingFang SC";
    // How the process ends; none: std::exit.
    ProcessExit::Exit exit;
};

class AppServices {
public:
    // The application outlives the services, which register with it here and leave it when they
    // go. Null, with `error` set, when no fonts can be set up.
    static std::unique_ptr<AppServices> create(Application& app, AppServicesSettings settings = {},
                                               std::string* error = nullptr);
    // The services of the process's application, or null. Any thread while the application lives.
    static AppServices* shared();

    AppServices(Application& app, AppServicesSettings settings, std::unique_ptr<FontLibrary> fonts);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    Application& application() const { return app_; }
    const AppFolders& folders() const { return folders_; }

    // Any thread (its calls post to the main loop).
    StatusHud& hud() { return hud_; }
    Keyboard& keyboard() { return keyboard_; }
    // Any thread. Each alert presented gets its window on the main loop's next turn, and loses it
    // when dismissed.
    AlertPresenter& alerts() { return alerts_; }
    AlertWindows& alertWindows() { return alertWindows_; }

    FontLibrary& fonts() { return *fonts_; }
    ImageLibrary& images() { return images_; }
    RemoteImageLoader& remoteImages() { return remoteImages_; }
    // Any thread.
    UrlFetcher& fetcher() { return fetcher_; }

    UserDefaults& defaults() { return defaults_; }
    SecretStore& secrets() { return secrets_; }
    Pasteboard& pasteboard() { return pasteboard_; }
    const DeviceFacts& deviceFacts() const { return deviceFacts_; }
    DeviceIdentifier& deviceIdentifier() { return deviceIdentifier_; }
    ReachabilityMonitor& reachability() { return *reachability_; }
    // The application's opener.
    UrlOpener& opener();
    const ProcessExit& processExit() const { return exit_; }
    const WallClock& wallClock() const { return wallClock_; }
    const std::string& systemFontName() const { return systemFontName_; }

private:
    Application& app_;
    AppFolders folders_;
    std::string systemFontName_;
    WallClock wallClock_;
    ProcessExit exit_;
    std::unique_ptr<FontLibrary> fonts_;
    ImageLibrary images_;
    UrlSession session_;
    UrlFetcher fetcher_;
    RemoteImageLoader remoteImages_;
    Keyboard keyboard_;
    StatusHud hud_;
    AlertPresenter alerts_;
    // After the presenter and the keyboard: its windows go first.
    AlertWindows alertWindows_;
    UserDefaults defaults_;
    SecretStore secrets_;
    Pasteboard pasteboard_;
    DeviceFacts deviceFacts_;
    DeviceIdentifier deviceIdentifier_;
    std::unique_ptr<ReachabilityMonitor> reachability_;
};

}  // namespace platform::ui
