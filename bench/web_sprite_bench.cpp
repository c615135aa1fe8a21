// The sprite workload as a web game and as a mini-game run it: a frame of N sprites, each one
// uniform update and one draw call, from the game's script through the adapter's contexts, with
// the GL batch recorder on (the frame ends with the adapter's flush) and off, against the same
// frame from C++ through the same context's operations, timed in turns in one run. Prints the ratios.
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_registrations.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/render2d/bindings/canvas2d_bindings.h"
#include "tests/engine/scripts/recorder_test_support.h"

#include <GLES2/gl2.h>
#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBenchWidth = 750;
constexpr int kBenchHeight = 1334;
constexpr int kSprites = 2000;
constexpr int kSpriteSizes[] = {4, 32};
constexpr int kWarmUpRounds = 50;
constexpr int kRounds = 400;

// The game's scene: set-up, then the sprite frame.
constexpr const char* kSceneScript = R"JS(
function scene(gl) {
  var width = 750, height = 1334;
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 a_position; uniform vec4 u_sprite;' +
    'void main() { gl_Position = vec4(u_sprite.xy + a_position * u_sprite.zw, 0.0, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.5, 0.2, 1.0); }'));
  gl.bindAttribLocation(program, 0, 'a_position');
  gl.linkProgram(program);
  gl.useProgram(program);
  var sprite = gl.getUniformLocation(program, 'u_sprite');
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  return {
    sprite: sprite,
    frame: function (n, size) {
      var w = 2 * size / width, h = 2 * size / height;
      gl.clear(gl.COLOR_BUFFER_BIT);
      for (var i = 0; i < n; i++) {
        gl.uniform4f(sprite, (i % 50) * 0.04 - 1, ((i / 50) | 0) * 0.05 - 1, w, h);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      }
    }
  };
}
)JS";

// The web game's side. The adapter is installed with batching on, so the contexts made through
// getContext record; the unbatched context keeps the engine's own functions, copied before the
// recorder replaced them. Both run the same scene code.
constexpr const char* kWebGameScript = R"JS(
var nativeFunctions = {}, proto = larch_native.WebGLRenderingContext.prototype;
Object.getOwnPropertyNames(proto).forEach(function (name) { nativeFunctions[name] = proto[name]; });
var contexts = requireModule('web/canvas_contexts');
contexts.install(this);
var batchedGL = contexts.getContext({ width: 750, height: 1334 }, 'webgl');
var plainGL = larch_native.WebGLRenderingContext.create(false);
var plainProto = Object.create(Object.getPrototypeOf(batchedGL));
for (var name in nativeFunctions) plainProto[name] = nativeFunctions[name];
Object.setPrototypeOf(plainGL, plainProto);
plainGL.setCanvasWidth(750); plainGL.setCanvasHeight(1334);
var batched = scene(batchedGL), plain = scene(plainGL);
contexts.flushBatch();
var frameOn = function (n, size) { batched.frame(n, size); contexts.flushBatch(); };
var frameOff = plain.frame;
var batchedSprite = batched.sprite, plainSprite = plain.sprite;
// The engine's object behind the game's batched context.
var batchedNative = batchedGL.$native;
)JS";

// The mini-game's side: the adapter's canvas and globals as it installs them in mode 1 (batching
// on or off as the option says), and game.js drawing on wx.createCanvas() from
// requestAnimationFrame. The bench stands in for the player's frame driver: it keeps the frame
// callback the adapter hands to setOnUpdate and calls it once a frame, as the engine does.
constexpr const char* kMiniGameScript = R"JS(
var native = larch_native, engineFrame = null, frameTime = 0;
native.setOnUpdate = function (frame) { engineFrame = frame; };
if (!native.getWindowInnerWidth) native.getWindowInnerWidth = function () { return 750; };
if (!native.getWindowInnerHeight) native.getWindowInnerHeight = function () { return 1334; };
['setCanvasWidth', 'setCanvasHeight', 'setCanvasStyleWidth', 'setCanvasStyleHeight'].forEach(function (name) {
  if (!native[name]) native[name] = function () {};
});
var canvas = requireModule('wa/canvas'), globals = requireModule('wa/globals');
canvas.installPrototypes(this);
globals.installGlobals(this, canvas.flushBatch);
var wx = canvas.members();

