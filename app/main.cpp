// larch-app: the process entry of the app shell. It makes the application with its services, the
// platform bridge, the game host and the delegate, launches, and runs the application's loop. With
// no display it runs headless on a virtual clock for --seconds of loop time; where a window can
// open (a display, or LARCH_WINDOW=sdl) it shows the screen in it on the real clock until it is
// closed (or --seconds passed, when given): the mouse touches through the player's overlay, keys go
// to the focused toolkit field, else to the game's text input, and the window's focus sends the
// application to the background and back. Either way the screen is written at each --shot time as
// PNG (the game's frame with the toolkit's windows over it, or the windows alone while no game
// frame is drawn). Settings come from the bundle (LARCH_BUNDLE_DIR) and the environment
// (app_settings.h).
#include "app/account_host.h"
#include "app/app_delegate.h"
#include "app/app_settings.h"
#include "app/bridge_platform.h"
#include "app/game_host.h"
#include "app/journey_steps.h"
#include "app/launch_requirements.h"
#include "app/network_watch.h"
#include "app/platform_bridge.h"
#include "app/screen_orientation.h"
#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/ios/window_keys.h"
#include "engine/core/ios/window_presenter.h"
#include "engine/core/logger.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/localized_strings.h"
#include "platform/foundation/memory_pressure.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/output_file.h"
#include "platform/foundation/preferred_languages.h"
#include "platform/runloop/run_loop.h"
#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/network_manager.h"
#include "sdk/gx/entry/core_entity.h"
#include "sdk/hv/bridge/holvet_sdk.h"
#include "sdk/hv/ui/toast.h"
#include "sdk/hv/entry/holvet_host.h"
#include "platform/ui/app_services.h"
#include "platform/ui/application.h"
#include "platform/ui/key_router.h"
#include "platform/ui/text_input_view.h"
#include "platform/ui/tree_dump.h"
#include "platform/ui/visible_part.h"
#include "platform/window/frame_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Shot {
    double seconds = 0;
    std::string path;
};

struct ScriptStep {
    double seconds = 0;
    std::string id;
    // Typed text; none for a tap.
    std::optional<std::string> text;
};

struct AppArgs {
    double seconds = 30;
    bool secondsGiven = false;
    // How the player holds the device.
    app::HeldOrientation held = app::HeldOrientation::Portrait;
    bool verbose = false;
    std::vector<Shot> shots;
    // View-tree dumps of the toolkit's windows, as JSON.
    std::vector<Shot> dumps;
    // Scripted input for a headless run: taps on and typing into toolkit views by accessibility id.
    std::vector<ScriptStep> steps;
    // A journey's step file and the folder its shots go to.
    std::string journey;
    std::string out = ".";
};

// "T:path" into a shot; false when the text is not of that form.
bool timedPath(std::string_view value, std::vector<Shot>& into) {
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos || colon + 1 == value.size()) return false;
    const std::optional<double> seconds = platform::decimalArgument(value.substr(0, colon), 0, 3600);
    if (seconds) into.push_back({*seconds, std::string(value.substr(colon + 1))});
    return seconds.has_value();
}

