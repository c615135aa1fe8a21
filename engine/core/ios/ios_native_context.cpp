// The player's context: init order, the frame's engine part, pause, resume and stop.
#include "engine/core/ios/ios_native_context.h"

#include "engine/core/async_task_system.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/logger.h"
#include "engine/core/media_system.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/media/audio_engine.h"
#include "engine/services/network/network.h"
#include "engine/services/storage/indexed_db.h"
#include "engine/services/storage/web_storage.h"
#include "engine/services/textinput/text_input.h"
#include "engine/services/websocket/websocket_system.h"

#include <utility>

namespace larch {

iOSNativeContext::iOSNativeContext(std::shared_ptr<PlayerSystems> systems, platform::AppFolders folders)
    : systems_(systems ? std::move(systems) : std::make_shared<PlayerSystems>()), folders_(std::move(folders)) {
    glContext = adoptSystem<GLContext>(systems_->makeGLContext(nullptr));
}

iOSNativeContext::~iOSNativeContext() {
    systems_->deleteSensors(*this);
    sensors.reset();
    player = nullptr;
}

void iOSNativeContext::init() {
    if (IOSPlatform::isDirectory(folders_.documents() + "/larch_internal")) {
        debug = true;
        Logger::setLevel(LOG_DEBUG);
        FileSystem::setWorkDirectory(folders_.documents() + "/games");
        LARCH_LOGW("debug mode : true");
    }
    scriptEngine = systems_->makeScriptEngine(*this);
    textInputSystem = adoptSystem<TextInput>(systems_->makeTextInput(*this));
    initEngineSystems();
    systems_->createSensors(*this);
}

void iOSNativeContext::initEngineSystems() {
    StageMetrics::reset(this);
    const int runtimeMode = Options::getInt("runtime.mode", 0);
    if (runtimeMode == 1 || runtimeMode == 2) {
        mode = runtimeMode;
        setState(kStateStarting);
        FileSystem::createRoots();
    }

    tasks = systems_->makeTasks(*this);
    systems_->createTimers(*this);
    systems_->createImageSystem(*this);
    std::shared_ptr<PlayerSystems> makers = systems_;
    mediaSystem = std::make_unique<MediaSystem>(this, [makers](NativeContext* context) {
        return makers->makeAudioEngine(context);
    });
    systems_->createTouchSystem(*this);
    systems_->createDomParser(*this);
    network = makeSystem<Network>(this);
    webSocketSystem = makeSystem<WebSocketSystem>(this);

    tasks->start();
    systems_->startTimers(*this);
    systems_->startImageSystem(*this);
    mediaSystem->init();
    systems_->startTouchSystem(*this);
    if (textInputSystem) textInputSystem->create();
    network->init();

    systems_->createImageCache(*this);
    running = true;
    drawCallCount = 0;
    lastFrameDrawCalls = 0;
    if (scriptEngine) scriptEngine->init();
    performance.begin();
    systems_->createSplash(*this);
}

bool iOSNativeContext::update(float dt) {
    systems_->flushTouchMoves(*this);
    systems_->updateFpsBoard(*this);
    if (scriptEngine) scriptEngine->tickPendingReject(true);
    if (running && reloadRequested) return true;
    if (tasks) tasks->update(dt);
    if (!running) return true;

    if (frameCallback) {
        // Taken out first: the script asks again for the next frame.
        ScriptRef<CoreFunction> callback = std::move(frameCallback);
        const ScriptValue now = ScriptValue::fromNumber(performance.now());
        callback->call(kValueUndefined, nullptr, {&now, 1});
    }
    if (mediaSystem) mediaSystem->update(dt);
    systems_->advanceTimers(*this, dt);
    if (glContext) glContext->presentFrame();
    systems_->updateSplash(*this, dt);
    if (state == kStateStarting && glContext && glContext->drawn) {
        setState(kStateRunning);
        systems_->finishSplash(*this);
    }
    if (glContext && glContext->owner && state == kStateRunning) return glContext->drawn;
    return true;
}

void iOSNativeContext::pause() {
    running = false;
    if (network) network->pause();
    if (mediaSystem) mediaSystem->pause();
    if (hostObject) ScriptObject::invoke(hostObject.get(), kValueUndefined, "onPause");
    systems_->pauseSplash(*this);
}

void iOSNativeContext::resume() {
    running = true;
    if (network) network->resume();
    if (mediaSystem) mediaSystem->resume();
    if (hostObject) ScriptObject::invoke(hostObject.get(), kValueUndefined, "onResume");
    systems_->resumeSplash(*this);
    allFrames.reset();
    drawnFrames.reset();
}

void iOSNativeContext::stop(bool clearOptions) {
    state = kStateStopped;
    running = false;

    systems_->deleteSplash(*this);
    splash.reset();
    if (scriptEngine) {
        scriptEngine->destroy();
        scriptEngine.reset();
    }
    systems_->deleteTimers(*this);
    timers.reset();

    webSocketSystem.reset();
    if (network) {
        network->stop();
        network.reset();
    }
    systems_->stopDomParser(*this);
    domParser.reset();
    systems_->deleteTouchSystem(*this);
    touchSystem.reset();
    mediaSystem.reset();
    textInput.reset();
    textInputSystem.reset();
    tasks.reset();
    if (nativeRender) systems_->shutdownNativeRenderer(*this);
    systems_->deleteImageCache(*this);
    imageCache.reset();
    systems_->clearFontCaches(*this);
    GLContext::releaseSharedContextObject();
    Logger::closeLogFile();
    systems_->closeAlerts(*this);
    IndexedDB::closeAll();
    closeWebStorage();
    systems_->deleteImageSystem(*this);
    imageSystem.reset();
    if (clearOptions) Options::clear();
}

void iOSNativeContext::fitViewToScreen() {
    if (player) player->fitViewToScreen();
}

}  // namespace larch
