// The engine's systems as rows of the player's table: each keeps its system in the context's member
// for it and answers the hooks of the sequences it has a place in.
#include "engine/core/ios/player_system_rows.h"

#include "engine/core/async_task_system.h"
#include "engine/core/ios/alert_queue.h"
#include "engine/core/ios/fps_board.h"
#include "engine/core/ios/entry_page.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/localize_uikit.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/ios/root_view.h"
#include "engine/core/media_system.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/sensors.h"
#include "engine/core/stage_metrics.h"
#include "engine/core/timers.h"
#include "engine/core/touch_system.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/image_system.h"
#include "engine/gl/splash.h"
#include "engine/render2d/font_cache.h"
#include "engine/render2d/nr/native_render.h"
#include "engine/services/media/openal_audio_engine.h"
#include "engine/services/network/network.h"
#include "engine/services/storage/web_storage.h"
#include "engine/services/textinput/text_input.h"
#include "engine/services/textinput/text_input_binding.h"
#include "engine/services/video/native_video_binding.h"
#include "engine/services/video/video_presentation.h"
#include "engine/services/websocket/websocket_system.h"

#include <span>
#include <utility>

namespace larch {
namespace {

// Adapts the engine's systems to the player's lifecycle hooks and, at the end, lists them in one
// table with their slots. A row that makes a system does so in its init hook and stores it in the
// context, so a reload gets a new system while the row lives on. Later hooks find the system
// through that member and do nothing when it is null, which is also the state after stop. Slot
// numbers alone set the order between rows; events such as gameRunning, memoryState and background
// come without a slot. What a row does keep itself, such as a maker, the video presenter or the
// board's flag, is carried over from one context to the next.
class ScriptEngineRow final : public PlayerSystem {
public:
    // An empty maker is allowed and selects the engine's own type. One that is set runs again for
    // every context the player builds, so it must stand repeated calls.
    explicit ScriptEngineRow(std::function<std::unique_ptr<ScriptEngine>(NativeContext&)> make) : make_(std::move(make)) {}
    void init(iOSNativeContext& context) override {
        context.scriptEngine = make_ ? make_(context) : std::make_unique<ScriptEngine>(&context);
    }
    void start(iOSNativeContext& context) override {
        // The null test matters beyond the time after stop: a maker from outside may return null,
        // and the game then runs without this system.
        if (context.scriptEngine) context.scriptEngine->init();
    }
    void frame(iOSNativeContext& context, float) override {
        if (context.scriptEngine) context.scriptEngine->tickPendingReject(true);
    }
    void stop(iOSNativeContext& context) override {
        if (!context.scriptEngine) return;
        // destroy() runs while the context's member still points to the engine, so code it reaches
        // can look the engine up through the context; reset() comes after. A second stop finds
        // null and returns.
        context.scriptEngine->destroy();
        context.scriptEngine.reset();
    }

private:
    std::function<std::unique_ptr<ScriptEngine>(NativeContext&)> make_;
};

// The text input's views go into the player's root view, titled in the user's language, their
// lines wrapped as the player's overlay draws them; no player, no views.
std::unique_ptr<TextInput> makePlayerTextInput(iOSNativeContext& context) {
    LarchNativePlayer_ios* player = context.player;
    // Without a player or its root view there is nothing to put views in, so the text input gets
    // the context alone.
    if (!player || !player->sharedRootView()) return std::make_unique<TextInput>(&context);
    const PlayerEnvironment& environment = player->environment();
    UIKitLocalization localization(environment.uiBundle, environment.preferredLanguages);
    // The player outlives its context's text input; its overlay may come or go meanwhile.
    auto countLines = [player](std::u16string_view text, float fontSize, float width) {
        PlayerOverlay* overlay = player->overlay();
        return overlay ? editTextLines(overlay->fonts(), text, fontSize, width) : 0;
    };
    // The localization is moved into the lambda, which then owns it for as long as the text input
    // keeps the callback; the local one is not to be used after this.
    return std::make_unique<TextInput>(
        &context, player->sharedRootView(),
        [localization = std::move(localization)](std::string_view key) { return localization.localizeWithUIKit(key); },
        std::move(countLines));
}

class TextInputRow final : public PlayerSystem {
public:
    explicit TextInputRow(std::function<std::unique_ptr<TextInput>(NativeContext&)> make) : make_(std::move(make)) {}
    void init(iOSNativeContext& context) override {
        context.textInputSystem = adoptSystem<TextInput>(make_ ? make_(context) : makePlayerTextInput(context));
    }
    void start(iOSNativeContext& context) override {
        if (context.textInputSystem) context.textInputSystem->create();
    }
    void stop(iOSNativeContext& context) override {
        // This row makes only textInputSystem, yet it also clears textInput, and clears it first,
        // while the system is still there.
        context.textInput.reset();
        context.textInputSystem.reset();
    }

private:
    std::function<std::unique_ptr<TextInput>(NativeContext&)> make_;
};

class TasksRow final : public PlayerSystem {
public:
    explicit TasksRow(std::function<std::unique_ptr<AsyncTaskSystem>(NativeContext&)> make) : make_(std::move(make)) {}
    void init(iOSNativeContext& context) override {
        context.tasks = make_ ? make_(context) : std::make_unique<AsyncTaskSystem>(&context);
    }
    void start(iOSNativeContext& context) override {
        if (context.tasks) context.tasks->start();
    }
    // Runs at frame slot 60, ahead of the timers at 100, so a timer callback sees the tasks
    // already updated for this frame. dt is in seconds.
    void frame(iOSNativeContext& context, float dt) override {
        if (context.tasks) context.tasks->update(dt);
    }
    void stop(iOSNativeContext& context) override { context.tasks.reset(); }

private:
    std::function<std::unique_ptr<AsyncTaskSystem>(NativeContext&)> make_;
};

class TimersRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override { context.timers = makeSystem<Timers>(); }
    void start(iOSNativeContext& context) override {
        if (context.timers) context.timers->init();
    }
    void frame(iOSNativeContext& context, float dt) override {
        if (context.timers) context.timers->update(dt);
    }
    void stop(iOSNativeContext& context) override { context.timers.reset(); }
};

class ImageSystemRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override { context.imageSystem = makeSystem<ImageSystem>(); }
    void start(iOSNativeContext& context) override {
        if (context.imageSystem) context.imageSystem->start();
    }
    void stop(iOSNativeContext& context) override { context.imageSystem.reset(); }
};

