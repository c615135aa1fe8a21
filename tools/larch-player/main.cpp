// larch-player: the command-line host standing in for the app shell. It starts a game through the
// facade on a headless screen, runs frames on a virtual clock, prints the host callbacks and the
// script console on standard output and writes one frame as PNG. The engine's log stays on
// standard error; the version line is printed on standard output too.
//
// A folder holding "index.html" runs as a web game (runtime mode 0) from the folder. A folder
// holding "game.js" (or a lone .js file, which becomes the package's "game.js") is packed into a
// game package, a ZIP file in the application's caches folder; a .zip file is taken as the package.
// The package is started in runtime mode 1, so the engine mounts it and applies its "game.json",
// and the mini-game adapter runs its "game.js" with `wx`. A URL starts a web game (runtime mode 0),
// whose entry page waits for the entry-page parser. An entry that is neither on disk nor an
// http(s) address is refused.
//
// Where a window can open (a display, or LARCH_WINDOW=sdl) or with --window, the frames are shown
// in it as they are presented, on the real clock, and the left mouse button touches the game; the
// run ends when the window closes or after --frames frames, when given. Without a display the run
// stays headless on the virtual clock; LARCH_WINDOW=none keeps it so everywhere.
#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/ios/window_keys.h"
#include "engine/core/ios/window_presenter.h"
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/url.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/fs/zip_writer.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/md5.h"
#include "platform/foundation/memory_pressure.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/image_library.h"
#include "platform/ui/key_router.h"
#include "platform/ui/window.h"
#include "platform/window/frame_window.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

struct PlayerArgs {
    int frames = 120;
    bool framesGiven = false;
    bool window = false;
    int screenshotFrame = 0;
    std::string screenshotPath;
    int mode = -1;
    std::string entry;
    float width = 375;
    float height = 667;
    float scale = 2;
    std::vector<std::pair<std::string, std::string>> options;
};

constexpr std::string_view kPlayerUsage =
    "usage: larch-player [--frames N] [--screenshot K:out.png] [--mode M] [--size WxH] [--scale S]\n"
    "                    [--option KEY=VALUE]... [--window] ENTRY\n"
    "Runs the game ENTRY for N frames (default 120) and writes frame K (1-based) as PNG. ENTRY:\n"
    "  a folder holding index.html: a web game (mode 0), its page and files read from the folder;\n"
    "  a folder holding game.js, or a lone .js file (its game.js): packed into a game package that\n"
    "    runs in mode 1, where its game.json applies and game.js runs with wx;\n"
    "  a game package (.zip): runs in mode 1; one holding index.html runs as a page with wx in --mode 2;\n"
    "  an http(s) URL of a page: a web game (mode 0).\n"
    "--option sets an engine option (nativeGLBatch=YES turns the GL batch recorder on; showFPS=YES\n"
    "shows the FPS board and its log, off by default). Where a\n"
    "display is present (or with --window) the frames show in a window until it closes or N frames\n"
    "ran, when N is given; LARCH_WINDOW=none|sdl chooses.\n";

// A screenshot of a frame the run does not reach.
platform::CommandLineRead playerScreenshotAfterEnd(const PlayerArgs& args) {
    return platform::CommandLineRead::bad("--screenshot frame " + std::to_string(args.screenshotFrame) +
                                          " comes after the last frame, " + std::to_string(args.frames));
}

