// The player's context: its init, the frame's engine part, pause, resume and stop, each the table's
// sequence with the context's own steps between the rows.
#include "engine/core/ios/ios_native_context.h"

#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_system_rows.h"
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <utility>

namespace larch {

iOSNativeContext::iOSNativeContext(std::shared_ptr<PlayerSystems> systems,
                                   std::shared_ptr<const PlayerSystemTable> table, platform::AppFolders folders)
    : systems_(systems ? std::move(systems) : std::make_shared<PlayerSystems>()),
      table_(table ? std::move(table) : std::make_shared<const PlayerSystemTable>(systems_->makeTable())),
      folders_(std::move(folders)) {
    glContext = adoptSystem<GLContext>(systems_->makeGLContext(nullptr));
}

iOSNativeContext::~iOSNativeContext() {
    table_->run(PlayerSequence::Destroy, this);
    sensors.reset();
    player = nullptr;
}

void iOSNativeContext::init() {
    PlayerSequenceRun run(*table_, PlayerSequence::Init, this);
    run.upTo(initstep::kDebugSwitch);
    if (IOSPlatform::isDirectory(folders_.documents() + "/larch_internal")) {
        debug = true;
        Logger::setLevel(LOG_DEBUG);
        FileSystem::setWorkDirectory(folders_.documents() + "/games");
        LARCH_LOGW("debug mode : true");
    }
    run.upTo(initstep::kStageMetrics);
    StageMetrics::reset(this);
    run.upTo(initstep::kRuntimeMode);
    const int runtimeMode = Options::getInt("runtime.mode", 0);
    if (runtimeMode == 1 || runtimeMode == 2) {
        mode = runtimeMode;
        setState(kStateStarting);
        FileSystem::createRoots();
    }
    run.upTo(initstep::kRunning);
    running = true;
    drawCallCount = 0;
    lastFrameDrawCalls = 0;
    run.upTo(initstep::kPerformanceClock);
    performance.begin();
    frameClock.begin();
    lastFrameCallbackTime = -1;
    run.rest();
}

bool iOSNativeContext::update(float dt) {
    PlayerSequenceRun run(*table_, PlayerSequence::Frame, this, dt);
    run.upTo(framestep::kReloadCheck);
    if (running && reloadRequested) return true;
    run.upTo(framestep::kRunningCheck);
    if (!running) return true;

    run.upTo(framestep::kFrameCallback);
    if (frameCallback) {
        // Taken out first: the script asks again for the next frame.
        ScriptRef<CoreFunction> callback = std::move(frameCallback);
        // The frame clock keeps frames on a virtual clock the same from run to run; a frame is
        // still never before a time the script read earlier, as the script's clock runs on, and
        // each frame moves on from the last by at least the clock's step (a game divides by it).
        const double clock = frameClock.now();
        double time = std::max(clock, performance.latestNow());
        if (lastFrameCallbackTime >= 0) time = std::max(time, lastFrameCallbackTime + (clock - lastFrameCallbackClock));
        lastFrameCallbackTime = time;
        lastFrameCallbackClock = clock;
        performance.notBefore(time);
        const ScriptValue now = ScriptValue::fromNumber(time);
        callback->call(kValueUndefined, nullptr, {&now, 1});
    }
    run.upTo(framestep::kGLEndFrame);
    if (glContext) glContext->presentFrame();
    run.upTo(framestep::kFirstDrawnFrame);
    if (state == kStateStarting && glContext && glContext->drawn) {
        setState(kStateRunning);
        table_->each([this](PlayerSystem& system) { system.gameRunning(*this); });
    }
    run.rest();
    // Once the game shows, a frame in which nothing drew is not presented: the screen keeps the last.
    // With nothing left to show it (its screen context lost) every frame is, as before it showed,
    // so the work of a presented frame (the release of wrappers the script let go) goes on.
    if (glContext && glContext->showsGame() && state == kStateRunning) return glContext->drawn;
    return true;
}

void iOSNativeContext::pause() {
    running = false;
    PlayerSequenceRun run(*table_, PlayerSequence::Pause, this);
    run.upTo(pausestep::kHostObject);
    if (hostObject) ScriptObject::invoke(hostObject.get(), kValueUndefined, "onPause");
    run.rest();
}

void iOSNativeContext::resume() {
    running = true;
    PlayerSequenceRun run(*table_, PlayerSequence::Resume, this);
    run.upTo(pausestep::kHostObject);
    if (hostObject) ScriptObject::invoke(hostObject.get(), kValueUndefined, "onResume");
    run.rest();
    allFrames.reset();
    drawnFrames.reset();
}

void iOSNativeContext::stop(bool clearOptions) {
    PlayerSequenceRun run(*table_, PlayerSequence::Stop, this);
    run.upTo(stopstep::kRunState);
    state = kStateStopped;
    running = false;
    run.upTo(stopstep::kSharedGLContext);
    GLContext::releaseSharedContextObject();
    run.upTo(stopstep::kLogFile);
    Logger::closeLogFile();
    run.rest();
    if (clearOptions) Options::clear();
}

}  // namespace larch
