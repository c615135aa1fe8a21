// The player context's own systems at their seams: timers, the image system and texture registry,
// touches, sensors, the game package with its plugin, and the script alerts.
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_systems.h"
#include "engine/core/logger.h"
#include "engine/core/sensors.h"
#include "engine/core/stage_metrics.h"
#include "engine/core/timers.h"
#include "engine/core/touch_system.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/image_system.h"

namespace larch {

// Makes, drives and deletes the systems that a context holds in its own pointers: timers, image
// system, image cache, touches and sensors. A create call fills the pointer, the start and driving
// calls go through it, and the delete call empties it. A call that comes before the create or
// after the delete finds null and does nothing, so a start made too early is lost without a sign
// and is not made up later.
void PlayerSystems::createTimers(NativeContext& context) { context.timers = makeSystem<Timers>(); }

void PlayerSystems::startTimers(NativeContext& context) {
    if (context.timers) context.timers->init();
}

void PlayerSystems::advanceTimers(NativeContext& context, float dt) {
    if (context.timers) context.timers->update(dt);
}

void PlayerSystems::deleteTimers(NativeContext& context) { context.timers.reset(); }

void PlayerSystems::createImageSystem(NativeContext& context) { context.imageSystem = makeSystem<ImageSystem>(); }

void PlayerSystems::startImageSystem(NativeContext& context) {
    if (context.imageSystem) context.imageSystem->start();
}

void PlayerSystems::createImageCache(NativeContext& context) { context.imageCache = makeSystem<ImageCache>(); }

// The flag is not remembered here: set while there is no cache, it does not reach one made
// afterwards.
void PlayerSystems::setLowMemory(NativeContext& context, bool low) {
    if (context.imageCache) context.imageCache->setLowMemory(low);
}

void PlayerSystems::deleteImageCache(NativeContext& context) { context.imageCache.reset(); }

void PlayerSystems::deleteImageSystem(NativeContext& context) { context.imageSystem.reset(); }

// Touches come back to the context through a plain pointer, so the context must outlive its touch
// system. The stage scale is passed as a function, not as two numbers, so each call reads the
// current StageMetrics and a change of scale needs no new touch system.
void PlayerSystems::createTouchSystem(NativeContext& context) {
    NativeContext* owner = &context;
    context.touchSystem = makeSystem<TouchSystem>(
        [owner](int type, std::span<const int64_t> ids, std::span<const float> xs, std::span<const float> ys) {
            owner->dispatchTouch(type, ids, xs, ys);
        },
        [] { return TouchStageScale{StageMetrics::getScaleX(), StageMetrics::getScaleY()}; });
}

void PlayerSystems::startTouchSystem(NativeContext& context) {
    if (context.touchSystem) context.touchSystem->init();
}

void PlayerSystems::flushTouchMoves(NativeContext& context) {
    if (context.touchSystem) context.touchSystem->flushMoves();
}

void PlayerSystems::cancelTouches(NativeContext& context) {
    if (context.touchSystem) context.touchSystem->cancelAll();
}

void PlayerSystems::deleteTouchSystem(NativeContext& context) { context.touchSystem.reset(); }

// The feeds come from the environment of the context's player. A context of another kind, or one
// without a player, still gets its Sensors, made with default feeds, so the pause and resume calls
// need no case of their own.
void PlayerSystems::createSensors(NativeContext& context) {
    auto* playerContext = dynamic_cast<iOSNativeContext*>(&context);
    platform::SensorFeeds feeds;
    if (playerContext && playerContext->player) feeds = playerContext->player->environment().sensorFeeds;
    context.sensors = makeSystem<Sensors>(std::move(feeds));
}

void PlayerSystems::pauseSensors(NativeContext& context) {
    if (context.sensors) context.sensors->pause();
}

void PlayerSystems::resumeSensors(NativeContext& context) {
    if (context.sensors) context.sensors->resume();
}

void PlayerSystems::deleteSensors(NativeContext& context) { context.sensors.reset(); }

void PlayerSystems::loadGameConfig(NativeContext&) { LarchNative::loadGamePackage(); }

void PlayerSystems::loadPlugin(NativeContext&) { LarchNative::loadPlugin(); }

void PlayerSystems::showAlert(NativeContext&, std::string_view message) {
    LARCH_LOGE("LarchNative::alert: host alerts are not available: %.*s", static_cast<int>(message.size()),
               message.data());
}

}  // namespace larch