platform::CommandLineRead playerParse(int argc, char** argv, PlayerArgs& args) {
    const auto whole = [](std::string_view value, long min, long max, auto& into) {
        const std::optional<long> number = platform::wholeNumberArgument(value, min, max);
        if (number) into = static_cast<std::remove_reference_t<decltype(into)>>(*number);
        return number.has_value();
    };
    const platform::CommandOption options[] = {
        {"--frames", true,
         [&](std::string_view value) {
             args.framesGiven = true;
             return whole(value, 0, 10000000, args.frames);
         },
         "0 to 10000000"},
        {"--window", false, [&](std::string_view) { return args.window = true; }},
        {"--screenshot", true,
         [&](std::string_view value) {
             const size_t colon = value.find(':');
             if (colon == std::string_view::npos) return false;
             args.screenshotPath = value.substr(colon + 1);
             return whole(value.substr(0, colon), 1, 10000000, args.screenshotFrame) && !args.screenshotPath.empty();
         },
         "K:out.png, K from 1"},
        {"--mode", true, [&](std::string_view value) { return whole(value, 0, 2, args.mode); }, "0, 1 or 2"},
        {"--size", true,
         [&](std::string_view value) {
             const size_t x = value.find('x');
             if (x == std::string_view::npos) return false;
             const std::optional<double> width = platform::decimalArgument(value.substr(0, x), 1, 100000);
             const std::optional<double> height = platform::decimalArgument(value.substr(x + 1), 1, 100000);
             if (width) args.width = static_cast<float>(*width);
             if (height) args.height = static_cast<float>(*height);
             return width && height;
         },
         "WxH"},
        {"--scale", true,
         [&](std::string_view value) {
             const std::optional<double> scale = platform::decimalArgument(value, 0.1, 10);
             if (scale) args.scale = static_cast<float>(*scale);
             return scale.has_value();
         },
         "0.1 to 10"},
        {"--option", true,
         [&](std::string_view value) {
             const size_t equals = value.find('=');
             if (equals == std::string_view::npos || equals == 0) return false;
             args.options.emplace_back(value.substr(0, equals), value.substr(equals + 1));
             return true;
         },
         "KEY=VALUE"},
    };
    platform::CommandLineRead read =
        platform::parseCommandLine(std::span<char* const>(argv, static_cast<size_t>(argc)), options,
                                   [&](std::string_view word) {
                                       if (!args.entry.empty()) return false;
                                       args.entry = word;
                                       return true;
                                   });
    if (!read.parsed()) return read;
    if (args.entry.empty()) return platform::CommandLineRead::bad("no ENTRY given");
    // Without --frames a windowed run goes on until the window closes; a headless one checks later.
    if (args.framesGiven && !args.screenshotPath.empty() && args.screenshotFrame > args.frames)
        return playerScreenshotAfterEnd(args);
    return read;
}

