// The engine's own systems, as the player's contexts make them by default.
#include "engine/core/ios/player_systems.h"

#include "engine/core/async_task_system.h"
#include "engine/core/script/script_engine.h"
#include "engine/gl/gl_context.h"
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

}  // namespace larch