constexpr std::string_view kAppUsage =
    "usage: larch-app [--seconds S] [--shot T:out.png]... [--dump T:out.json]...\n"
    "                 [--tap T:id]... [--type T:id=text]... [--steps FILE [--out DIR]] [--verbose]\n"
    "                 [--orientation portrait|landscape]\n"
    "Runs the app headless for S seconds of virtual time (default 30; it stands still while the app\n"
    "waits for its servers), or in a window where a display is present (until it closes, or S\n"
    "seconds when given), and writes the screen at each time T (seconds) as PNG (--dump: the\n"
    "toolkit's view tree as JSON; --tap and --type act on the front-most shown toolkit view with\n"
    "that accessibility id). The bundle is LARCH_BUNDLE_DIR, the folders LARCH_HOME; the servers\n"
    "LARCH_APP_CONFIG_SERVER (the configuration) and LARCH_GX_AGGREGATION_URL, LARCH_GX_GAME_URL\n"
    "and LARCH_GX_VOUCHER_URL (the props mall); the account SDK LARCH_HOLVET_BACKEND (stand-in, or\n"
    "account-server with LARCH_HOLVET_SETTINGS, a JSON object of the account server's settings, and\n"
    "LARCH_PAYMENT_APP_RESULT, the payment app's answer: 9000 paid, 6001 cancelled);\n"
    "LARCH_WINDOW=none|sdl chooses. Headless, a run whose game could not start (its configuration,\n"
    "its page or its handshake failed) ends with status 1 and the reason. --verbose logs the\n"
    "shell's information lines too (standard error). --steps plays a journey's step file\n"
    "(app/journey_steps.h), writing its numbered shots to DIR, and ends with it. --orientation is\n"
    "how the device is held (default portrait): the app turns to it when its bundle's Info.plist\n"
    "declares it, on a 375 x 667 point screen.\n"
    "./scripts/run-app.sh starts loopback servers and runs the app with the demo's bundle.\n";

platform::CommandLineRead appParse(int argc, char** argv, AppArgs& args) {
    // "T:id" taps, "T:id=text" types.
    const auto step = [&args](std::string_view value, bool typed) {
        std::vector<Shot> timed;
        if (!timedPath(value, timed)) return false;
        ScriptStep step{timed[0].seconds, timed[0].path, std::nullopt};
        if (typed) {
            const size_t equals = step.id.find('=');
            if (equals == std::string::npos || equals == 0) return false;
            step.text = step.id.substr(equals + 1);
            step.id.resize(equals);
        }
        args.steps.push_back(std::move(step));
        return true;
    };
    const platform::CommandOption options[] = {
        {"--seconds", true,
         [&args](std::string_view value) {
             const std::optional<double> seconds = platform::decimalArgument(value, 0, 3600);
             args.secondsGiven = true;
             if (seconds) args.seconds = *seconds;
             return seconds && *seconds > 0 && *seconds < 3600;
         },
         "more than 0, less than 3600"},
        {"--steps", true,
         [&args](std::string_view value) {
             args.journey = value;
             return true;
         },
         "FILE"},
        {"--out", true,
         [&args](std::string_view value) {
             args.out = value;
             return true;
         },
         "DIR"},
        {"--orientation", true,
         [&args](std::string_view value) {
             const std::optional<app::HeldOrientation> held = app::heldOrientationNamed(value);
             if (held) args.held = *held;
             return held.has_value();
         },
         "portrait|landscape"},
        {"--verbose", false, [&args](std::string_view) { return args.verbose = true; }},
        {"--shot", true, [&args](std::string_view value) { return timedPath(value, args.shots); }, "T:out.png"},
        {"--dump", true, [&args](std::string_view value) { return timedPath(value, args.dumps); }, "T:out.json"},
        {"--tap", true, [&step](std::string_view value) { return step(value, false); }, "T:id"},
        {"--type", true, [&step](std::string_view value) { return step(value, true); }, "T:id=text"},
    };
    return platform::parseCommandLine(std::span<char* const>(argv, static_cast<size_t>(argc)), options);
}

// The window's touches go to the player's overlay, which passes those no toolkit view takes to the
// game; keys to a presented video, else the focused toolkit field; focus to the application's
// lifecycle.
void appDeliver(const platform::WindowEvent& event, larch::PlayerOverlay* overlay, platform::ui::KeyRouter& keys,
                platform::ui::Application& application) {
    const larch::TouchPoint point{event.touch, event.x, event.y, event.timestamp};
    const std::span<const larch::TouchPoint> touches(&point, 1);
    switch (event.type) {
    case platform::WindowEvent::Type::TouchBegan:
        if (overlay) overlay->touchesBegan(touches);
        break;
    case platform::WindowEvent::Type::TouchMoved:
        if (overlay) overlay->touchesMoved(touches);
        break;
    case platform::WindowEvent::Type::TouchEnded:
        if (overlay) overlay->touchesEnded(touches);
        break;
    case platform::WindowEvent::Type::TouchCancelled:
        if (overlay) overlay->touchesCancelled(touches);
        break;
    case platform::WindowEvent::Type::FocusLost:
        application.enterBackground();
        break;
    case platform::WindowEvent::Type::FocusGained:
        application.enterForeground();
        break;
    default:
        larch::deliverWindowKey(keys, event);
        break;
    }
}