void playerPrint(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Opens the window that --window or the environment asks for. Answers false, with a line on
// standard error, when it cannot; `window` stays empty for a headless run.
bool playerOpenWindow(const PlayerArgs& args, std::unique_ptr<platform::FrameWindow>& window) {
    platform::FrameWindowConfig config;
    config.title = "larch-player";
    config.viewWidth = args.width;
    config.viewHeight = args.height;
    std::string error;
    window = platform::createFrameWindow(config, &error);
    if (!window) {
        std::fprintf(stderr, "larch-player: %s\n", error.c_str());
        return false;
    }
    if (window->backend() == "none") {
        window.reset();
        if (args.window) {
            std::fprintf(stderr, "larch-player: no window can open here (no display, or LARCH_WINDOW=none)\n");
            return false;
        }
    }
    return true;
}

// The screen the toolkit's windows lie on: the player's screen, turned as it is wider or taller.
platform::ui::Screen playerScreen(const PlayerArgs& args) {
    platform::ui::Screen screen;
    screen.bounds = {0, 0, args.width, args.height};
    screen.scale = args.scale;
    screen.orientation = args.width > args.height ? platform::ui::Orientation::LandscapeRight
                                                  : platform::ui::Orientation::Portrait;
    return screen;
}

// Hands the window's touches as one-touch events to the overlay, which passes those no view of
// it takes to the GL view (the view fills the screen, so their points are the screen's), and its
// keys to a presented video, else the router (a focused toolkit field, else the game's text input).
void playerDeliver(larch::LarchEAGLView& view, larch::PlayerOverlay* overlay, platform::ui::KeyRouter& keys,
                   const platform::WindowEvent& event) {
    const larch::TouchPoint point{event.touch, event.x, event.y, event.timestamp};
    const std::span<const larch::TouchPoint> touches(&point, 1);
    switch (event.type) {
    case platform::WindowEvent::Type::TouchBegan:
        overlay ? overlay->touchesBegan(touches) : view.touchesBegan(touches);
        break;
    case platform::WindowEvent::Type::TouchMoved:
        overlay ? overlay->touchesMoved(touches) : view.touchesMoved(touches);
        break;
    case platform::WindowEvent::Type::TouchEnded:
        overlay ? overlay->touchesEnded(touches) : view.touchesEnded(touches);
        break;
    case platform::WindowEvent::Type::TouchCancelled:
        overlay ? overlay->touchesCancelled(touches) : view.touchesCancelled(touches);
        break;
    case platform::WindowEvent::Type::KeyDown:
    case platform::WindowEvent::Type::TextInput:
    case platform::WindowEvent::Type::MarkedText:
        larch::deliverWindowKey(keys, event);
        break;
    case platform::WindowEvent::Type::FocusGained:
    case platform::WindowEvent::Type::FocusLost:
        break;
    }
}

// Writes the last presented frame as the screenshot; `why`, when given, is the reason there is no
// frame to write. False, with a line on standard error, when none was written.
bool playerWriteScreenshot(const PlayerArgs& args, const platform::FrameSink& sink, const char* why) {
    std::string error;
    if (why == nullptr && sink.writeLastFrame(args.screenshotPath, &error)) {
        playerPrint("screenshot: frame " + std::to_string(args.screenshotFrame) + " -> " + args.screenshotPath);
        return true;
    }
    if (why != nullptr)
        std::fprintf(stderr, "larch-player: no frame %d to write: %s\n", args.screenshotFrame, why);
    else
        std::fprintf(stderr, "larch-player: frame %d could not be written: %s\n", args.screenshotFrame, error.c_str());
    return false;
}

// Runs on the real clock, one tick at a time: each newly presented frame is shown, the screenshot
// is written after its frame, and the window's events are handled between ticks. Answers the
// frames run; `status` becomes 1 when the screenshot could not be written.
int playerRunWindowed(const PlayerArgs& args, larch::LarchRenderTicker& ticker, larch::LarchEAGLView& view,
                      larch::PlayerOverlay* overlay, larch::WindowPresenter* presenter, platform::FrameWindow& window,
                      int& status) {
    platform::FrameSink& sink = view.layer().sink();
    sink.setKeepFrames(true);
    int shownPresents = sink.presentCount();
    bool screenshotPending = !args.screenshotPath.empty();
    int ran = 0;
    // The player shows no toolkit fields of its own: every key is the game's.
    platform::ui::KeyRouter keys(nullptr, [&view](const platform::WindowEvent& event) { larch::typeIntoGame(view, event); });
    while (window.isOpen() && (!args.framesGiven || ran < args.frames)) {
        if (ticker.runFrames(1) == 0) break;
        ++ran;
        // A step without a game frame still shows the toolkit's windows when they changed.
        if (presenter) presenter->afterStep(overlay);
        if (sink.presentCount() != shownPresents) {
            shownPresents = sink.presentCount();
            window.show(sink.lastFrame());
        }
        if (screenshotPending && ran == args.screenshotFrame) {
            screenshotPending = false;
            if (!playerWriteScreenshot(args, sink, nullptr)) status = 1;
        }
        for (const platform::WindowEvent& event : window.pollEvents()) playerDeliver(view, overlay, keys, event);
    }
    if (const std::string lost = window.lostReason(); !lost.empty()) {
        std::fprintf(stderr, "larch-player: %s\n", lost.c_str());
        status = 1;
    }
    if (screenshotPending) {
        playerWriteScreenshot(args, sink, window.isOpen() ? "the game stopped" : "the window was closed first");
        status = 1;
    }
    return ran;
}

// The name of the game's storage: the entry's last part, readable, and a digest of the whole entry
// (its absolute path, as main makes it, or the URL), so that every game keeps its own and finds it
// again next run.
std::string playerGameId(const std::string& entry) {
    std::string key = entry;
    std::string name = "web";
    if (!larch::isHttpUrl(entry)) {
        std::filesystem::path path(entry);
        if (!path.has_filename()) path = path.parent_path();
        key = path.string();
        name = path.filename().string();
    }
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '-' && c != '_') c = '_';
    }
    return "larch-player." + name + "." + platform::md5Hex(key).substr(0, 12);
}

}  // namespace