// game.js. The bench has no screen to draw on, so the game draws on its second canvas, which is
// offscreen, at the screen's size.
wx.createCanvas();
var target = wx.createCanvas();
target.width = 750; target.height = 1334;
var gl = target.getContext('webgl');
var game = scene(gl), spriteCount = 0, spriteSize = 0;
function loop() { game.frame(spriteCount, spriteSize); requestAnimationFrame(loop); }
requestAnimationFrame(loop);

// The engine's frame; the first one also hands the set-up over.
var frameOn = function (n, size) { spriteCount = n; spriteSize = size; engineFrame(frameTime += 16); };
frameOn(0, 0);
// The names the bench reads for either setting: the engine's object behind the game's context.
var batchedNative = gl.$native || gl, batchedSprite = game.sprite;
)JS";

// What a world runs: the adapter's modules (joined under requireModule), the game, and whether the
// recorder is on.
struct GameSetup {
    bool batching;
    std::string modules;
    const char* script;
    bool hasPlainSide;
};

GameSetup webGame() {
    return {true,
            larch::recordertest::moduleLoader({"shared/oop", "shared/utf8", "shared/gl_batch_recorder",
                                               "shared/color_parser", "shared/font_parser", "web/canvas_2d",
                                               "web/webgl_constants", "shared/context_setup", "web/canvas_contexts"}),
            kWebGameScript, true};
}

GameSetup miniGame(bool batching) {
    return {batching,
            larch::recordertest::moduleLoader(
                {"shared/oop", "shared/utf8", "shared/gl_batch_recorder", "shared/color_parser", "shared/font_parser",
                 "web/canvas_2d", "web/webgl_constants", "shared/context_setup", "shared/timers",
                 "shared/animation_frames", "shared/promise", "shared/console_encoding", "wa/host_channel",
                 "wa/callbacks", "wa/canvas", "wa/globals"}),
            kMiniGameScript, false};
}

struct BenchWorld {
    std::unique_ptr<larch::NativeContext> engine;
    JSGlobalContextRef ctx = nullptr;
    JSObjectRef frameOn = nullptr;
    JSObjectRef frameOff = nullptr;
    // The C++ frame runs on the same context as the script frame it is compared with, so that no
    // GL context switch falls inside a timed frame.
    struct Side {
        larch::WebGLRenderingContextBase* gl = nullptr;
        GLint sprite = -1;
    } batchedSide, plainSide;

    JSObjectRef function(const char* name) {
        JSValueRef value = larch::jsc::getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), name);
        return larch::jsc::isFunction(ctx, value) ? JSValueToObject(ctx, value, nullptr) : nullptr;
    }

    bool start(const GameSetup& setup) {
        larch::Options::set("nativeGLBatch", setup.batching ? "YES" : "NO");
        engine = std::make_unique<larch::NativeContext>();
        engine->mode = 1;
        engine->glContext = larch::makeSystem<larch::GLContext>();
        if (!engine->glContext->eglContext()) return false;
        engine->imageCache = larch::makeSystem<larch::ImageCache>();
        engine->scriptEngine = std::make_unique<larch::ScriptEngine>(engine.get());
        engine->scriptEngine->init();
        ctx = engine->scriptEngine->context();
        engine->scriptEngine->execute(setup.modules.c_str(), "modules.js", 0);
        engine->scriptEngine->execute(kSceneScript, "scene.js", 0);
        engine->scriptEngine->execute(setup.script, "game.js", 0);
        JSObjectRef global = JSContextGetGlobalObject(ctx);
        frameOn = function("frameOn");
        frameOff = function("frameOff");
        auto side = [&](const char* context, const char* sprite) {
            return Side{larch::jsc::nativeObjectOf<larch::WebGLRenderingContextBase>(
                            ctx, larch::jsc::getScriptPropertyByName(ctx, global, context)),
                        larch::jsc::toInt(ctx, larch::jsc::getScriptPropertyByName(ctx, global, sprite))};
        };
        batchedSide = side("batchedNative", "batchedSprite");
        if (setup.hasPlainSide) plainSide = side("plainGL", "plainSprite");
        for (const Side* s : {&batchedSide, &plainSide}) {
            if (s == &plainSide && !setup.hasPlainSide) continue;
            if (!s->gl || s->sprite < 0 || s->gl->getError() != GL_NO_ERROR) return false;
        }
        return frameOn && (frameOff || !setup.hasPlainSide);
    }

    void stop() {
        engine->scriptEngine->destroy();
        engine.reset();
    }
};

