// How the player's engine context makes and drives its systems (timers, touches, sensors, images
// and textures, the game package and plugin, the splash logo), and the seams at which it reaches
// systems that are not part of the engine yet (the entry page, the FPS board and root view, the
// native renderer, fonts, host alerts), each standing at the place of that system's call and doing
// nothing until the system is wired in. The player hands one object to every context; tests hand
// in recording ones.
#pragma once

#include "engine/core/ios/player_environment.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace larch {

class AsyncTaskSystem;
class AudioEngine;
class GLContext;
class NativeContext;
class ScriptEngine;
class TextInput;

class PlayerSystems {
public:
    virtual ~PlayerSystems();

    // Makers; each answers the engine's own system.
    virtual std::unique_ptr<GLContext> makeGLContext(GLContext* shareParent);
    virtual std::unique_ptr<ScriptEngine> makeScriptEngine(NativeContext& context);
    virtual std::unique_ptr<AsyncTaskSystem> makeTasks(NativeContext& context);
    virtual std::unique_ptr<AudioEngine> makeAudioEngine(NativeContext* context);
    virtual std::unique_ptr<TextInput> makeTextInput(NativeContext& context);

    // Timers.
    virtual void createTimers(NativeContext& context);
    virtual void startTimers(NativeContext& context);
    virtual void advanceTimers(NativeContext& context, float dt);
    virtual void deleteTimers(NativeContext& context);
    // Image system and texture registry.
    virtual void createImageSystem(NativeContext& context);
    virtual void startImageSystem(NativeContext& context);
    virtual void createImageCache(NativeContext& context);
    virtual void setLowMemory(NativeContext& context, bool low);
    virtual void deleteImageCache(NativeContext& context);
    virtual void deleteImageSystem(NativeContext& context);
    // Touches: batches go to the context's dispatchTouch, scaled by the stage metrics.
    virtual void createTouchSystem(NativeContext& context);
    virtual void startTouchSystem(NativeContext& context);
    virtual void flushTouchMoves(NativeContext& context);
    virtual void cancelTouches(NativeContext& context);
    virtual void deleteTouchSystem(NativeContext& context);
    // Sensors, on the feeds of the player's environment (none without a player).
    virtual void createSensors(NativeContext& context);
    virtual void pauseSensors(NativeContext& context);
    virtual void resumeSensors(NativeContext& context);
    virtual void deleteSensors(NativeContext& context);
    // The entry-page parser and the game package configuration with its plugin.
    virtual void createDomParser(NativeContext&) {}
    virtual void stopDomParser(NativeContext&) {}
    virtual void loadGameConfig(NativeContext& context);
    virtual void requestEntryPage(NativeContext&, std::string_view /*url*/, int64_t /*timeoutMs*/) {}
    virtual void startEntryParser(NativeContext&) {}
    virtual void loadPlugin(NativeContext& context);
    // Splash logo.
    virtual void createSplash(NativeContext& context);
    virtual void updateSplash(NativeContext& context, float dt);
    virtual void finishSplash(NativeContext& context);
    virtual void pauseSplash(NativeContext& context);
    virtual void resumeSplash(NativeContext& context);
    virtual void deleteSplash(NativeContext& context);
    // FPS board, root view and console button.
    virtual void updateFpsBoard(NativeContext&) {}
    virtual void setFpsBoardEnabled(bool /*enabled*/) {}
    virtual void destroyFpsBoard() {}
    virtual void setNotch(bool /*useCutout*/) {}
    virtual void addChildView(const HostView& /*view*/) {}
    virtual void offsetForKeyBoard(float /*delta*/) {}
    virtual void createConsoleButton(const HostView& /*consoleView*/) {}
    virtual void destroyRootView() {}
    // A script alert for the host alert queue, which this build does not have yet: logged.
    virtual void showAlert(NativeContext& context, std::string_view message);
    // Native renderer, font caches and host alerts, let go of at stop.
    virtual void shutdownNativeRenderer(NativeContext&) {}
    virtual void clearFontCaches(NativeContext&) {}
    virtual void closeAlerts(NativeContext&) {}
};

}  // namespace larch
