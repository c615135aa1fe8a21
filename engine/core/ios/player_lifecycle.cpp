// The player's lifecycle: start with the work directory and the launch of the runtime mode's
// built-in scripts, pause, resume, stop, destroy and reload. Each runs inside the context scope.
#include "engine/core/device_info.h"
#include "engine/core/external_interface.h"
#include "engine/core/ios/builtin_scripts.h"
#include "engine/core/ios/debuggable_build.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/ios/player_system_rows.h"
#include "engine/core/ios/player_systems.h"
#include "engine/core/logger.h"
#include "engine/core/memory_usage.h"
#include "engine/core/options.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/network_state_listener.h"
#include "engine/services/storage/web_storage.h"
#include "platform/foundation/app_notifications.h"

#include <string>

namespace larch {
namespace {

// Runs the player through start, pause, stop, destroy and reload, which share its context, view
// and ticker. start fills the options, sets the work directory, initialises the context and lays
// out the view before it launches the scripts; launch relies on the directory and the Entry option
// left by prepareWorkDirectory. stop ends the context but keeps the object, so destroy and reload
// drop it themselves after a last buffer swap. reload then makes a new context and runs start
// again, so start has to bear repeated calls. Enters and exits of the context scope nest when one
// method calls another.
constexpr const char* kPlayerMode2Entry = "http://local/index.html";

void playerSetOptionFromBundle(const PlayerEnvironment& environment, const char* option, const char* key) {
    auto found = environment.bundleInfo.find(key);
    if (found != environment.bundleInfo.end()) Options::set(option, found->second);
}

// An unset option is a null pointer, from which no std::string may be built, so it becomes an
// empty string.
std::string playerOption(const char* key) {
    const char* value = Options::getString(key);
    return value ? value : "";
}

// A script that is not found is logged and passed over, and the launch goes on. The log call gets
// the length because a string_view need not end in a zero byte.
void playerRunBuiltin(iOSNativeContext& context, const BuiltinScripts& scripts, std::string_view url) {
    const BuiltinScript* script = scripts.find(url);
    if (!script) {
        LARCH_LOGE("built-in script %.*s is missing", static_cast<int>(url.size()), url.data());
        return;
    }
    if (context.scriptEngine) context.scriptEngine->evaluate(script->source, script->url);
}

}  // namespace

// The context and the view must exist by now: this method uses both unchecked, unlike pause,
// resume and stop.
void LarchNativePlayer_ios::start() {
    if (platform::NotificationCenter* center = environment_.notifications) {
        // A reload starts again: the observer is registered once, not once per start.
        if (backgroundToken_ != 0) center->removeObserver(backgroundToken_);
        backgroundToken_ = center->addObserver(platform::kDidEnterBackgroundNotification,
                                               [this](const platform::Notification&) { onDidEnterBackground(); });
    }
    memoryUsageInfo_ = std::make_unique<MemoryUsageInfo>();
    memoryUsageInfo_->init(environment_.notifications);
    clearScreenBuffer_ = true;
    playerSetOptionFromBundle(environment_, "app.name", "CFBundleName");
    playerSetOptionFromBundle(environment_, "app.id", "CFBundleIdentifier");
    playerSetOptionFromBundle(environment_, "app.verName", "CFBundleShortVersionString");
    playerSetOptionFromBundle(environment_, "app.verCode", "CFBundleVersion");

    eaglContextScope_.enterNativeContext();
    prepareWorkDirectory(environment_.folders.library());
    eaglView_->setCtx(context_.get());
    context_->init();
    if (context_->scriptEngine) setScriptContextInspectable(context_->scriptEngine->context(), debuggable_);
    const ui::Rect& frame = eaglView_->frame();
    // Width and height are in points and lose any fraction: 414.7 becomes 414. They are set before
    // launch so that the first script finds the screen's size.
    StageMetrics::setScreen(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height), getContentScaleFactor());
    // The screen has its storage before the game's first script, which may draw and read it back.
    eaglView_->layoutIfNeeded();
    launch();
    if (Options::getBool("jsConsole", false) && jsConsoleView_) systems_->createConsoleButton(jsConsoleView_);
    if (Options::getInt("transparent", 0) == 1) eaglView_->setBackgroundColor({0, 0, 0, 0});
    eaglContextScope_.exitNativeContext();
}

// The root is cachePath, or the library folder when that is unset, with a slash added if it lacks
// one: "/data/app" gives "/data/app/games" in mode 0 and "/data/app/" in the others. The empty
// check comes first because back() needs a non-empty string.
void LarchNativePlayer_ios::prepareWorkDirectory(const std::string& libraryPath) {
    FileSystem::unloadArchives();
    FileSystem::reset();
    FileSystem::setArchiveKey(playerOption("encKey"));
    const int mode = Options::getInt("runtime.mode", 0);
    const char* cachePath = Options::getString("cachePath");
    std::string root = cachePath ? cachePath : libraryPath;
    if (root.empty() || root.back() != '/') root += '/';
    if (mode == 0) root += "games";
    FileSystem::makeDirectories(root);
    FileSystem::setWorkDirectory(root);
    if (mode == 2) {
        // The entry becomes the page's address below: a reload mounts the package it came from.
        if (gamePackage_.empty()) gamePackage_ = playerOption("Entry");
        Options::set("Entry", gamePackage_);
    }
    // This has to run while Entry still names the package. With Entry "game.pkg" in mode 2, the
    // configuration is loaded under that name, and only then does Entry become the page address
    // that launch requests.
    if (mode == 1 || mode == 2) systems_->loadGameConfig(*context_);
    if (mode == 2) Options::set("Entry", kPlayerMode2Entry);
}