class MediaRow final : public PlayerSystem {
public:
    explicit MediaRow(std::function<std::unique_ptr<AudioEngine>(NativeContext*)> make) : make_(std::move(make)) {}
    void init(iOSNativeContext& context) override {
        // The maker is copied into the media system, not moved: the row needs it again when a
        // reload builds the next context. With no maker given, createAudioEngine makes the engine.
        context.mediaSystem = std::make_unique<MediaSystem>(&context, make_ ? make_ : MediaSystem::EngineFactory(createAudioEngine));
    }
    void start(iOSNativeContext& context) override {
        if (context.mediaSystem) context.mediaSystem->init();
    }
    void frame(iOSNativeContext& context, float dt) override {
        if (context.mediaSystem) context.mediaSystem->update(dt);
    }
    void pause(iOSNativeContext& context) override {
        if (context.mediaSystem) context.mediaSystem->pause();
    }
    void resume(iOSNativeContext& context) override {
        if (context.mediaSystem) context.mediaSystem->resume();
    }
    void stop(iOSNativeContext& context) override { context.mediaSystem.reset(); }

private:
    std::function<std::unique_ptr<AudioEngine>(NativeContext*)> make_;
};

// Batches go to the context's dispatchTouch, scaled by the stage metrics.
class TouchRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override {
        // The touch system keeps this bare pointer. That holds because the context owns the touch
        // system, which stop deletes before the context goes.
        NativeContext* owner = &context;
        context.touchSystem = makeSystem<TouchSystem>(
            [owner](int type, std::span<const int64_t> ids, std::span<const float> xs, std::span<const float> ys) {
                owner->dispatchTouch(type, ids, xs, ys);
            },
            [] { return TouchStageScale{StageMetrics::getScaleX(), StageMetrics::getScaleY()}; });
    }
    void start(iOSNativeContext& context) override {
        if (context.touchSystem) context.touchSystem->init();
    }
    void frame(iOSNativeContext& context, float) override {
        // At slot 20 this is the table's first frame step, so gathered moves reach the game before
        // the script engine, tasks and timers take their turn in the same frame.
        if (context.touchSystem) context.touchSystem->flushMoves();
    }
    void background(iOSNativeContext& context) override {
        if (context.touchSystem) context.touchSystem->cancelAll();
    }
    void stop(iOSNativeContext& context) override { context.touchSystem.reset(); }
};

class NetworkRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override { context.network = makeSystem<Network>(&context); }
    void start(iOSNativeContext& context) override {
        if (context.network) context.network->init();
    }
    void pause(iOSNativeContext& context) override {
        if (context.network) context.network->pause();
    }
    void resume(iOSNativeContext& context) override {
        if (context.network) context.network->resume();
    }
    void stop(iOSNativeContext& context) override {
        if (!context.network) return;
        // The network is stopped while the context still holds it, and deleted only afterwards.
        context.network->stop();
        context.network.reset();
    }
};

class WebSocketRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override { context.webSocketSystem = makeSystem<WebSocketSystem>(&context); }
    void stop(iOSNativeContext& context) override { context.webSocketSystem.reset(); }
};

// The texture registry, told every frame whether memory is low.
class ImageCacheRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override { context.imageCache = makeSystem<ImageCache>(); }
    void memoryState(iOSNativeContext& context, bool low) override {
        if (context.imageCache) context.imageCache->setLowMemory(low);
    }
    void stop(iOSNativeContext& context) override { context.imageCache.reset(); }
};

// The engine's font cache is made at its first use; its text texture goes in the context that
// made it.
class FontCacheRow final : public PlayerSystem {
public:
    void stop(iOSNativeContext& context) override {
        // Null when the game never used the font cache, as no init hook makes it.
        if (!context.fontCache) return;
        context.fontCache->clearAll();
        context.fontCache.reset();
    }
};

class SplashRow final : public PlayerSystem {
public:
    void init(iOSNativeContext& context) override { context.splash = makeSystem<LarchSplash>(); }
    // A frame the splash changed is shown though the game drew nothing; before the game runs every
    // frame is.
    void frame(iOSNativeContext& context, float dt) override {
        GLContext* gl = context.glContext.get();
        // The order of the tests counts. update() must come before the tests of gl and the state,
        // since it moves the splash on in every frame; placed after them, it would stand still
        // until the game runs. It is also called with a null gl. The flag is only ever set here,
        // so a frame the game drew stays marked.
        if (context.splash && context.splash->update(gl, dt) && gl && context.state == NativeContext::kStateRunning)
            gl->drawn = true;
    }
    void gameRunning(iOSNativeContext& context) override {
        if (context.splash) context.splash->finish();
    }
    void pause(iOSNativeContext& context) override {
        if (context.splash) context.splash->pause();
    }
    void resume(iOSNativeContext& context) override {
        if (context.splash) context.splash->resume();
    }
    void stop(iOSNativeContext& context) override { context.splash.reset(); }
};

// On the feeds of the player's environment (none without a player).
class SensorsRow final : public PlayerSystem {
public:
    // Made at the end of the table's init steps and deleted in destroy, not stop, so unlike the
    // other systems the sensors are still there after the context has stopped.
    void init(iOSNativeContext& context) override {
        platform::SensorFeeds feeds;
        if (context.player) feeds = context.player->environment().sensorFeeds;
        context.sensors = makeSystem<Sensors>(std::move(feeds));
    }
    void pause(iOSNativeContext& context) override {
        if (context.sensors) context.sensors->pause();
    }
    void resume(iOSNativeContext& context) override {
        if (context.sensors) context.sensors->resume();
    }
    void destroy(iOSNativeContext& context) override { context.sensors.reset(); }
};

// A video presented full screen is drawn over the game's frame, and makes the frame one to show.
class VideoRow final : public PlayerSystem {
public:
    void frame(iOSNativeContext& context, float) override {
        if (context.glContext && presenter_.draw(*context.glContext)) context.glContext->drawn = true;
    }
    // The presenter belongs to the row and outlives the context, so its GL objects must be given
    // up here, before the next context brings another GL context.
    void stop(iOSNativeContext&) override { presenter_.releaseGL(); }

private:
    VideoPresenter presenter_;
};

// The databases and the web storage, closed when the game stops.
class StorageRow final : public PlayerSystem {
public:
    void stop(iOSNativeContext& context) override {
        context.indexedDB.reset();
        closeWebStorage();
    }
};

// The display list and renderer of the stopped game go with its GL context; the next game's
// nrInit makes a new pair.
class NativeRenderRow final : public PlayerSystem {
public:
    void stop(iOSNativeContext&) override { NativeRender::instance().shutdown(); }
};

