// What the player needs of the application around it: the main run loop, the application's
// notifications, its folders, the screen and the bundle's information, and how the engine's
// systems are made. The host fills one and hands it to the facade.
#pragma once

#include "engine/core/ios/localize_uikit.h"
#include "platform/foundation/app_folders.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/preferred_languages.h"
#include "platform/runloop/run_loop.h"
#include "platform/sensors/sensors.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AlertPresenter;
class FontLibrary;
}
namespace platform::ui {
class AppServices;
class ImageLibrary;
class WindowStack;
class PresentationSource;
}

namespace larch {

class PlayerSystems;

// A view or view controller of the host (a console view, an extra child view, the host's
// controller). The engine keeps it and hands it back; this build draws no views of its own.
using HostView = std::shared_ptr<void>;

// The main screen: bounds in points, the native scale (pixels per point) and the first window's
// safe-area insets (a bottom inset marks a device with a cutout).
struct ScreenInfo {
    float width = 375;
    float height = 667;
    float scale = 2;
    float safeTop = 0;
    float safeLeft = 0;
    float safeBottom = 0;
    float safeRight = 0;
};

struct PlayerEnvironment {
    // Required: frames, layout passes and host callbacks run on it.
    platform::RunLoop* loop = nullptr;
    // The application's notifications (active, background, memory warning); none: not observed.
    platform::NotificationCenter* notifications = nullptr;
    platform::AppFolders folders = platform::AppFolders::fromEnvironment();
    ScreenInfo screen;
    // The bundle's information dictionary: CFBundleName, CFBundleIdentifier,
    // CFBundleShortVersionString, CFBundleVersion. A missing key leaves its option unset.
    std::map<std::string, std::string> bundleInfo;
    // The table of systems the player's contexts run, their GL context and the seams of systems to
    // come; none: the engine's own.
    std::shared_ptr<PlayerSystems> systems;
    // Whether the application is active when the ticker is made.
    bool applicationActive = true;
    // For a host that steps a virtual clock: how long in real time the downloads and worker
    // results in flight (the entry page, its scripts, their requests and images) hold the frames
    // from their start, so that every run shows the same frames; a request's time-out ends the
    // wait at once. Zero: frames never wait.
    std::chrono::milliseconds frameWaitForDownloads{0};
    // The motion sensors the host feeds; a null feed is a sensor the device does not have.
    platform::SensorFeeds sensorFeeds;
    // The toolkit's windows, drawn over the game with the root view's own; none: no overlay.
    platform::ui::WindowStack* windows = nullptr;
    // Where the windows' animations show their views (an application's animator); none: the
    // views' own values.
    const platform::ui::PresentationSource* presentation = nullptr;
    // Where script alerts are shown; none: they are only logged.
    platform::AlertPresenter* alerts = nullptr;
    // The host's fonts and art (its services'), which the overlay then draws with; none: the
    // overlay sets up its own, with the bundle's art.
    platform::FontLibrary* fonts = nullptr;
    platform::ui::ImageLibrary* images = nullptr;
    // The user's languages, most preferred first, and the UI bundle whose table translates the
    // alerts' button and the keyboard bar's.
    std::vector<std::string> preferredLanguages = platform::preferredLanguages();
    std::string uiBundle = UIKitLocalization::defaultBundle();
};

// The environment of a host that keeps application services: the application's loop,
// notifications, screen, windows and animator, and the services' folders, alerts, fonts and art.
// The application and its services outlive the player; the rest keeps its defaults (the
// application's state is read by the ticker from its notifications, not from here).
PlayerEnvironment playerEnvironmentFrom(platform::ui::AppServices& services);

}  // namespace larch
