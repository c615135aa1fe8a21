// The engine's own rows of the player's system table, and the step numbers of the sequences that
// place them. The context runs its own steps (the ones named here) between the rows.
#pragma once

#include "engine/core/ios/player_system.h"

#include <functional>
#include <memory>

namespace larch {

class AsyncTaskSystem;
class AudioEngine;
class NativeContext;
class ScriptEngine;
class TextInput;

// Context init. Rows: 20 script engine made, 40 text input made; 71-78 made: tasks, timers, image
// system, media, touches, entry-page parser, network, web sockets; 81-87 started: tasks, timers,
// image system, media, touches, text input, network; 90 texture registry; 120 script engine's init
// (the script globals); 140 splash logo; 150 sensors.
namespace initstep {
inline constexpr int kDebugSwitch = 10;
inline constexpr int kStageMetrics = 50;
inline constexpr int kRuntimeMode = 60;
inline constexpr int kRunning = 100;
inline constexpr int kPerformanceClock = 130;
}  // namespace initstep

// The context's frame. Rows: 20 touch moves delivered, 30 FPS board, 40 promise rejections
// reported, 60 tasks pumped, 90 media, 100 timers, 120 splash logo, 125 the presented video.
namespace framestep {
inline constexpr int kReloadCheck = 50;
inline constexpr int kRunningCheck = 70;
inline constexpr int kFrameCallback = 80;
inline constexpr int kGLEndFrame = 110;
inline constexpr int kFirstDrawnFrame = 130;
}  // namespace framestep

// Pause and resume. Rows: 20 network, 30 media, 50 splash logo, 60 sensors.
namespace pausestep {
inline constexpr int kHostObject = 40;
}  // namespace pausestep

// Context stop. Rows: 21 splash logo, 22 script engine, 23 timers, 30 web sockets, 40 network,
// 50 entry-page parser, 61 touches, 62 media, 63 video presenter, 70 text input, 80 tasks,
// 90 native renderer, 100 texture registry, 110 font caches, 140 host alerts, 150 storage,
// 160 image system.
namespace stopstep {
inline constexpr int kRunState = 10;
inline constexpr int kSharedGLContext = 120;
inline constexpr int kLogFile = 130;
}  // namespace stopstep

// Context destruction. Rows: 10 sensors.
// Player destroy (teardown). Rows: 40 root view, 80 FPS board.
namespace teardownstep {
inline constexpr int kGLView = 50;
inline constexpr int kContextGone = 60;
}  // namespace teardownstep

// How the rows make the systems a test may substitute; an empty maker makes the engine's own.
struct PlayerSystemMakers {
    std::function<std::unique_ptr<ScriptEngine>(NativeContext&)> scriptEngine;
    std::function<std::unique_ptr<TextInput>(NativeContext&)> textInput;
    std::function<std::unique_ptr<AsyncTaskSystem>(NativeContext&)> tasks;
    std::function<std::unique_ptr<AudioEngine>(NativeContext*)> audioEngine;
};

// The engine's systems, one row each, in the order the context makes them.
PlayerSystemTable makeEnginePlayerSystems(PlayerSystemMakers makers = {});

}  // namespace larch
