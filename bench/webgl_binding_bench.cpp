// The cost of the WebGL script bindings: a frame of N sprites, each one uniform update and one draw
// call, issued from JavaScript through the bindings, recorded by JavaScript into a GL batch
// command stream and replayed natively, from C++ through the same context's operations, and as
// bare GL calls, on the same context in the same run. Prints the ratios of the script and batch
// frames to the others. The canvas 2D side does the same with fillRect and drawImage sprites:
// from script, through the batch stream, and against the canvas's vector backend called from C++.
#include "engine/core/native_context.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/gl/gl_context.h"
#include "engine/core/base64.h"
#include "engine/gl/image.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/image_system.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "engine/gl/webgl/webgl_context.h"
#include "engine/render2d/bindings/canvas2d_bindings.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"
#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/vg_canvas.h"

#include <GLES2/gl2.h>
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The player's phone screen in pixels; sprites sit on a 50 x 40 grid over it. Sprites of 32 px
// are small game sprites; 4 px dots leave GL almost nothing to do, the bindings' worst case.
constexpr int kBenchWidth = 750;
constexpr int kBenchHeight = 1334;
constexpr int kSprites = 2000;
constexpr int kSpriteSizes[] = {32, 4};

// The script side, written as a game module is (its names live in a function, not on the global
// object): a program drawing a quad where the uniform puts it, and frame(n, size), size in pixels.
// `gl` and `sprite` are also put on the global object for the C++ side to find, and so is
// batchFrame(n, size), the same frame written as stream words (one ArrayBuffer of 80000 words
// with a Uint32Array and a Float32Array over it, as the adapter's recorder keeps) and flushed.
constexpr const char* kBenchScript = R"JS(
var frame = (function () {
  var width = 750, height = 1334;
  var gl = larch_native.WebGLRenderingContext.create(false);
  gl.setCanvasWidth(width); gl.setCanvasHeight(height); gl.viewport(0, 0, width, height);
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  var program = gl.createProgram();
  gl.attachShader(program, shader(0x8B31, 'attribute vec2 a_position; uniform vec4 u_sprite;' +
    'void main() { gl_Position = vec4(u_sprite.xy + a_position * u_sprite.zw, 0.0, 1.0); }'));
  gl.attachShader(program, shader(0x8B30, 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.5, 0.2, 1.0); }'));
  gl.bindAttribLocation(program, 0, 'a_position');
  gl.linkProgram(program);
  gl.useProgram(program);
  var sprite = gl.getUniformLocation(program, 'u_sprite');
  gl.bindBuffer(0x8892, gl.createBuffer());
  gl.bufferData(0x8892, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), 0x88E4);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, 0x1406, false, 8, 0);
  this.gl = gl;
  this.sprite = sprite;
  var batch = new larch_native.GLBatch(), batchId = batch.getContextBatchId(gl, true);
  var words = new ArrayBuffer(80000 * 4), u32 = new Uint32Array(words), f32 = new Float32Array(words);
  this.batchFrame = function batchFrame(n, size) {
    var w = 2 * size / width, h = 2 * size / height, k = 4;
    u32[0] = 4001; u32[1] = batchId; u32[2] = 12; u32[3] = 0x4000;
    for (var i = 0; i < n; i++) {
      if (k + 10 > 80000) { batch.nativeFlushCmd(u32, k); k = 0; }
      // The stream names a location by its id, which the C++ side puts on the global object.
      u32[k] = 71; u32[k + 1] = spriteId;
      f32[k + 2] = (i % 50) * 0.04 - 1; f32[k + 3] = ((i / 50) | 0) * 0.05 - 1; f32[k + 4] = w; f32[k + 5] = h;
      u32[k + 6] = 33; u32[k + 7] = 5; u32[k + 8] = 0; u32[k + 9] = 4;
      k += 10;
    }
    batch.nativeFlushCmd(u32, k);
  };
  return function frame(n, size) {
    var w = 2 * size / width, h = 2 * size / height;
    gl.clear(0x4000);
    for (var i = 0; i < n; i++) {
      gl.uniform4f(sprite, (i % 50) * 0.04 - 1, ((i / 50) | 0) * 0.05 - 1, w, h);
      gl.drawArrays(5, 0, 4);
    }
  };
})();
)JS";

