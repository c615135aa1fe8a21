// larch-player: the command-line host standing in for the app shell. It starts a game through the
// facade on a headless screen, runs frames on a virtual clock, prints the host callbacks and the
// script console on standard output and writes one frame as PNG. The engine's log stays on
// standard error; the version line is printed on standard output too.
//
// Until the mini-game adapter can run a package's "game.js" itself, the host runs it right after
// the start, from the folder given (or the .js file given), in runtime mode 1. A URL starts a web
// game (runtime mode 0), whose entry page waits for the entry-page parser.
#include "engine/core/external_interface.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/logger.h"
#include "engine/core/platform_files.h"
#include "engine/core/script/script_engine.h"
#include "platform/foundation/notification_center.h"
#include "platform/runloop/run_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct PlayerArgs {
    int frames = 120;
    int screenshotFrame = 0;
    std::string screenshotPath;
    int mode = -1;
    std::string entry;
    float width = 375;
    float height = 667;
    float scale = 2;
    std::vector<std::pair<std::string, std::string>> options;
};

int playerUsage() {
    std::fprintf(stderr,
                 "usage: larch-player [--frames N] [--screenshot K:out.png] [--mode M] [--size WxH] [--scale S]\n"
                 "                    [--option KEY=VALUE]... ENTRY\n"
                 "ENTRY is a game folder holding game.js, a .js file, or a URL. Runs N frames (default 120) and\n"
                 "writes frame K (1-based) as PNG. A folder or .js file runs in mode 1, a URL in mode 0.\n");
    return 2;
}

bool playerParse(int argc, char** argv, PlayerArgs& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            args.frames = std::atoi(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            const std::string value = argv[++i];
            const size_t colon = value.find(':');
            if (colon == std::string::npos) return false;
            args.screenshotFrame = std::atoi(value.substr(0, colon).c_str());
            args.screenshotPath = value.substr(colon + 1);
            if (args.screenshotFrame < 1 || args.screenshotPath.empty()) return false;
        } else if (arg == "--mode" && hasValue) {
            args.mode = std::atoi(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%fx%f", &args.width, &args.height) != 2) return false;
        } else if (arg == "--scale" && hasValue) {
            args.scale = static_cast<float>(std::atof(argv[++i]));
        } else if (arg == "--option" && hasValue) {
            const std::string value = argv[++i];
            const size_t equals = value.find('=');
            if (equals == std::string::npos) return false;
            args.options.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (!arg.empty() && arg[0] != '-' && args.entry.empty()) {
            args.entry = arg;
        } else {
            return false;
        }
    }
    if (!args.screenshotPath.empty() && args.screenshotFrame > args.frames) return false;
    return !args.entry.empty() && args.frames >= 0 && args.width > 0 && args.height > 0 && args.scale > 0;
}

void playerPrint(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    PlayerArgs args;
    if (!playerParse(argc, argv, args)) return playerUsage();

    // The game's main script, when the entry names one on disk.
    std::string mainScript;
    std::string entryUrl = args.entry;
    if (larch::IOSPlatform::isDirectory(args.entry)) {
        mainScript = args.entry + "/game.js";
        if (!larch::IOSPlatform::isRegularFile(mainScript)) {
            std::fprintf(stderr, "larch-player: %s has no game.js\n", args.entry.c_str());
            return 2;
        }
    } else if (larch::IOSPlatform::isRegularFile(args.entry)) {
        mainScript = args.entry;
    }
    if (!mainScript.empty()) {
        mainScript = std::filesystem::absolute(mainScript).lexically_normal().string();
        entryUrl = mainScript;
    }
    const int mode = args.mode >= 0 ? args.mode : (mainScript.empty() ? 0 : 1);

    larch::Logger::setObserver([](std::string_view tag, std::string_view text) {
        if (tag.substr(0, 3) == "JS:" || tag == "ALWAYS") playerPrint(std::string(text));
    });

    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    platform::NotificationCenter notifications(loop);
    larch::PlayerEnvironment environment;
    environment.loop = &loop;
    environment.notifications = &notifications;
    environment.screen = {args.width, args.height, args.scale};
    environment.bundleInfo = {{"CFBundleName", "larch-player"},
                              {"CFBundleIdentifier", "org.larch.player"},
                              {"CFBundleShortVersionString", "1.1.1"},
                              {"CFBundleVersion", "1"}};
    if (!environment.folders.createFolders()) {
        std::fprintf(stderr, "larch-player: cannot create the folders below %s\n", environment.folders.root().c_str());
        return 1;
    }

    int status = 0;
    {
        larch::LarchNativeIOS larch(environment);
        larch.initWithViewController(nullptr);
        larch::LarchEAGLView* view = larch.createEAGLView();
        for (const char* name : {"@onState", "@onError", "@onJSError", "@enableConsole", "@larchGameStarted"}) {
            larch.setExternalInterface(name, [name](const std::string& value) { playerPrint(std::string(name) + " " + value); });
        }
        larch.setOption("runtime.mode", std::to_string(mode));
        for (const auto& [key, value] : args.options) larch.setOption(key, value);
        larch.config().showFPS = false;
        view->layer().sink().setKeepFrames(!args.screenshotPath.empty());

        larch.startGame(entryUrl);
        larch::LarchNativePlayer_ios* player = larch.player();
        larch::iOSNativeContext* context = player->getContext();
        if (!mainScript.empty() && context && context->scriptEngine) context->scriptEngine->require(mainScript);

        larch::LarchRenderTicker& ticker = player->getDirectorCaller();
        int ran = 0;
        if (!args.screenshotPath.empty() && args.screenshotFrame <= args.frames) {
            ran += ticker.runFrames(args.screenshotFrame);
            std::string error;
            if (ran == args.screenshotFrame && view->layer().sink().writeLastFrame(args.screenshotPath, &error)) {
                playerPrint("screenshot: frame " + std::to_string(args.screenshotFrame) + " -> " + args.screenshotPath);
            } else {
                std::fprintf(stderr, "larch-player: no frame %d to write: %s\n", args.screenshotFrame,
                             error.empty() ? "the game stopped" : error.c_str());
                status = 1;
            }
            view->layer().sink().setKeepFrames(false);
        }
        if (ran < args.frames) ran += ticker.runFrames(args.frames - ran);
        playerPrint("frames: " + std::to_string(ran) + ", presented: " + std::to_string(view->layer().sink().presentCount()));
        larch.destroy();
    }
    loop.runUntilIdle();
    loop.shutdown();
    larch::Logger::setObserver(nullptr);
    return status;
}
