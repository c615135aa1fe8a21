// The player singleton: construction, the host's entry points and the frame's GL housekeeping.
#include "engine/core/ios/larch_native_player.h"

#include "engine/core/async_task_system.h"
#include "engine/core/dom/dom_bindings.h"
#include "engine/core/ios/alert_queue.h"
#include "engine/core/ios/debuggable_build.h"
#include "engine/core/ios/fps_board.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/ios/larch_native_binding.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/ios/player_systems.h"
#include "engine/core/ios/root_view.h"
#include "engine/core/ios/text_measurer.h"
#include "engine/core/logger.h"
#include "engine/core/memory_usage.h"
#include "engine/core/options.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_object.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "engine/render2d/bindings/canvas2d_bindings.h"
#include "engine/render2d/nr/nr_bindings.h"
#include "engine/services/fs/bindings/fs_binding.h"
#include "engine/services/media/bindings/native_audio_binding.h"
#include "engine/services/storage/bindings/indexed_db_binding.h"
#include "engine/services/websocket/bindings/websocket_binding.h"
#include "engine/services/network/network_state_listener.h"
#include "platform/foundation/app_notifications.h"
#include "platform/ui/window.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

namespace larch {
namespace {

std::shared_ptr<LarchNativePlayer_ios>& playerSingleton() {
    static std::shared_ptr<LarchNativePlayer_ios> player;
    return player;
}

// The turned screen as the engine reads it: orientation, bounds and the cutout's strips.
void recordScreen(ScreenRecord& record, const platform::ui::Screen& screen) {
    record.setStatusBarOrientation(static_cast<int>(screen.orientation));
    record.setBounds(static_cast<float>(screen.bounds.size.width), static_cast<float>(screen.bounds.size.height));
    record.setSafeAreaInsets(static_cast<float>(screen.safeInsets.top), static_cast<float>(screen.safeInsets.left),
                             static_cast<float>(screen.safeInsets.bottom), static_cast<float>(screen.safeInsets.right));
}

}  // namespace

std::shared_ptr<LarchNativePlayer_ios> LarchNativePlayer_ios::getInstance(const PlayerEnvironment& environment) {
    std::shared_ptr<LarchNativePlayer_ios>& player = playerSingleton();
    if (!player) player = std::make_shared<LarchNativePlayer_ios>(environment);
    return player;
}

LarchNativePlayer_ios* LarchNativePlayer_ios::instance() { return playerSingleton().get(); }

void LarchNativePlayer_ios::releaseInstance() {
    // Kept until the end of this call: the singleton may hold the last reference to the caller.
    std::shared_ptr<LarchNativePlayer_ios> last = std::move(playerSingleton());
    playerSingleton().reset();
}

LarchNativePlayer_ios::LarchNativePlayer_ios(PlayerEnvironment environment)
    : environment_(std::move(environment)),
      systems_(environment_.systems ? environment_.systems : std::make_shared<PlayerSystems>()),
      table_(std::make_shared<const PlayerSystemTable>(systems_->makeTable())) {
    platform::RunLoop* loop = environment_.loop;
    // Host callbacks run on the main run loop, after the call that triggered them.
    if (loop) ExternalInterface::setMainQueue([loop](std::function<void()> task) { loop->post(std::move(task)); });
    installLarchNativeBindings();
    installDomBindings();
    installFsBindings();
    installIndexedDBBindings();
    installWebSocketBindings();
    installMediaBindings();
    installWebGLBindings();
    installCanvas2DBindings();
    installNativeRenderBindings();
    debuggable_ = isDebuggableBuild(environment_.folders.bundle());

    eaglContextScope_.enterNativeContext();
    newContext();
    eaglContextScope_.exitNativeContext();

    const ScreenInfo& screen = environment_.screen;
    eaglView_ = std::make_unique<LarchEAGLView>(ui::Rect{0, 0, screen.width, screen.height}, screen.scale, loop);
    eaglView_->setContextScope(&eaglContextScope_);
    // On the main run loop, so that a host waiting for the network before its game starts (no
    // frames yet) hears the change.
    platform::ReachabilityMonitor::Post post;
    if (loop) post = [loop](std::function<void()> job) { loop->post(std::move(job)); };
    networkStateListener_ = std::make_shared<NetworkStateListener>(std::move(post));
    networkStateListener_->init();
    networkStateListener_->setStatusChangeCallback([this](long status) { networkStatusChanged(status); });
    // What the root view records at its first layout; the status bar starts upright unless the
    // screen is wider than tall.
    screen_.recordPhysicalScreen(screen.width, screen.height);
    screen_.setStatusBarOrientation(screen.width > screen.height ? kOrientationLandscapeRight : kOrientationPortrait);
    screen_.setBounds(screen.width, screen.height);
    screen_.setSafeAreaInsets(screen.safeTop, screen.safeLeft, screen.safeBottom, screen.safeRight);
    // Framed before the GL view has a context, so that its first size does not resize a game.
    rootView_ = std::make_shared<LarchRTRootView>(screen_, eaglView_.get(), makeSystemFontMeasurer());
    eaglView_->setCtx(context_.get());
    // The platform's own titles (alert and video buttons) in the user's language.
    const auto localize = [localization = UIKitLocalization(environment_.uiBundle, environment_.preferredLanguages)](
                              std::string_view key) { return localization.localizeWithUIKit(key); };
    if (environment_.windows) {
        overlay_ = PlayerOverlay::create(*environment_.windows, *rootView_, *eaglView_, environment_.folders.bundle(),
                                         loop, {environment_.fonts, environment_.images}, localize);
        if (overlay_) overlay_->compositor().setPresentation(environment_.presentation);
    }
    if (environment_.alerts) alertQueue_ = std::make_unique<HostAlertQueue>(*environment_.alerts, localize);
    if (platform::NotificationCenter* center = environment_.notifications) {
        statusBarToken_ = center->addObserver(platform::kDidChangeStatusBarFrameNotification,
                                              [this](const platform::Notification&) {
                                                  // With the host's windows the screen facts are theirs.
                                                  if (environment_.windows) recordScreen(screen_, environment_.windows->screen());
                                                  if (rootView_) rootView_->onOrientationChanged();
                                              });
        // Every external-interface operation is announced on the player's notification centre.
        ExternalInterface::setNotificationObserver([center](std::string_view op, std::string_view name,
                                                            std::string_view value) {
            center->post(ExternalInterface::kNotificationName, nullptr,
                         {{"op", std::string(op)}, {"name", std::string(name)}, {"value", std::string(value)}});
        });
    }
}

LarchNativePlayer_ios::~LarchNativePlayer_ios() { removeObservers(); }

void LarchNativePlayer_ios::removeObservers() {
    platform::NotificationCenter* center = environment_.notifications;
    if (!center) return;
    if (backgroundToken_ != 0) center->removeObserver(std::exchange(backgroundToken_, 0));
    if (statusBarToken_ != 0) center->removeObserver(std::exchange(statusBarToken_, 0));
    ExternalInterface::setNotificationObserver(nullptr);
}

void LarchNativePlayer_ios::newContext() {
    context_ = std::make_unique<iOSNativeContext>(systems_, table_, environment_.folders);
    context_->player = this;
    context_->debuggable = debuggable_;
    context_->fpsBoardSendLog = fpsBoardSendLog;
    context_->nativeRenderInitialized = notifyNativeRenderInitialized;
    context_->addJSConsoleLog = [this](std::string_view json) { addJSConsoleLog(json); };
    LarchNative::installScriptLoading(*context_);
    // Frame intervals, timers and frame times follow the loop's time, so that a loop on a virtual
    // clock gives the same frame deltas and timer firings as the screen's refresh would;
    // performance.now() follows it too, running on with the steady clock while it stands still.
    if (platform::RunLoop* loop = environment_.loop) {
        const auto micros = [loop] {
            return std::chrono::duration_cast<std::chrono::microseconds>(loop->now()).count();
        };
        const Performance::Clock nanos = [loop] { return static_cast<int64_t>(loop->now().count()); };
        context_->allFrames = FpsCounter(micros);
        context_->drawnFrames = FpsCounter(micros);
        context_->frameClock = Performance(nanos);
        context_->performance = Performance::runningOn(nanos);
    }
}

void LarchNativePlayer_ios::addJSConsoleLog(std::string_view text) {
    if (!jsConsoleView_ || !environment_.notifications) return;
    environment_.notifications->post("LarchJSConsoleEvent", jsConsoleView_.get(),
                                     {{"op", "addLog"}, {"value", std::string(text)}});
}

void LarchNativePlayer_ios::addChildView(const HostView& view) { systems_->addChildView(view); }

void LarchNativePlayer_ios::addOptions(const std::map<std::string, std::string>& options) {
    for (const auto& [key, value] : options) Options::set(key, value);
}

void LarchNativePlayer_ios::update() {
    if (!context_) return;
    eaglContextScope_.enterNativeContext();
    if (!context_->running) {
        eaglContextScope_.exitNativeContext();
        return;
    }
    if (environment_.frameWaitForDownloads.count() > 0) {
        AsyncTaskSystem::waitForHeldCompletions(environment_.frameWaitForDownloads);
    }
    GLContext* gl = context_->glContext.get();
    if (gl) gl->makeCurrent();
    if (clearScreenBuffer_ && gl) clearScreen();

    if (gl && context_->frameCallback && context_->running) {
        GLFramebufferGuard guard(*gl->state(), [gl] { gl->applyViewport(true); });
    }

    context_->allFrames.tick();
    context_->frameTime = context_->allFrames.deltaSeconds();
    bool drawn = context_->update(static_cast<float>(context_->frameTime));
    // Cleared once the frame is over, not as it starts: what a script drew between frames (game.js's
    // first run, a host message) is shown by the next one. A frame in which nothing draws is not
    // presented once a render context shows the game.
    if (gl) gl->drawn = false;
    if (!drawn && overlay_ && gl) drawn = overlay_->syncUndrawnFrame();
    if (drawn) {
        clearScreenBuffer_ = true;
        context_->drawnFrames.tick();
        // The toolkit's windows lie over the game's frame.
        if (overlay_ && gl) overlay_->drawOver(*gl);
        if (gl) gl->swapBuffers();
        ScriptObject::sweepRecentWrappers();
        // Script collection sees only small wrappers: the native memory they let go of decides.
        if (ScriptObject::nativeMemoryCollectionDue() && context_->scriptEngine) context_->scriptEngine->gc();
    }

    if (context_->scriptEngine) {
        context_->scriptEngine->arrayBuffers().nextFrame();
        context_->scriptEngine->runDeferredWork();
    }

    const bool low = memoryUsageInfo_ && memoryUsageInfo_->lowMemory();
    if (low) LARCH_LOGW("getMemoryWarning");
    table_->each([this, low](PlayerSystem& system) { system.memoryState(*context_, low); });
    eaglContextScope_.exitNativeContext();
}

// Clears the screen to transparent black behind the state record's back, then puts GL in step
// with the record again (framebuffer and clear colour), so that the game's own settings hold.
void LarchNativePlayer_ios::clearScreen() {
    GLContext* gl = context_->glContext.get();
    const GLState& recorded = *gl->state();
    const bool otherFramebuffer = recorded.framebuffer != gl->getDefaultFramebuffer();
    if (otherFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, gl->getDefaultFramebuffer());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto& color = recorded.clearColorValue;
    glClearColor(color[0], color[1], color[2], color[3]);
    if (otherFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, recorded.framebuffer);
    clearScreenBuffer_ = false;
}

float LarchNativePlayer_ios::getContentScaleFactor() const { return eaglView_ ? eaglView_->contentScaleFactor() : 1.0f; }

void LarchNativePlayer_ios::setRuntimeInterface(std::string_view name, ExternalInterface::Callback callback) {
    ExternalInterface::registerCallback(name, std::move(callback));
}

void LarchNativePlayer_ios::callLarchInterface(std::string_view name, std::string_view value) {
    ExternalInterface::callScript(name, value, context_.get());
}

void LarchNativePlayer_ios::setFPSBoardEnable(bool enabled) { systems_->setFpsBoardEnabled(enabled); }

void LarchNativePlayer_ios::setLogLevel(int level) { Logger::setLevel(level); }

void LarchNativePlayer_ios::cleanGameCache(const platform::AppFolders& folders) {
    std::error_code ignored;
    std::filesystem::remove_all(folders.library() + "/games", ignored);
}

void LarchNativePlayer_ios::offsetForKeyBoard(float delta) { systems_->offsetForKeyBoard(delta); }

void LarchNativePlayer_ios::onDidEnterBackground() {
    if (!context_) return;
    eaglContextScope_.enterNativeContext();
    table_->each([this](PlayerSystem& system) { system.background(*context_); });
    eaglContextScope_.exitNativeContext();
}

LarchRenderTicker& LarchNativePlayer_ios::getDirectorCaller() {
    if (!renderTicker_) {
        renderTicker_ = std::make_unique<LarchRenderTicker>(*environment_.loop, environment_.notifications,
                                                            environment_.applicationActive);
    }
    return *renderTicker_;
}

void LarchNativePlayer_ios::startMainLoop() { getDirectorCaller().startMainLoop(this); }

void LarchNativePlayer_ios::stopMainLoop() { getDirectorCaller().stopMainLoop(); }

void LarchNativePlayer_ios::setAnimationInterval(double seconds) { getDirectorCaller().setAnimationInterval(seconds); }

LarchEAGLView* LarchNativePlayer_ios::createNativeView(bool useCutout) {
    systems_->setNotch(useCutout);
    return eaglView_.get();
}

std::string LarchNativePlayer_ios::getRuntimeVersion(int kind) {
    if (kind == 1) return std::string("108e5cfb") + "";
    return "1.1.1";
}

std::string LarchNativePlayer_ios::getNetworkStatus() const {
    if (!networkStateListener_) return "";
    switch (networkStateListener_->getNetworkStatus()) {
        case 0: return "NotReachable";
        case 1: return "ReachableViaWWAN";
        case 2: return "ReachableViaWiFi";
        default: return "Error";
    }
}

void LarchNativePlayer_ios::setNetworkStatusChangeCallback(std::function<void(long status)> callback) {
    hostNetworkCallback_ = std::move(callback);
}

// The page hears the change (its window's "online"/"offline") before the host does.
void LarchNativePlayer_ios::networkStatusChanged(long status) {
    if (context_ && context_->hostObject)
        ScriptObject::invoke(context_->hostObject.get(), kValueUndefined, "onReachabilityChange");
    if (hostNetworkCallback_) hostNetworkCallback_(status);
}

}  // namespace larch