// The canvas 2D side: one off-screen canvas of the screen's size and an image. Each frame draws N
// sprites on the grid and reads one pixel back, which renders the canvas's frame and waits for
// GL; the C++ floor ends its frames the same way. rects/images call the canvas, batchRects and
// batchImages write the same calls as stream words (fillRect 3036, drawImage 3027 with n = 5).
constexpr const char* kCanvasScript = R"JS(
var canvasSide = (function () {
  var N = larch_native, width = 750, height = 1334, colour = 0xFF8033FF;
  var c = N.CanvasRenderingContext2D.create(false);
  c.setCanvasWidth(width); c.setCanvasHeight(height);
  var img = new N.Image(), pixel = new Uint8Array(4);
  var batch = new N.GLBatch(), id = batch.getContextBatchId(c, false);
  var words = new ArrayBuffer(80000 * 4), u32 = new Uint32Array(words), f32 = new Float32Array(words);
  function finish() { c.nativeGetImageData(0, 0, 1, 1, pixel); }
  return {
    canvas: c, image: img,
    rects: function (n, size) {
      c.nativeSetFillStyle(colour);
      for (var i = 0; i < n; i++) c.fillRect((i % 50) * 15, ((i / 50) | 0) * 33, size, size);
      finish();
    },
    images: function (n, size) {
      for (var i = 0; i < n; i++) c.nativeDrawImage(img, (i % 50) * 15, ((i / 50) | 0) * 33, size, size);
      finish();
    },
    batchRects: function (n, size) {
      var k = 4;
      u32[0] = 4001; u32[1] = id; u32[2] = 3029; u32[3] = colour;
      for (var i = 0; i < n; i++) {
        u32[k] = 3036; f32[k + 1] = (i % 50) * 15; f32[k + 2] = ((i / 50) | 0) * 33; f32[k + 3] = size; f32[k + 4] = size;
        k += 5;
      }
      batch.nativeFlushCmd(u32, k);
      finish();
    },
    batchImages: function (n, size) {
      var k = 2, imageId = img.imageId;
      u32[0] = 4001; u32[1] = id;
      for (var i = 0; i < n; i++) {
        u32[k] = 3027; u32[k + 1] = 5; u32[k + 2] = imageId;
        f32[k + 3] = (i % 50) * 15; f32[k + 4] = ((i / 50) | 0) * 33; f32[k + 5] = size; f32[k + 6] = size;
        k += 7;
      }
      batch.nativeFlushCmd(u32, k);
      finish();
    }
  };
})();
)JS";

// The script functions of the canvas side and the C++ handles of its canvas and image.
struct CanvasSide {
    JSObjectRef side = nullptr;
    JSObjectRef functions[4] = {};  // rects, images, batchRects, batchImages
    larch::CanvasRenderingContext2D* canvas = nullptr;
    larch::Image* image = nullptr;
};

// One engine context with a script engine and the bench's WebGL context, for the whole run.
struct BenchWorld {
    std::unique_ptr<larch::NativeContext> engine;
    JSGlobalContextRef ctx = nullptr;
    JSObjectRef frame = nullptr;
    JSObjectRef batchFrame = nullptr;
    larch::WebGLRenderingContextBase* gl = nullptr;
    larch::WebGLUniformLocation* sprite = nullptr;
    CanvasSide canvas;

    bool start() {
        engine = std::make_unique<larch::NativeContext>();
        engine->mode = 1;
        engine->glContext = larch::makeSystem<larch::GLContext>();
        if (!engine->glContext->eglContext()) return false;
        engine->imageCache = larch::makeSystem<larch::ImageCache>();
        engine->imageSystem = larch::makeSystem<larch::ImageSystem>();
        larch::installWebGLBindings();
        larch::installCanvas2DBindings();
        engine->scriptEngine = std::make_unique<larch::ScriptEngine>(engine.get());
        engine->scriptEngine->init();
        ctx = engine->scriptEngine->context();
        engine->scriptEngine->execute(kBenchScript, "bench.js", 0);
        JSObjectRef global = JSContextGetGlobalObject(ctx);
        JSValueRef frameValue = larch::jsc::getScriptPropertyByName(ctx, global, "frame");
        frame = larch::jsc::isFunction(ctx, frameValue) ? JSValueToObject(ctx, frameValue, nullptr) : nullptr;
        JSValueRef batchValue = larch::jsc::getScriptPropertyByName(ctx, global, "batchFrame");
        batchFrame = larch::jsc::isFunction(ctx, batchValue) ? JSValueToObject(ctx, batchValue, nullptr) : nullptr;
        gl = larch::jsc::nativeObjectOf<larch::WebGLRenderingContextBase>(
            ctx, larch::jsc::getScriptPropertyByName(ctx, global, "gl"));
        sprite = larch::jsc::nativeObjectOf<larch::WebGLUniformLocation>(
            ctx, larch::jsc::getScriptPropertyByName(ctx, global, "sprite"));
        if (sprite) larch::jsc::setPropertyByName(ctx, global, "spriteId", JSValueMakeNumber(ctx, sprite->id()));
        return frame && batchFrame && gl && sprite && gl->getError() == GL_NO_ERROR && startCanvas();
    }