void callFrame(BenchWorld& world, JSObjectRef frame, int size) {
    const JSValueRef args[] = {JSValueMakeNumber(world.ctx, kSprites), JSValueMakeNumber(world.ctx, size)};
    JSObjectCallAsFunction(world.ctx, frame, nullptr, 2, args, nullptr);
}

void nativeFrame(const BenchWorld::Side& side, int size) {
    larch::WebGLRenderingContextBase& gl = *side.gl;
    const float w = 2.0f * static_cast<float>(size) / kBenchWidth;
    const float h = 2.0f * static_cast<float>(size) / kBenchHeight;
    gl.clear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < kSprites; ++i) {
        gl.uniform4f(side.sprite, static_cast<float>(i % 50) * 0.04f - 1, static_cast<float>(i / 50) * 0.05f - 1, w, h);
        gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
}

void finishGL() { glFinish(); }

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

// Turns of two frames on one context, the script frame and the C++ one, each until GL has drawn
// it, so that drift touches both alike; the median of the turns' ratios stands for the run.
struct Ratio {
    double median, low, high, script, native;
};

Ratio timeTurns(BenchWorld& world, JSObjectRef frame, const BenchWorld::Side& side, int size) {
    std::vector<double> ratios, scriptTimes, nativeTimes;
    for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        callFrame(world, frame, size);
        finishGL();
        const double script = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        nativeFrame(side, size);
        finishGL();
        const double native = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (round < kWarmUpRounds) continue;
        ratios.push_back(script / native);
        scriptTimes.push_back(script);
        nativeTimes.push_back(native);
    }
    return {quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(scriptTimes, 0.5),
            quantile(nativeTimes, 0.5)};
}

void reportWeb(BenchWorld& world) {
    for (const int size : kSpriteSizes) {
        const Ratio on = timeTurns(world, world.frameOn, world.batchedSide, size);
        const Ratio off = timeTurns(world, world.frameOff, world.plainSide, size);
        std::printf("web game, %d sprites of %d px, %d turns: batching on / C++ = %.2f (quartiles %.2f-%.2f; frames "
                    "%.0f and %.0f us), batching off / C++ = %.2f (quartiles %.2f-%.2f; frames %.0f and %.0f us)\n",
                    kSprites, size, kRounds, on.median, on.low, on.high, on.script, on.native, off.median, off.low,
                    off.high, off.script, off.native);
    }
}

// The mini-game's recorder is fixed when the adapter installs, so each setting is a world of its own.
void reportMiniGame(BenchWorld& world, bool batching) {
    for (const int size : kSpriteSizes) {
        const Ratio r = timeTurns(world, world.frameOn, world.batchedSide, size);
        std::printf("mini-game, %d sprites of %d px, %d turns: batching %s / C++ = %.2f (quartiles %.2f-%.2f; frames "
                    "%.0f and %.0f us)\n",
                    kSprites, size, kRounds, batching ? "on" : "off", r.median, r.low, r.high, r.script, r.native);
    }
}

}  // namespace

int main() {
    larch::installWebGLBindings();
    larch::installCanvas2DBindings();
    {
        BenchWorld world;
        if (!world.start(webGame())) {
            std::fprintf(stderr, "web_sprite_bench: no GL context or the web game script failed\n");
            return 1;
        }
        reportWeb(world);
        world.stop();
    }
    for (const bool batching : {true, false}) {
        BenchWorld world;
        if (!world.start(miniGame(batching))) {
            std::fprintf(stderr, "web_sprite_bench: no GL context or the mini-game script failed\n");
            return 1;
        }
        reportMiniGame(world, batching);
        world.stop();
    }
    return 0;
}