void LarchNativePlayer_ios::launch() {
    iOSNativeContext& context = *context_;
    Logger::openLogFile(context.debug, FileSystem::getRoot());
    const int mode = context.mode;
    if (mode == 1) {
        openWebStorage(playerOption("Entry"));
    } else {
        systems_->requestEntryPage(context, playerOption("Entry"), Options::getInt("loadingTimeout", 0));
    }
    Logger::print(LOG_ALWAYS, "LarchRuntimeVersion:%s(%s%s) %s", getRuntimeVersion(0).c_str(), getRuntimeVersion(1).c_str(),
                  "", getArchName().c_str());

    BuiltinScripts scripts;
    scripts.inflate();
    // Mode 0 runs the markup parser and web adapter, then the entry parser. Mode 2 puts the
    // mini-game adapter and the plugin between them. Mode 1 leaves out the first two scripts and
    // ends with the host object's launch call instead of the entry parser.
    if (mode == 0 || mode == 2) {
        playerRunBuiltin(context, scripts, BuiltinScripts::kMarkupParserUrl);
        playerRunBuiltin(context, scripts, BuiltinScripts::kWebAdapterUrl);
    }
    if (mode == 0) {
        systems_->startEntryParser(context);
    } else {
        playerRunBuiltin(context, scripts, BuiltinScripts::kMiniGameAdapterUrl);
        systems_->loadPlugin(context);
        if (mode == 1) {
            if (context.hostObject) ScriptObject::invoke(context.hostObject.get(), kValueUndefined, "launch");
        } else {
            systems_->startEntryParser(context);
        }
    }
    context.allFrames.reset();
    context.drawnFrames.reset();
}

void LarchNativePlayer_ios::pause() {
    if (!context_) return;
    eaglContextScope_.enterNativeContext();
    context_->pause();
    eaglContextScope_.exitNativeContext();
}

void LarchNativePlayer_ios::resume() {
    if (!context_) return;
    eaglContextScope_.enterNativeContext();
    context_->resume();
    eaglContextScope_.exitNativeContext();
}

// Each part may be absent. The view lets go of the context first, so it holds no pointer to one
// being stopped. destroy passes true for clearOptions and reload false, because the next start
// reads the options again.
void LarchNativePlayer_ios::stop(bool clearOptions) {
    eaglContextScope_.enterNativeContext();
    if (eaglView_) eaglView_->setCtx(nullptr);
    // The overlay's GL objects go before the context's GL does.
    if (overlay_) overlay_->releaseGL();
    if (context_) context_->stop(clearOptions);
    eaglContextScope_.exitNativeContext();
}

void LarchNativePlayer_ios::destroy() {
    eaglContextScope_.enterNativeContext();
    ExternalInterface::reset();
    removeObservers();
    PlayerSequenceRun teardown(*table_, PlayerSequence::Teardown, nullptr);
    if (context_) {
        stop(true);
        stopMainLoop();
        if (GLContext* gl = context_->glContext.get()) {
            gl->makeCurrent();
            gl->swapBuffers();
        }
        // The teardown sequence is split at the GL view's step: the view and then the context go
        // at that point, and the remaining steps run below with no context left.
        teardown.upTo(teardownstep::kGLView);
        if (eaglView_) eaglView_->destroy();
        context_.reset();
    } else {
        teardown.skipTo(teardownstep::kGLView);
    }
    networkStateListener_.reset();
    teardown.rest();
    // The branch without a context has not stopped the loop, so the link is stopped here as well
    // before the ticker goes.
    if (renderTicker_) {
        renderTicker_->stopMainLoop();
        renderTicker_.reset();
    }
    // The host's run loop may end before the engine's queues: nothing more goes to it.
    ExternalInterface::setMainQueue(nullptr);
    eaglContextScope_.exitNativeContext();
    releaseInstance();
}

// A ticker tick may be what calls this, so the display link is stopped and started again from
// inside its own callback.
void LarchNativePlayer_ios::reload() {
    eaglContextScope_.enterNativeContext();
    stop(false);
    stopMainLoop();
    if (context_) {
        if (GLContext* gl = context_->glContext.get()) {
            gl->makeCurrent();
            gl->swapBuffers();
        }
        context_.reset();
    }
    newContext();
    // Marks the layout as due, so that layoutIfNeeded in start has a pass to run for the new
    // context.
    if (eaglView_) eaglView_->setNeedsLayout();
    start();
    startMainLoop();
    eaglContextScope_.exitNativeContext();
}

}  // namespace larch