int main(int argc, char** argv) {
    PlayerArgs args;
    if (const std::optional<int> status = platform::commandLineExit("larch-player", playerParse(argc, argv, args), kPlayerUsage))
        return *status;
    // Anything but an address is a game on disk, which has to be there.
    if (!larch::isHttpUrl(args.entry)) {
        std::error_code error;
        const bool there = std::filesystem::exists(args.entry, error);
        const std::filesystem::path absolute = there ? std::filesystem::absolute(args.entry, error) : std::filesystem::path();
        if (error || !there) {
            std::fprintf(stderr, "larch-player: %s: %s\n", args.entry.c_str(),
                         error ? error.message().c_str() : "no such file or folder");
            return 2;
        }
        args.entry = absolute.lexically_normal().string();
    }

    // The files of the game package to make, when the entry names a folder or a script on disk.
    std::vector<larch::ZipSourceFile> packageFiles;
    std::string entryUrl = args.entry;
    bool package = false;
    std::string webGameFolder;
    if (larch::IOSPlatform::isDirectory(args.entry) && !larch::IOSPlatform::isRegularFile(args.entry + "/game.js") &&
        larch::IOSPlatform::isRegularFile(args.entry + "/index.html")) {
        // A web game: its folder stands as the bundle's game folder, which answers the local entry URL.
        webGameFolder = args.entry;
        entryUrl = "http://local/index.html";
    } else if (larch::IOSPlatform::isDirectory(args.entry)) {
        if (!larch::IOSPlatform::isRegularFile(args.entry + "/game.js")) {
            std::fprintf(stderr, "larch-player: %s has no game.js or index.html\n", args.entry.c_str());
            return 2;
        }
        std::string error;
        std::optional<std::vector<larch::ZipSourceFile>> files = larch::listZipFolderFiles(args.entry, &error);
        if (!files) {
            std::fprintf(stderr, "larch-player: %s\n", error.c_str());
            return 2;
        }
        packageFiles = std::move(*files);
        package = true;
    } else if (larch::IOSPlatform::isRegularFile(args.entry)) {
        if (std::filesystem::path(args.entry).extension() == ".zip") {
            entryUrl = args.entry;
        } else {
            packageFiles.push_back({"game.js", args.entry});
        }
        package = true;
    }
    const int mode = args.mode >= 0 ? args.mode : (package ? 1 : 0);

    std::unique_ptr<platform::FrameWindow> window;
    if (!playerOpenWindow(args, window)) return 2;
    if (!window && !args.screenshotPath.empty() && args.screenshotFrame > args.frames) {
        return platform::commandLineExit("larch-player", playerScreenshotAfterEnd(args), kPlayerUsage).value_or(2);
    }

    larch::Logger::setObserver([](std::string_view tag, std::string_view text) {
        if (tag.substr(0, 3) == "JS:" || tag == "ALWAYS") playerPrint(std::string(text));
    });

    platform::RunLoop loop(window ? platform::RunLoop::Clock::RealTime : platform::RunLoop::Clock::Manual);
    platform::NotificationCenter notifications(loop);
    // The system warns the app when memory runs short, as a phone does.
    const platform::MemoryPressureWatcher memoryPressure(notifications);
    platform::ui::WindowStack windows(playerScreen(args));
    larch::PlayerEnvironment environment;
    environment.windows = &windows;
    environment.loop = &loop;
    environment.notifications = &notifications;
    environment.screen = {args.width, args.height, args.scale};
    // On the virtual clock a frame waits for the page's downloads, so frame K is the same picture
    // in every run; a hung request costs at most this much per frame.
    if (!window) environment.frameWaitForDownloads = std::chrono::seconds(5);
    environment.bundleInfo = {{"CFBundleName", "larch-player"},
                              {"CFBundleIdentifier", "org.larch.player"},
                              {"CFBundleShortVersionString", "1.1.1"},
                              {"CFBundleVersion", "1"}};
    if (!environment.folders.createFolders()) {
        std::fprintf(stderr, "larch-player: cannot create the folders below %s\n", environment.folders.root().c_str());
        return 1;
    }
    // This run's own folder in the caches: two runs under one home never delete or overwrite each
    // other's bundle folder or package. The bundle's link to the game folder goes with it, not the game.
    std::optional<platform::ScratchFolder> runFolder;
    if (!webGameFolder.empty() || !packageFiles.empty()) {
        runFolder.emplace(environment.folders.caches() + "/larch-player", "run");
        if (runFolder->path().empty()) {
            std::fprintf(stderr, "larch-player: cannot create a folder below %s: %s\n",
                         environment.folders.caches().c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (!webGameFolder.empty()) {
        const std::filesystem::path bundle = runFolder->path() / "bundle";
        std::error_code ignored;
        std::filesystem::create_directories(bundle, ignored);
        std::filesystem::create_directory_symlink(webGameFolder, bundle / "game", ignored);
        if (ignored) {
            std::fprintf(stderr, "larch-player: cannot link %s: %s\n", webGameFolder.c_str(), ignored.message().c_str());
            return 1;
        }
        ::setenv("LARCH_BUNDLE_DIR", bundle.c_str(), 1);
        larch::FileSystem::setBundleDirectory(bundle.string());
    }
    if (!packageFiles.empty()) {
        entryUrl = (runFolder->path() / "game.zip").string();
        std::string error;
        if (!larch::writeZipPackage(entryUrl, packageFiles, &error)) {
            std::fprintf(stderr, "larch-player: %s\n", error.c_str());
            return 1;
        }
    }

    int status = 0;
    {
        larch::LarchNativeIOS larch(environment);
        larch.initWithViewController(nullptr);
        larch::LarchEAGLView* view = larch.createEAGLView();
        for (const char* name : {"@onState", "@onError", "@onJSError", "@enableConsole", "@larchGameStarted", "__hs"}) {
            larch.setExternalInterface(name, [name](const std::string& value) { playerPrint(std::string(name) + " " + value); });
        }
        larch.setOption("runtime.mode", std::to_string(mode));
        // Storage per game: mini-games are told apart by their identification, web games by their
        // origin, which every game folder shares ("local"), so those get a database file of their own.
        // IndexedDB databases would share the file-system root: every game gets a folder of its own.
        const std::string gameId = playerGameId(args.entry);
        larch.setOption("wx.identification", gameId);
        if (!webGameFolder.empty()) {
            larch.setOption("localStorageDb", environment.folders.library() + "/LocalStorage/" + gameId + ".db");
        }
        larch.setOption("indexedDbRoot", environment.folders.library() + "/IndexedDB/" + gameId + "/");
        // Every option as the command line gives it; those a config setting stands for go to the
        // config, which the start writes over the extra options.
        larch.config().setShowFPS(false);
        for (const auto& [key, value] : args.options) {
            if (key == "showFPS") {
                larch.config().setShowFPS(larch::Options::isTrue(value));
            } else if (!larch.config().setOptionText(key, value)) {
                larch.setOption(key, value);
            }
        }
        view->layer().sink().setKeepFrames(!args.screenshotPath.empty());

        larch.startGame(entryUrl);
        if (package && mode == 1 && !larch::FileSystem::isInArchive("game.js")) {
            std::fprintf(stderr, "larch-player: the game package %s has no game.js\n", entryUrl.c_str());
            status = 1;
        }

        larch::LarchRenderTicker& ticker = larch.player()->getDirectorCaller();
        int ran = 0;
        if (window) {
            std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
            platform::ui::ImageLibrary images(environment.folders.bundle(), windows.screen().scale);
            std::optional<larch::WindowPresenter> presenter;
            if (fonts) presenter.emplace(windows, view->layer().sharedSink(), *fonts, images);
            ran = playerRunWindowed(args, ticker, *view, larch.player()->overlay(), presenter ? &*presenter : nullptr,
                                    *window, status);
        } else if (!args.screenshotPath.empty() && args.screenshotFrame <= args.frames) {
            ran += ticker.runFrames(args.screenshotFrame);
            if (!playerWriteScreenshot(args, view->layer().sink(), ran == args.screenshotFrame ? nullptr : "the game stopped"))
                status = 1;
            view->layer().sink().setKeepFrames(false);
        }
        if (!window && ran < args.frames) ran += ticker.runFrames(args.frames - ran);
        playerPrint("frames: " + std::to_string(ran) + ", presented: " + std::to_string(view->layer().sink().presentCount()));
        larch.destroy();
    }
    loop.runUntilIdle();
    loop.shutdown();
    larch::Logger::setObserver(nullptr);
    return status;
}
