// The engine's own systems, as the player's contexts make them by default.
#include "engine/core/ios/player_systems.h"

#include "engine/core/async_task_system.h"
#include "engine/core/script/script_engine.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/splash.h"
#include "engine/services/media/audio_engine.h"
#include "engine/services/textinput/text_input.h"

namespace larch {

PlayerSystems::~PlayerSystems() = default;

std::unique_ptr<GLContext> PlayerSystems::makeGLContext(GLContext* shareParent) {
    return std::make_unique<GLContext>(shareParent);
}

std::unique_ptr<ScriptEngine> PlayerSystems::makeScriptEngine(NativeContext& context) {
    return std::make_unique<ScriptEngine>(&context);
}

std::unique_ptr<AsyncTaskSystem> PlayerSystems::makeTasks(NativeContext& context) {
    return std::make_unique<AsyncTaskSystem>(&context);
}

std::unique_ptr<AudioEngine> PlayerSystems::makeAudioEngine(NativeContext* context) {
    return AudioEngine::create(context);
}

std::unique_ptr<TextInput> PlayerSystems::makeTextInput(NativeContext& context) {
    return std::make_unique<TextInput>(&context);
}

void PlayerSystems::createSplash(NativeContext& context) { context.splash = makeSystem<LarchSplash>(); }

void PlayerSystems::updateSplash(NativeContext& context, float dt) {
    if (context.splash) context.splash->update(context.glContext.get(), dt);
}

void PlayerSystems::finishSplash(NativeContext& context) {
    if (context.splash) context.splash->finish();
}

void PlayerSystems::pauseSplash(NativeContext& context) {
    if (context.splash) context.splash->pause();
}

void PlayerSystems::resumeSplash(NativeContext& context) {
    if (context.splash) context.splash->resume();
}

void PlayerSystems::deleteSplash(NativeContext& context) { context.splash.reset(); }

}  // namespace larch