// Writes the toolkit's windows as a view tree (JSON), as the shots are written.
bool appDump(const platform::ui::WindowStack& windows, const std::string& path, std::string* error) {
    return platform::writeOutputFile(path, platform::ui::dumpScreen(windows).dump(1) + '\n', error);
}

// The front-most view with the id in a shown window, not hidden itself nor inside a hidden view.
platform::ui::View* appFindView(const platform::ui::WindowStack& windows, std::string_view id) {
    for (const std::shared_ptr<platform::ui::Window>& window : windows.frontToBack()) {
        if (window->hidden()) continue;
        platform::ui::View* view = window->viewWithAccessibilityId(id);
        bool shown = view != nullptr;
        for (const platform::ui::View* up = view; up && shown; up = up->superview()) shown = !up->hidden();
        if (shown) return view;
    }
    return nullptr;
}

// A scripted step: a tap at the middle of the view's visible part through the windows, or typing
// into a text view as the keyboard would. False, with the reason printed, when the view is not there.
bool appAct(platform::ui::WindowStack& windows, const ScriptStep& step) {
    platform::ui::View* view = appFindView(windows, step.id);
    if (!view) {
        std::fprintf(stderr, "larch-app: no shown view \"%s\" at %.2f s\n", step.id.c_str(), step.seconds);
        return false;
    }
    if (step.text) {
        auto* field = dynamic_cast<platform::ui::TextInputView*>(view);
        if (!field || !field->becomeFirstResponder()) {
            std::fprintf(stderr, "larch-app: \"%s\" takes no typing\n", step.id.c_str());
            return false;
        }
        field->setText("");
        field->insertText(*step.text);
        return true;
    }
    // Where a finger would: the middle of what shows, so a button half off the edge is reached.
    const std::optional<platform::ui::Point> point = platform::ui::visibleTapPoint(*view, windows.screen().bounds);
    if (!point || !windows.tap(*point)) {
        std::fprintf(stderr, "larch-app: the tap on \"%s\" reached no view\n", step.id.c_str());
        return false;
    }
    return true;
}