    bool startCanvas() {
        engine->scriptEngine->execute(kCanvasScript, "canvas.js", 0);
        JSValueRef sideValue = larch::jsc::getScriptPropertyByName(ctx, JSContextGetGlobalObject(ctx), "canvasSide");
        if (!JSValueIsObject(ctx, sideValue)) return false;
        canvas.side = JSValueToObject(ctx, sideValue, nullptr);
        const char* names[] = {"rects", "images", "batchRects", "batchImages"};
        for (size_t i = 0; i < std::size(names); ++i) {
            JSValueRef value = larch::jsc::getScriptPropertyByName(ctx, canvas.side, names[i]);
            if (!larch::jsc::isFunction(ctx, value)) return false;
            canvas.functions[i] = JSValueToObject(ctx, value, nullptr);
        }
        canvas.canvas = larch::jsc::nativeObjectOf<larch::CanvasRenderingContext2D>(
            ctx, larch::jsc::getScriptPropertyByName(ctx, canvas.side, "canvas"));
        canvas.image =
            larch::jsc::nativeObjectOf<larch::Image>(ctx, larch::jsc::getScriptPropertyByName(ctx, canvas.side, "image"));
        if (!canvas.canvas || !canvas.image) return false;
        // A 32 x 32 sprite picture with some alpha, as game sprites have.
        std::vector<uint8_t> rgba(32 * 32 * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 128 + i % 128 : i * 7);
        const std::string png = larch::Base64::decode(
            larch::ImageCodec::extractDataUrlPayload(larch::ImageCodec::encodePngDataUrl(rgba, 32, 32, false, 0, 0)));
        return canvas.image->loadFromMemory({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    }
};

BenchWorld& benchWorld() {
    static BenchWorld world;
    return world;
}

void benchScriptFrame(BenchWorld& world, int sprites, int size) {
    const JSValueRef args[] = {JSValueMakeNumber(world.ctx, sprites), JSValueMakeNumber(world.ctx, size)};
    JSObjectCallAsFunction(world.ctx, world.frame, nullptr, 2, args, nullptr);
}

void benchBatchFrame(BenchWorld& world, int sprites, int size) {
    const JSValueRef args[] = {JSValueMakeNumber(world.ctx, sprites), JSValueMakeNumber(world.ctx, size)};
    JSObjectCallAsFunction(world.ctx, world.batchFrame, nullptr, 2, args, nullptr);
}

void benchNativeFrame(BenchWorld& world, int sprites, int size) {
    larch::WebGLRenderingContextBase& gl = *world.gl;
    const float w = 2.0f * static_cast<float>(size) / kBenchWidth;
    const float h = 2.0f * static_cast<float>(size) / kBenchHeight;
    gl.clear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < sprites; ++i) {
        gl.uniform4f(world.sprite, static_cast<float>(i % 50) * 0.04f - 1, static_cast<float>(i / 50) * 0.05f - 1, w, h);
        gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
}

void benchRawFrame(BenchWorld& world, int sprites, int size) {
    const float w = 2.0f * static_cast<float>(size) / kBenchWidth;
    const float h = 2.0f * static_cast<float>(size) / kBenchHeight;
    world.gl->makeContextCurrent();
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < sprites; ++i) {
        glUniform4f(world.sprite->glLocation(), static_cast<float>(i % 50) * 0.04f - 1, static_cast<float>(i / 50) * 0.05f - 1, w, h);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
}

void canvasCall(BenchWorld& world, int function, int sprites, int size) {
    const JSValueRef args[] = {JSValueMakeNumber(world.ctx, sprites), JSValueMakeNumber(world.ctx, size)};
    JSObjectCallAsFunction(world.ctx, world.canvas.functions[function], world.canvas.side, 2, args, nullptr);
}

void canvasScriptRects(BenchWorld& world, int sprites, int size) { canvasCall(world, 0, sprites, size); }
void canvasScriptImages(BenchWorld& world, int sprites, int size) { canvasCall(world, 1, sprites, size); }
void canvasBatchRects(BenchWorld& world, int sprites, int size) { canvasCall(world, 2, sprites, size); }
void canvasBatchImages(BenchWorld& world, int sprites, int size) { canvasCall(world, 3, sprites, size); }

// The floor: the canvas's vector backend called from C++. One zero-sized fillRect through the
// canvas opens its frame, as the canvas's own first call would; the pixel read renders it.
larch::VGCanvas& canvasFloorBegin(BenchWorld& world) {
    world.canvas.canvas->fillRect(0, 0, 0, 0);
    return *world.canvas.canvas->vgCanvas();
}

void canvasFloorFinish(BenchWorld& world) {
    std::array<uint8_t, 4> pixel{};
    world.canvas.canvas->nativeGetImageData(0, 0, 1, 1, pixel);
}

void canvasFloorRects(BenchWorld& world, int sprites, int size) {
    larch::VGCanvas& vg = canvasFloorBegin(world);
    vg.setFillColor(0xFF8033FF);
    const auto side = static_cast<float>(size);
    for (int i = 0; i < sprites; ++i)
        vg.fillRect(static_cast<float>(i % 50 * 15), static_cast<float>(i / 50 * 33), side, side);
    canvasFloorFinish(world);
}

void canvasFloorImages(BenchWorld& world, int sprites, int size) {
    larch::VGCanvas& vg = canvasFloorBegin(world);
    const auto side = static_cast<float>(size);
    for (int i = 0; i < sprites; ++i) {
        const auto x = static_cast<float>(i % 50 * 15), y = static_cast<float>(i / 50 * 33);
        // Corners in the command's order: (x, y + h), (x, y), (x + w, y + h), (x + w, y).
        const std::array<float, 8> corners{x, y + side, x, y, x + side, y + side, x + side, y};
        vg.drawImage(std::make_unique<larch::ImageDrawCommand>(world.canvas.image, -1, corners,
                                                               std::array<float, 4>{0, 0, 1, 1}));
    }
    canvasFloorFinish(world);
}

// Waits until GL has drawn everything issued so far.
void benchFinishGL(BenchWorld& world) {
    world.gl->makeContextCurrent();
    glFinish();
}

// range(0): sprites; range(1): sprite size in pixels. A frame is timed until GL has drawn it.
template <void (*Frame)(BenchWorld&, int, int)>
void benchSprites(benchmark::State& state) {
    BenchWorld& world = benchWorld();
    const int sprites = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Frame(world, sprites, size);
        benchFinishGL(world);
    }
    state.SetItemsProcessed(state.iterations() * sprites);
}

void benchSpriteArgs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"sprites", "px"})->Unit(benchmark::kMicrosecond);
    for (const int size : kSpriteSizes) bench->Args({kSprites, size});
}