// The board is the process's, past reloads; the frame drives it and the player's destroy ends it.
// The game-started call goes once per player (the table lives as long as the player).
class FpsBoardRow final : public PlayerSystem {
public:
    void frame(iOSNativeContext& context, float dt) override {
        FPSBoardIos::update(context, static_cast<int>(lastFrameDrawCalls), dt, gameStartedSent_);
    }
    void teardown() override { FPSBoardIos::destroy(); }

private:
    bool gameStartedSent_ = false;
};

class RootViewRow final : public PlayerSystem {
public:
    void teardown() override {
        // Teardown runs without a context, so the player is reached through its instance, which
        // may be null.
        LarchNativePlayer_ios* player = LarchNativePlayer_ios::instance();
        if (player && player->rootView()) player->rootView()->destroy();
    }
};

// The script alerts on screen and waiting go when the game stops.
class AlertsRow final : public PlayerSystem {
public:
    void stop(iOSNativeContext& context) override {
        if (context.player && context.player->alertQueue()) context.player->alertQueue()->closeAlerts();
    }
};

}  // namespace

// Slots left out stay 0, which means the hook is not run. A slot must also differ from the numbers
// of the context's own steps: upTo(n) runs the rows below n and goes on from n + 1. With a context
// step 86, for example, a row at 85 would run and one at 86 would be passed over.
PlayerSystemTable makeEnginePlayerSystems(PlayerSystemMakers makers) {
    installTextInputBindings();
    installVideoBindings();
    PlayerSystemTable table;
    // Starts at 120, after tasks, timers, media, touch, text input and network have started (81 to
    // 87), so scripts find them running; splash (140) and sensors (150) are not made yet. Stops at
    // 22, before those systems go, so the engine's destroy() can still reach them.
    table.add({"scriptEngine", {.init = 20, .start = 120, .frame = 40, .stop = 22},
               std::make_unique<ScriptEngineRow>(std::move(makers.scriptEngine))});
    table.add({"textInput", {.init = 40, .start = 86, .stop = 70}, std::make_unique<TextInputRow>(std::move(makers.textInput))});
    table.add({"tasks", {.init = 71, .start = 81, .frame = 60, .stop = 80}, std::make_unique<TasksRow>(std::move(makers.tasks))});
    table.add({"timers", {.init = 72, .start = 82, .frame = 100, .stop = 23}, std::make_unique<TimersRow>()});
    table.add({"imageSystem", {.init = 73, .start = 83, .stop = 160}, std::make_unique<ImageSystemRow>()});
    // Pause and resume share slot 30, and both run in rising order: network 20, media 30, splash
    // 50, sensors 60. Resuming does not reverse the pausing.
    table.add({"media", {.init = 74, .start = 84, .frame = 90, .pause = 30, .stop = 62},
               std::make_unique<MediaRow>(std::move(makers.audioEngine))});
    table.add({"touch", {.init = 75, .start = 85, .frame = 20, .stop = 61}, std::make_unique<TouchRow>()});
    table.add({"domParser", {.init = 76, .stop = 50}, makeEntryPageRow()});
    table.add({"network", {.init = 77, .start = 87, .pause = 20, .stop = 40}, std::make_unique<NetworkRow>()});
    table.add({"webSocket", {.init = 78, .stop = 30}, std::make_unique<WebSocketRow>()});
    // Stops before the image cache (100) and the fonts (110), so the renderer shuts down while
    // both are still there.
    table.add({"nativeRender", {.stop = 90}, std::make_unique<NativeRenderRow>()});
    table.add({"imageCache", {.init = 90, .stop = 100}, std::make_unique<ImageCacheRow>()});
    table.add({"fonts", {.stop = 110}, std::make_unique<FontCacheRow>()});
    table.add({"splash", {.init = 140, .frame = 120, .pause = 50, .stop = 21}, std::make_unique<SplashRow>()});
    table.add({"sensors", {.init = 150, .pause = 60, .destroy = 10}, std::make_unique<SensorsRow>()});
    // Closes at 150, long after the script engine's end at 22, so whatever is stored during that
    // still finds the storage open.
    table.add({"storage", {.stop = 150}, std::make_unique<StorageRow>()});
    // Frame slot 125 follows the splash at 120, so a presented video is drawn over the splash too.
    table.add({"video", {.frame = 125, .stop = 63}, std::make_unique<VideoRow>()});
    table.add({"fpsBoard", {.frame = 30, .teardown = 80}, std::make_unique<FpsBoardRow>()});
    table.add({"rootView", {.teardown = 40}, std::make_unique<RootViewRow>()});
    table.add({"alerts", {.stop = 140}, std::make_unique<AlertsRow>()});
    return table;
}

}  // namespace larch