// Turns the loop without moving its clock until none of the app's transfers runs, or for `limit`
// of real time at most (a transfer leaves the count once it has run for that limit).
void appWaitForTransfers(platform::RunLoop& loop, const std::atomic<size_t>& running,
                         std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running.load() > 0 && std::chrono::steady_clock::now() < deadline) {
        loop.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void appPrint(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Which game frames are read back: every one when a window shows them or --shot times want them;
// else only those a journey's shot asks for, from the sink's present count `from`.
struct FrameKeeping {
    bool always = true;
    bool journey = false;
    int from = 0;
};

#ifdef LARCH_APP_JOURNEY
// The account SDK's toasts shown in the windows: the journey's passing messages.
void appToasts(const platform::ui::View& view, std::vector<std::shared_ptr<platform::ui::View>>& out) {
    if (view.hidden()) return;
    for (const auto& child : view.subviews()) {
        if (std::dynamic_pointer_cast<hv::ToastView>(child)) out.push_back(child);
        appToasts(*child, out);
    }
}

// One frame of the journey: taps go through the game's overlay once it runs, shots take its frame.
// False when the journey ended (`status` says how).
bool appJourneyFrame(app::JourneyRunner& journey, const larch::LarchNativeIOS*& seen, larch::LarchNativeIOS* facade,
                     platform::ui::Application& application, platform::ui::AppServices& services,
                     platform::pay::PaymentApp& paymentApp, const std::function<double()>& elapsed,
                     FrameKeeping& keeping, int& status) {
    // Each new engine's game tells its buttons again.
    if (facade && facade != seen) {
        seen = facade;
        facade->setExternalInterface("@buttons", [&journey](const std::string& value) { journey.setGameButtons(value); });
    }
    larch::LarchNativePlayer_ios* player = facade ? facade->player() : nullptr;
    larch::PlayerOverlay* overlay = player ? player->overlay() : nullptr;
    platform::ui::WindowStack& windows = application.windows();
    platform::FrameSink* sink = player ? &facade->createEAGLView()->layer().sink() : nullptr;
    app::JourneyHost host{windows, services.fonts(), services.images(), elapsed,
        [&](platform::ui::Point at) { return overlay ? overlay->tap(at) : windows.tap(at); },
        [&](platform::ui::Point from, platform::ui::Point to) { return overlay ? overlay->drag(from, to) : windows.drag(from, to); },
        [&]() -> std::optional<platform::ui::Rect> {
            if (!overlay) return std::nullopt;
            return overlay->glViewRect();
        },
        [&](std::string_view url) { return application.handleOpenURL(url); },
        [&](std::string_view status) { return paymentApp.finishLatest({std::string(status), ""}); },
        [&](const std::filesystem::path& file, std::string* error) {
            if (!sink) return false;
            if (!keeping.always && (!keeping.journey || sink->presentCount() == keeping.from)) {
                if (error) *error = "no frame was kept since the shot was asked for";
                return false;
            }
            return sink->writeLastFrame(file.string(), error);
        },
        nullptr, [&services] { return services.remoteImages().loadsInFlight(); },
        [&application] { return application.animator().movingViews(); },
        [&windows] {
            std::vector<std::shared_ptr<platform::ui::View>> toasts;
            for (const auto& window : windows.frontToBack()) appToasts(*window, toasts);
            return toasts;
        },
        [&application](bool away) {
            if (away) application.enterBackground();
            else application.enterForeground();
        }};
    if (!keeping.always)
        host.keepFrames = [&](bool keep) {
            keeping.journey = keep;
            keeping.from = sink ? sink->presentCount() : 0;
            if (sink) sink->setKeepFrames(keep);
        };
    switch (journey.poll(host)) {
    case app::JourneyRunner::State::Running:
        return true;
    case app::JourneyRunner::State::Done:
        appPrint("journey: done");
        return false;
    case app::JourneyRunner::State::Failed:
        std::fprintf(stderr, "larch-app: journey: %s\n", journey.failure().c_str());
        status = 1;
        return false;
    }
    return false;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    AppArgs args;
    if (const std::optional<int> status = platform::commandLineExit("larch-app", appParse(argc, argv, args), kAppUsage))
        return *status;
    if (args.verbose) larch::Logger::setLevel(larch::LOG_INFO);
    std::optional<app::JourneyRunner> journey;
#ifndef LARCH_APP_JOURNEY
    if (!args.journey.empty()) {
        std::fprintf(stderr, "larch-app: this build plays no step files (it has no test support)\n");
        return 2;
    }
#else
    if (!args.journey.empty()) {
        std::string journeyError;
        std::optional<std::vector<app::JourneyStep>> steps = app::readJourney(args.journey, &journeyError);
        if (!steps) {
            std::fprintf(stderr, "larch-app: %s\n", journeyError.c_str());
            return 2;
        }
        journey.emplace(std::move(*steps), args.out);
        journey->report = appPrint;
        // The journey ends the run; the limit only stops one that never does.
        if (!args.secondsGiven) args.seconds = 3599;
    }
#endif

    const platform::AppFolders folders = platform::AppFolders::fromEnvironment();
    // The props-mall core's servers and signing keys (LARCH_GX_* settings); a malformed key stops
    // the start here rather than failing each signed request later.
    std::string keyProblem;
    std::optional<gx::MallSettings> mallSettingsRead = gx::mallSettingsFromEnvironment(
        (std::filesystem::path(folders.bundle()) / "GXJHPLIST.plist").string(), &keyProblem);
    if (!mallSettingsRead) {
        std::fprintf(stderr, "larch-app: %s\n", keyProblem.c_str());
        return 1;
    }
    gx::MallSettings& mallSettings = *mallSettingsRead;
    std::string settingsProblem;
    app::AppSettings settings = app::AppSettings::load(folders.bundle(), &settingsProblem);
    const char* backend = std::getenv(hv::kHolvetBackendVariable);
    const bool accountServer = backend && std::string_view(backend) == "account-server";
    // The SDKs' resource bundles ship inside the app's bundle, where its image library finds them.
    const char* mallArt = std::getenv("LARCH_GX_BUNDLE_DIR");
    const std::filesystem::path mallBundle =
        mallArt && *mallArt ? std::filesystem::path(mallArt) : std::filesystem::path(folders.bundle()) / "GXFUNSDK.bundle";
    {
        const app::LaunchBundle bundle{folders.bundle(), mallBundle, accountServer, platform::preferredLanguages(),
                                       settingsProblem};
        // Without them the app would only show its network errors.
        const app::ServerSetting servers[] = {
            {"LARCH_APP_CONFIG_SERVER", "the configuration server", settings.configServer},
            {"LARCH_GX_AGGREGATION_URL", "the props mall's aggregation server", mallSettings.aggregationBase},
            {"LARCH_GX_GAME_URL", "the props mall's game server", mallSettings.gameBase},
            {"LARCH_GX_VOUCHER_URL", "the props mall's voucher server", mallSettings.voucherBase},
        };
        std::vector<std::string> missing = app::missingForLaunch(bundle, servers);
        std::string settingsRefused;
        if (accountServer && !app::accountServerSettings(&settingsRefused))
            missing.push_back(!settingsRefused.empty() ? settingsRefused
                                                       : std::string("no settings for the account server (") +
                                                             app::kHolvetSettingsVariable + ")");
        for (const std::string& line : missing) std::fprintf(stderr, "larch-app: %s\n", line.c_str());
        if (!missing.empty()) {
            std::fprintf(stderr, "larch-app: ./scripts/run-app.sh runs the app with the demo's bundle over loopback servers\n");
            return 1;
        }
    }
    const unsigned declaredOrientations = app::declaredOrientationsOfBundle(folders.bundle());
    const platform::ui::Screen screen = app::launchScreen(args.held, declaredOrientations);
    platform::FrameWindowConfig windowConfig;
    windowConfig.title = "larch-app";
    windowConfig.viewWidth = static_cast<float>(screen.bounds.size.width);
    windowConfig.viewHeight = static_cast<float>(screen.bounds.size.height);
    std::string windowError;
    std::unique_ptr<platform::FrameWindow> window = platform::createFrameWindow(windowConfig, &windowError);
    if (!window) {
        std::fprintf(stderr, "larch-app: %s\n", windowError.c_str());
        return 2;
    }
    if (window->backend() == "none") window.reset();
    // Made once nothing refuses the start: a refused start writes nothing.
    if (!folders.createFolders()) {
        std::fprintf(stderr, "larch-app: cannot create the folders below %s\n", folders.root().c_str());
        return 1;
    }

    std::optional<int> exitStatus;
    platform::RunLoop loop(window ? platform::RunLoop::Clock::RealTime : platform::RunLoop::Clock::Manual);
    platform::NotificationCenter notifications(loop);
    // The system warns the app when memory runs short, as a phone does.
    const platform::MemoryPressureWatcher memoryPressure(notifications);
    platform::UrlOpener opener([](std::string_view address) {
        appPrint("open: " + std::string(address));
        return true;
    });
    platform::ui::Application application(loop, notifications, opener, screen);
    application.setDeclaredOrientations(declaredOrientations);
    // Every transfer of the app's own sessions (its services', the props mall's and the account
    // SDK's) while it runs, for the headless wait's limit at most.
    const auto transfers = std::make_shared<std::atomic<size_t>>(0);
    constexpr std::chrono::seconds kHeadlessWait{5};
    platform::ui::AppServicesSettings serviceSettings;
    serviceSettings.folders = folders;
    serviceSettings.session.sharedActive = transfers;
    serviceSettings.session.sharedActiveFor = kHeadlessWait;
    serviceSettings.exit = [&exitStatus, &loop](int status) {
        exitStatus = status;
        loop.stop();
    };
    std::string error;
    std::unique_ptr<platform::ui::AppServices> services =
        platform::ui::AppServices::create(application, std::move(serviceSettings), &error);
    if (!services) {
        std::fprintf(stderr, "larch-app: %s\n", error.c_str());
        return 1;
    }
    const platform::LocalizedStrings strings(folders.bundle(), platform::preferredLanguages());

    larch::PlayerEnvironment environment = larch::playerEnvironmentFrom(*services);
    environment.bundleInfo = app::bundleInfoOf(folders.bundle());
    // On the virtual clock a frame waits for the page's downloads, so every run shows the same frames.
    if (!window) environment.frameWaitForDownloads = kHeadlessWait;

    app::DeviceInfoSource device = app::deviceInfoSourceFor(settings.deviceName, settings.model, environment.bundleInfo);
    const std::string documents = folders.documents();
    // The props-mall core over its servers (LARCH_GX_* settings) and the account SDK chosen by
    // LARCH_HOLVET_BACKEND, with LARCH_HOLVET_SCRIPT's answers for a demo.
    if (mallSettings.gameId.empty()) mallSettings.gameId = app::ZEDazuzuzeZuziriro::kGameId;
    platform::UrlSession mallSession(platform::UrlSession::Options{.sharedActive = transfers, .sharedActiveFor = kHeadlessWait});
    platform::UrlFetcher mallFetcher(mallSession, loop);
    const gx::ShowError showError = gx::hudErrors(services->hud());
    gx::NetworkManager mallNet(mallFetcher, showError, gx::RequestIdentity{mallSettings.gameId, environment.bundleInfo["CFBundleIdentifier"]});
    gx::Countdown countdown(loop);
    const char* script = std::getenv(hv::kHolvetScriptVariable);
    const hv::HolvetLog holvetLog = [](std::string_view line) {
        LARCH_LOGI("%.*s", static_cast<int>(line.size()), line.data());
    };
    // The payment service's app is a stand-in here: it answers each app payment with
    // LARCH_PAYMENT_APP_RESULT ("9000" paid, the default; "6001" cancelled; another status failed).
    // In a journey without it the player answers in the payment app by a step.
    platform::pay::PaymentApp paymentApp(application);
    const char* payResult = std::getenv("LARCH_PAYMENT_APP_RESULT");
    if ((payResult && *payResult) || !journey)
        paymentApp.setAnswer(platform::pay::PaymentResult{payResult && *payResult ? payResult : "9000", ""});
    std::string hostProblem;
    std::optional<hv::HolvetHost> holvetHost =
        app::accountSdkHost(*services, settings, folders.bundle(), paymentApp, holvetLog, &hostProblem);
    if (!hostProblem.empty()) std::fprintf(stderr, "larch-app: %s\n", hostProblem.c_str());
    if (holvetHost) {
        holvetHost->session.sharedActive = transfers;
        holvetHost->session.sharedActiveFor = kHeadlessWait;
    }
    std::unique_ptr<hv::HolvetSDK> holvet = hv::makeHolvetSDK(backend ? backend : "stand-in", holvetLog,
                                                              script ? script : "", holvetHost ? &*holvetHost : nullptr,
                                                              folders.bundle());
    if (!holvet) {
        std::fprintf(stderr, "larch-app: no account SDK backend can run\n");
        return 1;
    }
    gx::VOVCoreEntity& core = gx::VOVCoreEntity::install(gx::VOVCoreEntity::Services{
        loop, mallNet, *holvet, mallSettings, showError, platform::WallClock::real(), mallBundle,
        countdown, notifications, &application, &services->images(), &services->defaults(), &services->fonts(),
        &services->fetcher(), {}, &services->remoteImages(),
        std::filesystem::path(folders.bundle()) / "GXJHPLIST.plist", &services->keyboard(), holvetLog});
    // The app's delegate answers for its windows' orientations with the props mall's answer, which
    // is the account SDK's mask (a missing or empty list is landscape only): the launch screen
    // turns within it, before anything is shown.
    const unsigned supported = core.supportedInterfaceOrientations();
    application.setDeclaredOrientations(supported);
    // The window on the desk pictures the screen as it is turned now: a new one for each turn.
    const auto fitWindow = [&]() -> bool {
        const platform::ui::Size size = application.windows().screen().bounds.size;
        if (!window || (windowConfig.viewWidth == static_cast<float>(size.width) &&
                        windowConfig.viewHeight == static_cast<float>(size.height)))
            return true;
        windowConfig.viewWidth = static_cast<float>(size.width);
        windowConfig.viewHeight = static_cast<float>(size.height);
        window.reset();
        window = platform::createFrameWindow(windowConfig, &windowError);
        if (window) return true;
        std::fprintf(stderr, "larch-app: %s\n", windowError.c_str());
        return false;
    };
    if (const platform::ui::Screen turned = app::launchScreen(args.held, supported);
        turned.bounds != screen.bounds || turned.orientation != screen.orientation) {
        application.setScreen(turned);
        // The game's views are laid out on the screen the engine is given: the turned one.
        environment.screen = larch::playerEnvironmentFrom(*services).screen;
        if (!fitWindow()) return 2;
    }
    auto bridge = app::DIVarazaro::install(std::make_shared<app::ZEDazuzuzeZuziriro>(
        app::BridgeServices{loop, services->alerts(), services->fetcher(), &strings, &application,
                            services->processExit(), settings, std::move(device), documents},
        app::PlatformServices{&core, &services->pasteboard()}));
    auto host = app::LarchController::install(std::make_shared<app::LarchController>(
        app::HostServices{*services, environment, folders.bundle(), &strings}, bridge));
    app::NetworkPermissionWatcher permission(services->alerts(), &application);
    auto delegate = std::make_shared<app::AppDelegate>(host, bridge, permission, services->reachability());
    application.setDelegate(delegate);

    int status = 0;
    {
        // Shot times count from the launch's start, the 2-second launch block included.
        const double origin = loop.nowSeconds();
        const auto elapsed = [&] { return loop.nowSeconds() - origin; };
        application.launch();
        std::unique_ptr<larch::WindowPresenter> presenter;
        const larch::LarchNativeIOS* presented = nullptr;
        int shownPresents = -1;
        larch::LarchEAGLView* gameView = nullptr;
        platform::ui::KeyRouter keys(&services->keyboard(), [&gameView](const platform::WindowEvent& event) {
            if (gameView) larch::typeIntoGame(*gameView, event);
        });
#ifdef LARCH_APP_JOURNEY
        const larch::LarchNativeIOS* journeyFacade = nullptr;
#endif
        FrameKeeping keeping{window || !args.shots.empty() || !journey};
        size_t nextShot = 0;
        size_t nextDump = 0;
        size_t nextStep = 0;
        std::stable_sort(args.steps.begin(), args.steps.end(),
                         [](const ScriptStep& a, const ScriptStep& b) { return a.seconds < b.seconds; });
        const auto earlier = [](const Shot& a, const Shot& b) { return a.seconds < b.seconds; };
        std::sort(args.shots.begin(), args.shots.end(), earlier);
        std::sort(args.dumps.begin(), args.dumps.end(), earlier);
        constexpr double kStep = 1.0 / 60;
        const bool bounded = !window || args.secondsGiven;
        while (!exitStatus && (!bounded || elapsed() < args.seconds) && (!window || window->isOpen())) {
            if (window) {
                loop.runUntilIdle();
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
            } else {
                // On the virtual clock the app's requests hold time still, as the engine's downloads
                // hold its frames: the frames are the same however long a server takes to answer.
                appWaitForTransfers(loop, *transfers, environment.frameWaitForDownloads);
                loop.advance(kStep);
                loop.runUntilIdle();
                // Replies from the network thread land between steps.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            while (nextStep < args.steps.size() && elapsed() >= args.steps[nextStep].seconds) {
                if (!appAct(application.windows(), args.steps[nextStep++])) status = 1;
                loop.runUntilIdle();
            }
            while (nextDump < args.dumps.size() && elapsed() >= args.dumps[nextDump].seconds) {
                const Shot& dump = args.dumps[nextDump++];
                std::string writeError;
                if (appDump(application.windows(), dump.path, &writeError)) {
                    appPrint("view tree: " + std::to_string(dump.seconds) + " s -> " + dump.path);
                } else {
                    std::fprintf(stderr, "larch-app: cannot write the view tree at %.2f s: %s\n", dump.seconds,
                                 writeError.c_str());
                    status = 1;
                }
            }
            const std::shared_ptr<larch::LarchNativeIOS>& facade = host->larchNative();
            larch::LarchNativePlayer_ios* player = facade ? facade->player() : nullptr;
#ifdef LARCH_APP_JOURNEY
            if (journey && !appJourneyFrame(*journey, journeyFacade, facade.get(), application, *services, paymentApp, elapsed,
                                           keeping, status))
                break;
#endif
            if (!player) continue;
            larch::LarchEAGLView* view = facade->createEAGLView();
            gameView = view;
            platform::FrameSink& sink = view->layer().sink();
            if (facade.get() != presented) {
                presented = facade.get();
                sink.setKeepFrames(keeping.always || keeping.journey);
                shownPresents = -1;
                presenter = std::make_unique<larch::WindowPresenter>(application.windows(), view->layer().sharedSink(),
                                                                     services->fonts(), services->images());
            }
            presenter->afterStep(player->overlay());
            // A presentation turned the screen.
            if (!fitWindow()) {
                status = 2;
                break;
            }
            if (window) {
                if (sink.presentCount() != shownPresents && sink.presentCount() > 0) {
                    shownPresents = sink.presentCount();
                    window->show(sink.lastFrame());
                }
                for (const platform::WindowEvent& event : window->pollEvents())
                    appDeliver(event, player->overlay(), keys, application);
            }
            while (nextShot < args.shots.size() && elapsed() >= args.shots[nextShot].seconds) {
                const Shot& shot = args.shots[nextShot++];
                std::string writeError;
                if (sink.writeLastFrame(shot.path, &writeError)) {
                    appPrint("screenshot: " + std::to_string(shot.seconds) + " s -> " + shot.path);
                } else if (sink.lastFrame().rgba.empty()) {
                    std::fprintf(stderr, "larch-app: no frame at %.2f s for %s: %s\n", shot.seconds, shot.path.c_str(),
                                 writeError.c_str());
                    status = 1;
                } else {
                    std::fprintf(stderr, "larch-app: cannot write the screen at %.2f s: %s\n", shot.seconds,
                                 writeError.c_str());
                    status = 1;
                }
            }
        }
        if (window && !window->lostReason().empty()) {
            std::fprintf(stderr, "larch-app: %s\n", window->lostReason().c_str());
            status = 1;
        }
        // Headless nobody reads the app's alerts: a game that never started fails the run, saying why.
        if (const std::optional<std::string>& why = bridge->startFailure(); why && !window) {
            std::fprintf(stderr, "larch-app: the game did not start: %s\n", why->c_str());
            status = 1;
            if (exitStatus == 0) exitStatus = 1;
        }
        application.setDelegate(nullptr);
        delegate.reset();
        host->destroyLarch();
    }
    app::LarchController::resetForTests();
    app::DIVarazaro::resetForTests();
    gx::VOVCoreEntity::resetForTests();
    // The account SDK's windows and observers live on the services.
    holvet.reset();
    loop.runUntilIdle();
    services.reset();
    loop.shutdown();
    return exitStatus.value_or(status);
}