BENCHMARK(benchSprites<benchScriptFrame>)->Name("script")->Apply(benchSpriteArgs);
BENCHMARK(benchSprites<benchBatchFrame>)->Name("batch")->Apply(benchSpriteArgs);
BENCHMARK(benchSprites<benchNativeFrame>)->Name("native")->Apply(benchSpriteArgs);
BENCHMARK(benchSprites<benchRawFrame>)->Name("rawgl")->Apply(benchSpriteArgs);

double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

// The ratios come from frames run in turns, a script frame, the C++ one through the context's
// operations, the bare GL one and the batch one, each until GL has drawn it, so that the
// machine's drift (other work, clock changes) touches all four alike. The median of the turns'
// ratios stands for the run.
void reportRatiosFromTurns(BenchWorld& world, int rounds) {
    constexpr int kWarmUpRounds = 50;
    using Frame = void (*)(BenchWorld&, int, int);
    constexpr Frame kFrames[] = {benchScriptFrame, benchNativeFrame, benchRawFrame, benchBatchFrame};
    constexpr int kSides = static_cast<int>(std::size(kFrames));
    for (const int size : kSpriteSizes) {
        std::vector<double> times[kSides], toNative, toRaw, batchToNative;
        for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
            double time[kSides];
            for (int side = 0; side < kSides; ++side) {
                const auto start = std::chrono::steady_clock::now();
                kFrames[side](world, kSprites, size);
                benchFinishGL(world);
                time[side] = microsecondsSince(start);
            }
            if (round < kWarmUpRounds) continue;
            for (int side = 0; side < kSides; ++side) times[side].push_back(time[side]);
            toNative.push_back(time[0] / time[1]);
            toRaw.push_back(time[0] / time[2]);
            batchToNative.push_back(time[3] / time[1]);
        }
        const double script = quantile(times[0], 0.5), native = quantile(times[1], 0.5);
        std::printf("%d sprites of %d px, %d turns: script / C++ = %.2f (quartiles %.2f-%.2f), script / bare GL = "
                    "%.2f; frames %.0f, %.0f and %.0f us, binding cost %.0f ns a call\n",
                    kSprites, size, rounds, quantile(toNative, 0.5), quantile(toNative, 0.25),
                    quantile(toNative, 0.75), quantile(toRaw, 0.5), script, native, quantile(times[2], 0.5),
                    (script - native) * 1000.0 / (2 * kSprites));
        std::printf("%d sprites of %d px, %d turns: batch / C++ = %.2f (quartiles %.2f-%.2f); batch frame %.0f us\n",
                    kSprites, size, rounds, quantile(batchToNative, 0.5), quantile(batchToNative, 0.25),
                    quantile(batchToNative, 0.75), quantile(times[3], 0.5));
    }
}

