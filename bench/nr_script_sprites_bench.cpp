// 10,000 moving sprites written by script each frame through the web adapter's NativeDisplayObject
// (setX and setY into the update stream, handed over by updateNativeRender) and drawn by nrRender,
// against the C++ floor drawing the same quads straight with GL, timed in turns in one run.
#include "nr_sprite_floor.h"

#include "engine/core/native_context.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/gl/gl_context.h"
#include "engine/render2d/nr/native_render.h"
#include "engine/render2d/nr/nr_bindings.h"
#include "tests/engine/scripts/recorder_test_support.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace larch::nrbench;

// A stand-in game library: one NativeDisplayObject per sprite under the root, all showing a 16 px
// tile drawn once into a render surface; frame(n) moves every sprite as the floor does and draws.
constexpr const char* kGameScript = R"JS(
var writer = requireModule('web/display_list_writer');
writer.install({ nativeRender: true, larch_native: larch_native });
var larch = { getTimer: function () { return 0; }, startTick: function () {}, error: function () {} };
var native = larch_native, Node = native.NativeDisplayObject;
native.rootWebGLBuffer = { width: 1024, height: 768 };
native.initNativeRender();
native.nrResize(1024, 768);
var root = new Node(13);
var tile = new Node(8);
tile.setBeginFill(0xC8C8C8, 1); tile.setDrawRect(0, 0, 16, 16); tile.setEndFill();
Node.disposeGraphicData({ $targetDisplay: { $nativeDisplayObject: tile } });
var surface = new native.NativeRenderSurface({}, 16, 16);
native.updateNativeRender();
native.activateBuffer({ surface: surface, width: 16, height: 16 });
native.nrRenderDisplayObject(tile.id, 1, false, 0, 0, 0, 0);
native.activateBuffer(null);
var data = new native.NativeBitmapData();
data.$init();
Node.setSourceToNativeBitmapData(data, surface);
var texture = { bitmapData: { source: surface, $nativeBitmapData: data }, $bitmapX: 0, $bitmapY: 0,
  $bitmapWidth: 16, $bitmapHeight: 16, $offsetX: 0, $offsetY: 0,
  $getTextureWidth: function () { return 16; }, $getTextureHeight: function () { return 16; },
  $sourceWidth: 16, $sourceHeight: 16, $rotated: false };
var sprites = [];
for (var i = 0; i < 10000; ++i) {
  var sprite = new Node(1);
  root.addChildAt(sprite.id, i);
  sprite.setTexture(texture);
  sprites.push(sprite);
}
native.updateNativeRender();
function frame(n) {
  for (var i = 0; i < 10000; ++i) {
    var sprite = sprites[i];
    sprite.setX(((i % 100) * 10 + n * 3) % 1024);
    sprite.setY((Math.floor(i / 100) * 7 + n * 2) % 768);
  }
  native.updateNativeRender();
  native.nrRender();
}
)JS";

struct ScriptPath {
    std::unique_ptr<larch::NativeContext> engine;
    JSGlobalContextRef ctx = nullptr;
    JSObjectRef frameFunction = nullptr;

    // The engine with its own GL context made current, as in the player: graphics nodes are drawn
    // into their textures by the canvas on that context.
    bool start() {
        larch::installNativeRenderBindings();
        engine = std::make_unique<larch::NativeContext>();
        engine->glContext = larch::makeSystem<larch::GLContext>();
        if (!engine->glContext->eglContext()) return false;
        engine->glContext->makeCurrent();
        engine->scriptEngine = std::make_unique<larch::ScriptEngine>(engine.get());
        engine->scriptEngine->init();
        ctx = engine->scriptEngine->context();
        return true;
    }

    bool load() {
        const std::string modules = larch::recordertest::moduleLoader({"shared/utf8", "web/display_list_writer"});
        engine->scriptEngine->execute(modules.c_str(), "modules.js", 0);
        engine->scriptEngine->execute(kGameScript, "game.js", 0);
        const JSValueRef value = larch::jsc::getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), "frame");
        frameFunction = larch::jsc::isFunction(ctx, value) ? JSValueToObject(ctx, value, nullptr) : nullptr;
        return frameFunction != nullptr;
    }

    // False when the script threw.
    bool frame(int number) {
        const JSValueRef argument = JSValueMakeNumber(ctx, number);
        JSValueRef exception = nullptr;
        JSObjectCallAsFunction(ctx, frameFunction, nullptr, 1, &argument, &exception);
        glFinish();
        if (exception) {
            JSStringRef text = JSValueToStringCopy(ctx, exception, nullptr);
            char buffer[512] = {};
            if (text) JSStringGetUTF8CString(text, buffer, sizeof buffer);
            if (text) JSStringRelease(text);
            std::fprintf(stderr, "nr_script_sprites_bench: %s\n", buffer);
        }
        return exception == nullptr;
    }

    void close() {
        larch::NativeRender::instance().shutdown();
        engine->scriptEngine->destroy();
        engine.reset();
    }
};

// The alpha of the pixel under the middle of sprite 0 in the frame drawn last, rows from the bottom.
int spriteAlpha(int frame) {
    uint8_t rgba[4] = {};
    const int x = static_cast<int>(spriteX(0, frame) + kSide / 2);
    const int y = static_cast<int>(spriteY(0, frame) + kSide / 2);
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[3];
}

}  // namespace

int main() {
    World world;
    ScriptPath script;
    FloorPath floor;
    if (!script.start() || !world.open(false) || !floor.open()) {
        std::fprintf(stderr, "nr_script_sprites_bench: GL set-up failed\n");
        return 1;
    }
    // nrRender draws on the framebuffer bound when it starts: the world's.
    auto bindWorld = [&] {
        script.engine->glContext->makeCurrent();
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
    };
    bindWorld();
    if (!script.load() || !script.frame(0)) {
        std::fprintf(stderr, "nr_script_sprites_bench: the game script failed\n");
        return 1;
    }
    // Both sides draw the sprite where the floor puts it.
    bindWorld();
    const int scriptAlpha = spriteAlpha(0);
    floor.frame(world, 0);
    const int floorAlpha = spriteAlpha(0);
    if (scriptAlpha == 0 || floorAlpha == 0) {
        std::fprintf(stderr, "nr_script_sprites_bench: nothing drawn (script %d, floor %d)\n", scriptAlpha, floorAlpha);
        return 1;
    }
    std::vector<double> scriptTimes;
    std::vector<double> floorTimes;
    bool failed = false;
    int frame = 1;
    for (int round = 0; round < kRounds; ++round) {
        bindWorld();
        scriptTimes.push_back(secondsPerFrame([&](int) { failed |= !script.frame(frame++); }));
        floorTimes.push_back(secondsPerFrame([&](int) { floor.frame(world, frame++); }));
    }
    script.close();
    if (failed) {
        std::fprintf(stderr, "nr_script_sprites_bench: a frame threw\n");
        return 1;
    }
    const double scriptFrame = median(scriptTimes);
    const double floorFrame = median(floorTimes);
    std::printf("sprites %d: script %.3f ms/frame (NativeDisplayObject stream + nrUpdate + nrRender), floor %.3f ms/frame\n",
                kSprites, scriptFrame * 1e3, floorFrame * 1e3);
    std::printf("ratio script/floor: %.2fx (target <= 1.3x)\n", scriptFrame / floorFrame);
    return 0;
}
