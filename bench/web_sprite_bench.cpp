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
// The engine's object behind a game's context: a batching context keeps it under a symbol the
// game never sees; without batching the context is that object.
function engineContext(context) {
  var symbols = Object.getOwnPropertySymbols(context);
  for (var i = 0; i < symbols.length; i++)
    if (String(symbols[i]) === 'Symbol(native context)') return context[symbols[i]];
  return context;
}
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

// The web game's side: the adapter's contexts installed with batching on or off as the option
// says, and the scene drawing on a canvas's context, each frame ending with the adapter's flush.
constexpr const char* kWebGameScript = R"JS(
var contexts = requireModule('web/canvas_contexts');
contexts.install(this);
var gl = contexts.getContext({ width: 750, height: 1334 }, 'webgl');
var game = scene(gl);
contexts.flushBatch();
var frame = function (n, size) { game.frame(n, size); contexts.flushBatch(); };
var gameContext = engineContext(gl), gameSprite = game.sprite;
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
var frame = function (n, size) { spriteCount = n; spriteSize = size; engineFrame(frameTime += 16); };
frame(0, 0);
var gameContext = engineContext(gl), gameSprite = game.sprite;
)JS";

// What a world runs: the adapter's modules (joined under requireModule), the game, and whether the
// recorder is on. A recorder is fixed when its adapter installs, so each setting is a world of its
// own; besides, both settings in one world would run the scene's code with two kinds of context,
// and the script engine's profile of that code, shared by both, would slow whichever ran second.
struct GameSetup {
    const char* name;
    bool batching;
    std::string modules;
    const char* script;
};

GameSetup webGame(bool batching) {
    return {"web game", batching,
            larch::recordertest::moduleLoader({"shared/oop", "shared/utf8", "shared/gl_batch_recorder",
                                               "shared/color_parser", "shared/font_parser", "web/canvas_2d",
                                               "web/webgl_constants", "shared/context_setup", "web/canvas_contexts"}),
            kWebGameScript};
}

GameSetup miniGame(bool batching) {
    return {"mini-game", batching,
            larch::recordertest::moduleLoader(
                {"shared/oop", "shared/utf8", "shared/gl_batch_recorder", "shared/color_parser", "shared/font_parser",
                 "web/canvas_2d", "web/webgl_constants", "shared/context_setup", "shared/timers",
                 "shared/animation_frames", "shared/promise", "shared/console_encoding", "wa/host_channel",
                 "wa/callbacks", "wa/canvas", "wa/globals"}),
            kMiniGameScript};
}

struct BenchWorld {
    std::unique_ptr<larch::NativeContext> engine;
    JSGlobalContextRef ctx = nullptr;
    JSObjectRef frame = nullptr;
    // The C++ frame runs on the context the game draws on, so that both frames fill the same
    // drawing buffer and no GL context switch falls inside a timed frame.
    larch::WebGLRenderingContextBase* gl = nullptr;
    larch::WebGLUniformLocation* sprite = nullptr;

    JSValueRef global(const char* name) {
        return larch::jsc::getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), name);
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
        const JSValueRef frameValue = global("frame");
        if (!larch::jsc::isFunction(ctx, frameValue)) return false;
        frame = JSValueToObject(ctx, frameValue, nullptr);
        gl = larch::jsc::nativeObjectOf<larch::WebGLRenderingContextBase>(ctx, global("gameContext"));
        sprite = larch::jsc::nativeObjectOf<larch::WebGLUniformLocation>(ctx, global("gameSprite"));
        return gl && sprite && gl->getError() == GL_NO_ERROR;
    }

    void stop() {
        engine->scriptEngine->destroy();
        engine.reset();
    }
};

void scriptFrame(BenchWorld& world, int size) {
    const JSValueRef args[] = {JSValueMakeNumber(world.ctx, kSprites), JSValueMakeNumber(world.ctx, size)};
    JSObjectCallAsFunction(world.ctx, world.frame, nullptr, 2, args, nullptr);
}

void nativeFrame(const BenchWorld& world, int size) {
    larch::WebGLRenderingContextBase& gl = *world.gl;
    const float w = 2.0f * static_cast<float>(size) / kBenchWidth;
    const float h = 2.0f * static_cast<float>(size) / kBenchHeight;
    gl.clear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < kSprites; ++i) {
        gl.uniform4f(world.sprite, static_cast<float>(i % 50) * 0.04f - 1, static_cast<float>(i / 50) * 0.05f - 1, w,
                     h);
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

Ratio timeTurns(BenchWorld& world, int size) {
    std::vector<double> ratios, scriptTimes, nativeTimes;
    for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        scriptFrame(world, size);
        finishGL();
        const double script = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        nativeFrame(world, size);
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

}  // namespace

int main() {
    larch::installWebGLBindings();
    larch::installCanvas2DBindings();
    for (const bool mini : {false, true}) {
        for (const bool batching : {true, false}) {
            const GameSetup setup = mini ? miniGame(batching) : webGame(batching);
            BenchWorld world;
            if (!world.start(setup)) {
                std::fprintf(stderr, "web_sprite_bench: no GL context or the %s script failed\n", setup.name);
                return 1;
            }
            for (const int size : kSpriteSizes) {
                const Ratio r = timeTurns(world, size);
                std::printf("%s, %d sprites of %d px, %d turns: batching %s / C++ = %.2f (quartiles %.2f-%.2f; "
                            "frames %.0f and %.0f us)\n",
                            setup.name, kSprites, size, kRounds, batching ? "on" : "off", r.median, r.low, r.high,
                            r.script, r.native);
            }
            world.stop();
        }
    }
    return 0;
}