// The canvas 2D frames in turns, as above: script, batch and the C++ floor for fillRect sprites and
// for drawImage sprites. Each frame ends with a pixel read, which waits for GL.
void reportCanvasRatiosFromTurns(BenchWorld& world, int rounds) {
    constexpr int kWarmUpRounds = 20;
    using Frame = void (*)(BenchWorld&, int, int);
    struct Kind {
        const char* name;
        Frame frames[3];  // script, batch, floor
    };
    constexpr Kind kKinds[] = {
        {"fillRect", {canvasScriptRects, canvasBatchRects, canvasFloorRects}},
        {"drawImage", {canvasScriptImages, canvasBatchImages, canvasFloorImages}},
    };
    for (const Kind& kind : kKinds) {
        for (const int size : kSpriteSizes) {
            std::vector<double> times[3], scriptToFloor, batchToFloor;
            for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
                double time[3];
                for (int side = 0; side < 3; ++side) {
                    const auto start = std::chrono::steady_clock::now();
                    kind.frames[side](world, kSprites, size);
                    time[side] = microsecondsSince(start);
                }
                if (round < kWarmUpRounds) continue;
                for (int side = 0; side < 3; ++side) times[side].push_back(time[side]);
                scriptToFloor.push_back(time[0] / time[2]);
                batchToFloor.push_back(time[1] / time[2]);
            }
            std::printf("canvas 2D, %d %s sprites of %d px, %d turns: script / C++ vector backend = %.2f (quartiles "
                        "%.2f-%.2f), batch / C++ vector backend = %.2f (quartiles %.2f-%.2f); frames %.0f, %.0f and "
                        "%.0f us\n",
                        kSprites, kind.name, size, rounds, quantile(scriptToFloor, 0.5), quantile(scriptToFloor, 0.25),
                        quantile(scriptToFloor, 0.75), quantile(batchToFloor, 0.5), quantile(batchToFloor, 0.25),
                        quantile(batchToFloor, 0.75), quantile(times[0], 0.5), quantile(times[1], 0.5),
                        quantile(times[2], 0.5));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!benchWorld().start()) {
        std::fprintf(stderr, "webgl_binding_bench: no GL context or the bench script failed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    reportRatiosFromTurns(benchWorld(), 500);
    reportCanvasRatiosFromTurns(benchWorld(), 200);
    benchWorld().engine.reset();
    benchmark::Shutdown();
    return 0;
}
