// How the player's engine context makes its systems, and the seams at which it reaches systems
// that are not part of the engine yet (timers, touches, sensors, images and textures, the entry
// page and game package, the splash logo, the FPS board and root view, the native renderer, fonts,
// host alerts). Each seam stands at the place of that system's call and does nothing until the
// system is wired in. The player hands one object to every context; tests hand in recording ones.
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
    virtual void createTimers(NativeContext&) {}
    virtual void startTimers(NativeContext&) {}
    virtual void advanceTimers(NativeContext&, float /*dt*/) {}
    virtual void deleteTimers(NativeContext&) {}
    // Image system and texture registry.
    virtual void createImageSystem(NativeContext&) {}
    virtual void startImageSystem(NativeContext&) {}
    virtual void createImageCache(NativeContext&) {}
    virtual void setLowMemory(NativeContext&, bool /*low*/) {}
    virtual void deleteImageCache(NativeContext&) {}
    virtual void deleteImageSystem(NativeContext&) {}
    // Touches.
    virtual void createTouchSystem(NativeContext&) {}
    virtual void startTouchSystem(NativeContext&) {}
    virtual void flushTouchMoves(NativeContext&) {}
    virtual void cancelTouches(NativeContext&) {}
    virtual void deleteTouchSystem(NativeContext&) {}
    // Sensors.
    virtual void createSensors(NativeContext&) {}
    virtual void pauseSensors(NativeContext&) {}
    virtual void resumeSensors(NativeContext&) {}
    virtual void deleteSensors(NativeContext&) {}
    // The entry-page parser and the game package configuration with its plugin.
    virtual void createDomParser(NativeContext&) {}
    virtual void stopDomParser(NativeContext&) {}
    virtual void loadGameConfig(NativeContext&) {}
    virtual void requestEntryPage(NativeContext&, std::string_view /*url*/, int64_t /*timeoutMs*/) {}
    virtual void startEntryParser(NativeContext&) {}
    virtual void loadPlugin(NativeContext&) {}
    // Splash logo.
    virtual void createSplash(NativeContext&) {}
    virtual void updateSplash(NativeContext&, float /*dt*/) {}
    virtual void finishSplash(NativeContext&) {}
    virtual void pauseSplash(NativeContext&) {}
    virtual void resumeSplash(NativeContext&) {}
    virtual void deleteSplash(NativeContext&) {}
    // FPS board, root view and console button.
    virtual void updateFpsBoard(NativeContext&) {}
    virtual void setFpsBoardEnabled(bool /*enabled*/) {}
    virtual void destroyFpsBoard() {}
    virtual void setNotch(bool /*useCutout*/) {}
    virtual void addChildView(const HostView& /*view*/) {}
    virtual void offsetForKeyBoard(float /*delta*/) {}
    virtual void createConsoleButton(const HostView& /*consoleView*/) {}
    virtual void destroyRootView() {}
    // Native renderer, font caches and host alerts, let go of at stop.
    virtual void shutdownNativeRenderer(NativeContext&) {}
    virtual void clearFontCaches(NativeContext&) {}
    virtual void closeAlerts(NativeContext&) {}
};

}  // namespace larch
