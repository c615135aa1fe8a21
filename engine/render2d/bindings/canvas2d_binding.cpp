// The script class CanvasRenderingContext2D: one table row per native operation, hand-written rows
// for the forms chosen by the argument count, and the class functions on the constructor.
#include "engine/core/native_context.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_registrations.h"
#include "engine/gl/data_url_args.h"
#include "engine/gl/image.h"
#include "engine/render2d/bindings/canvas2d_bindings.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"
#include "engine/render2d/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace larch {
namespace canvas2dbinding {
namespace {

using Canvas = CanvasRenderingContext2D;
using jsc::ArgList;
using jsc::Forward;
using jsc::ScriptArgs;
using jsc::ScriptNumbers;

// A row whose form depends on the call: `this` is checked here, Call reads the arguments.
template <void (*Call)(Canvas& canvas, const ScriptArgs& args)>
JSValueRef canvasCustom(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                        JSValueRef* exception) {
    // A `this` that yields no canvas ends the call with undefined and sets no exception, before
    // any argument is read.
    Canvas* canvas = jsc::thisObjectAs<Canvas>(ctx, thisObject);
    if (!canvas) return ScriptNumbers::undefined(ctx);
    const ScriptArgs args(ctx, argc, argv);
    // Call returns nothing, so args carries a failed conversion out of it. Each form has to stop
    // once args.threw() is true; the next line then hands the exception to the script.
    Call(*canvas, args);
    return args.threw() ? jsc::rethrow(ctx, args.thrown(), exception) : ScriptNumbers::undefined(ctx);
}

// A browser ignores a call given a number that is not finite, where the float conversion would
// read NaN as 0: Row runs only when the Count arguments from First that the call gives are finite.
template <JSObjectCallAsFunctionCallback Row, size_t Count, size_t First = 0>
JSValueRef finite(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                  JSValueRef* exception) {
    // Arguments the call leaves out are not checked, and those outside the range pass as they are.
    // With Count 2 and First 1, as for fillText, the loop looks at arguments 1 and 2 and skips the
    // text at 0 and whatever follows at 3.
    for (size_t i = First; i < std::min(argc, First + Count); i++) {
        JSValueRef thrown = nullptr;
        // Converting an object can run script code, such as its valueOf, and that can throw; the
        // exception goes on at once and Row does not run.
        const double number = ScriptNumbers::toDoubleChecked(ctx, argv[i], &thrown);
        if (thrown) return jsc::rethrow(ctx, thrown, exception);
        // The first number that is not finite ends the whole call, so moveTo(NaN, 5) adds nothing
        // to the path and its second argument is never converted.
        if (!std::isfinite(number)) return ScriptNumbers::undefined(ctx);
    }
    // Row gets the original argc and argv rather than the checked numbers. Forms that choose by
    // the argument count therefore see the script's own count, and Row converts the values again
    // for itself.
    return Row(ctx, function, thisObject, argc, argv, exception);
}

// The argument count alone picks the form: 3 for a position, 5 for a position and size, 9 for a
// source and a destination rectangle. Any other count draws nothing and throws nothing.
void drawImageForm(Canvas& canvas, const ScriptArgs& args) {
    switch (args.count()) {
        case 3: {
            auto a = args.readList<ArgList<Image*, float, float>>();
            // After a failed conversion the values in the list must not be used; leaving the
            // switch lets canvasCustom rethrow.
            if (args.threw()) break;
            canvas.nativeDrawImage(a.get<0>(), a.get<1>(), a.get<2>());
            break;
        }
        case 5: {
            auto a = args.readList<ArgList<Image*, float, float, float, float>>();
            if (args.threw()) break;
            canvas.nativeDrawImage(a.get<0>(), a.get<1>(), a.get<2>(), a.get<3>(), a.get<4>());
            break;
        }
        case 9: {
            // The source is an image, or another canvas's context (drawn from a copy of its picture).
            auto a = args.readList<ArgList<ScriptObject*, float, float, float, float, float, float, float, float>>();
            if (args.threw()) break;
            ScriptObject* source = a.get<0>();
            // Only this form reads its source as a general ScriptObject; the shorter ones ask for
            // an Image directly. An object that is not an Image goes to nativeDrawCanvas still
            // untyped, so that method has to work out what it was given.
            if (source && !source->as<Image>()) {
                canvas.nativeDrawCanvas(source, a.get<1>(), a.get<2>(), a.get<3>(), a.get<4>(), a.get<5>(), a.get<6>(),
                                        a.get<7>(), a.get<8>());
                break;
            }
            // A null source skips the branch above and arrives here as a null image, so
            // nativeDrawImage has to cope with null.
            canvas.nativeDrawImage(source ? source->as<Image>() : nullptr, a.get<1>(), a.get<2>(), a.get<3>(),
                                   a.get<4>(), a.get<5>(), a.get<6>(), a.get<7>(), a.get<8>());
            break;
        }
        default:
            break;
    }
}

// One argument is a plain style held in an integer; two are a gradient, an integer with its bytes.
// Any other count leaves the current fill as it is.
void fillStyleForm(Canvas& canvas, const ScriptArgs& args) {
    if (args.count() == 1) {
        auto a = args.readList<ArgList<int32_t>>();
        if (args.threw()) return;
        canvas.nativeSetFillStyle(a.get<0>());
    } else if (args.count() == 2) {
        auto a = args.readList<ArgList<int32_t, std::span<const uint8_t>>>();
        if (args.threw()) return;
        canvas.nativeSetFillGradient(a.get<0>(), a.get<1>());
    }
}

// fill(rule) and clip(rule): "evenodd" names the even-odd rule; anything else, or none, non-zero.
bool evenOddRule(const ScriptArgs& args) {
    // The count is tested first so that fill() without arguments reads no string. The comparison
    // is exact, so "EvenOdd" means non-zero. A failed conversion still returns a bool, which
    // callers may use only after checking args.threw().
    return args.count() >= 1 && args.readList<ArgList<std::string>>().get<0>() == "evenodd";
}
void fillForm(Canvas& canvas, const ScriptArgs& args) {
    // The rule has to be read before threw() is asked, because reading it is what can throw.
    const bool evenOdd = evenOddRule(args);
    if (!args.threw()) canvas.fill(evenOdd);
}
void clipForm(Canvas& canvas, const ScriptArgs& args) {
    const bool evenOdd = evenOddRule(args);
    if (!args.threw()) canvas.clip(evenOdd);
}

// Script order x, y, r, start, end, anticlockwise; the native takes the flag first.
void arcForm(Canvas& canvas, const ScriptArgs& args) {
    // arc(10, 20, 5, 0, 3, true) becomes nativeArc(true, 10, 20, 5, 0, 3). The table row checks
    // only the first five arguments for finite numbers, as the sixth is the flag.
    auto a = args.readList<ArgList<float, float, float, float, float, bool>>();
    if (args.threw()) return;
    canvas.nativeArc(a.get<5>(), a.get<0>(), a.get<1>(), a.get<2>(), a.get<3>(), a.get<4>());
}

// The fifth argument receives the pixels: a typed array in place, or a plain array written back.
void getImageDataForm(Canvas& canvas, const ScriptArgs& args) {
    // The rectangle is converted before the output argument is opened, so a conversion that throws
    // leaves the script's array untouched.
    auto a = args.readList<ArgList<int32_t, int32_t, int32_t, int32_t>>();
    if (args.threw()) return;
    // out has to stay alive across the native call, which writes the pixels into the memory that
    // writable() gives.
    OutByteArrayArg out(args.ctx(), args.at(4));
    canvas.nativeGetImageData(a.get<0>(), a.get<1>(), a.get<2>(), a.get<3>(), out.writable());
}

// The matrix a, b, c, d, e, f into a Float32Array of six.
void getTransformForm(Canvas& canvas, const ScriptArgs& args) {
    OutByteArrayArg out(args.ctx(), args.at(0));
    const VGTransform& matrix = canvas.matrix();
    // bytesFor is asked for a size in bytes, not in elements: six floats are 24. When it returns
    // null the copy is skipped and the script gets no error. The bytes are copied raw, so the
    // order of the floats in VGTransform is the order the script sees.
    if (uint8_t* bytes = out.bytesFor(sizeof(matrix))) std::memcpy(bytes, matrix.data(), sizeof(matrix));
}

// measureText's measures (CanvasRenderingContext2D::textMetrics) into a Float32Array of eight.
void textMetricsForm(Canvas& canvas, const ScriptArgs& args) {
    // Without an output array there is nowhere to put the result, so the text is neither converted
    // nor measured.
    if (args.count() < 2) return;
    auto text = args.readList<ArgList<std::string>>();
    if (args.threw()) return;
    // Measuring comes before the output is opened, so the array is touched only once all eight
    // values are ready. They take 8 times 4, or 32, bytes.
    const std::array<float, 8> metrics = canvas.textMetrics(text.get<0>());
    OutByteArrayArg out(args.ctx(), args.at(1));
    if (uint8_t* bytes = out.bytesFor(sizeof(metrics))) std::memcpy(bytes, metrics.data(), sizeof(metrics));
}

// JavaScriptCore reads the rows up to the one with a null name, so that row has to stay last.
// Forward suits methods with one fixed signature, canvasCustom those whose arguments need handling
// of their own, and finite wraps either. The numbers given to finite are how many arguments to
// check and where to start: 8, 1 for nativeDrawImage covers arguments 1 to 8 and leaves out the
// image at 0. Rows without finite pass NaN and infinity on to the conversion.
constexpr JSStaticFunction kCanvas2DFunctions[] = {
    {"scale", finite<Forward<&Canvas::scale>::call, 2>, 0},
    {"rotate", finite<Forward<&Canvas::rotate>::call, 1>, 0},
    {"translate", finite<Forward<&Canvas::translate>::call, 2>, 0},
    {"transform", finite<Forward<&Canvas::transform>::call, 6>, 0},
    {"setTransform", finite<Forward<&Canvas::setTransform>::call, 6>, 0},
    {"save", Forward<&Canvas::save>::call, 0},
    {"restore", Forward<&Canvas::restore>::call, 0},
    {"nativeDrawImage", finite<canvasCustom<drawImageForm>, 8, 1>, 0},
    {"nativeSetGlobalAlpha", Forward<&Canvas::nativeSetGlobalAlpha>::call, 0},
    {"nativeSetCompositeOperation", Forward<&Canvas::nativeSetCompositeOperation>::call, 0},
    {"nativeSetFillStyle", canvasCustom<fillStyleForm>, 0},
    {"nativeSetLineWidth", Forward<&Canvas::nativeSetLineWidth>::call, 0},
    {"nativeSetFractionalLineWidth", Forward<&Canvas::nativeSetFractionalLineWidth>::call, 0},
    {"nativeSetLineCap", Forward<&Canvas::nativeSetLineCap>::call, 0},
    {"nativeSetLineJoin", Forward<&Canvas::nativeSetLineJoin>::call, 0},
    {"nativeSetMiterLimit", Forward<&Canvas::nativeSetMiterLimit>::call, 0},
    {"nativeSetImageSmoothingEnabled", Forward<&Canvas::nativeSetImageSmoothingEnabled>::call, 0},
    {"nativeSetShadow", Forward<&Canvas::nativeSetShadow>::call, 0},
    {"nativeSetStrokeStyle", Forward<&Canvas::nativeSetStrokeStyle>::call, 0},
    {"nativeSetStrokeGradient", Forward<&Canvas::nativeSetStrokeGradient>::call, 0},
    {"nativeSetFontInfo", Forward<&Canvas::nativeSetFontInfo>::call, 0},
    {"drawToDrawingBuffer", Forward<&Canvas::drawToDrawingBuffer>::call, 0},
    {"setCanvasWidth", Forward<&Canvas::setCanvasWidth>::call, 0},
    {"setCanvasHeight", Forward<&Canvas::setCanvasHeight>::call, 0},
    {"clearRect", finite<Forward<&Canvas::clearRect>::call, 4>, 0},
    {"beginPath", Forward<&Canvas::beginPath>::call, 0},
    {"closePath", Forward<&Canvas::closePath>::call, 0},
    {"clip", canvasCustom<clipForm>, 0},
    {"fill", canvasCustom<fillForm>, 0},
    {"fillRect", finite<Forward<&Canvas::fillRect>::call, 4>, 0},
    {"stroke", Forward<&Canvas::stroke>::call, 0},
    {"strokeRect", finite<Forward<&Canvas::strokeRect>::call, 4>, 0},
    {"nativeIsPointInPath", Forward<&Canvas::nativeIsPointInPath>::call, 0},
    {"nativeIsPointInStroke", Forward<&Canvas::nativeIsPointInStroke>::call, 0},
    {"nativeGetTransform", canvasCustom<getTransformForm>, 0},
    {"rect", finite<Forward<&Canvas::rect>::call, 4>, 0},
    {"moveTo", finite<Forward<&Canvas::moveTo>::call, 2>, 0},
    {"lineTo", finite<Forward<&Canvas::lineTo>::call, 2>, 0},
    {"quadraticCurveTo", finite<Forward<&Canvas::quadraticCurveTo>::call, 4>, 0},
    {"bezierCurveTo", finite<Forward<&Canvas::bezierCurveTo>::call, 6>, 0},
    {"nativeArc", finite<canvasCustom<arcForm>, 5>, 0},
    {"nativeArcTo", finite<Forward<&Canvas::nativeArcTo>::call, 5>, 0},
    {"nativeSetFontPath", Forward<&Canvas::nativeSetFontPath>::call, 0},
    {"nativeGetTextWidth", Forward<&Canvas::nativeGetTextWidth>::call, 0},
    {"nativeGetTextMetrics", canvasCustom<textMetricsForm>, 0},
    {"nativeSetTextBaseline", Forward<&Canvas::nativeSetTextBaseline>::call, 0},
    {"nativeSetTextAlign", Forward<&Canvas::nativeSetTextAlign>::call, 0},
    {"strokeText", finite<Forward<&Canvas::strokeText>::call, 2, 1>, 0},
    {"fillText", finite<Forward<&Canvas::fillText>::call, 2, 1>, 0},
    {"copyTexImage2DToCurrentTexture", Forward<&Canvas::copyTexImage2DToCurrentTexture>::call, 0},
    {"copyTexSubImage2DToCurrentTexture", Forward<&Canvas::copyTexSubImage2DToCurrentTexture>::call, 0},
    {"nativeGetImageData", canvasCustom<getImageDataForm>, 0},
    {"nativePutImageData", Forward<&Canvas::nativePutImageData>::call, 0},
    {"toDataURL", Forward<&Canvas::toDataURL>::call, 0},
    {"toTempFilePathSync", Forward<&Canvas::toTempFilePathSync>::call, 0},
    {nullptr, nullptr, 0},
};

// The 1 is the closing null row. Adding or removing a function means changing the 55 with it, so a
// row lost by accident stops the build.
static_assert(std::size(kCanvas2DFunctions) == 55 + 1);

// create(attached): the wrapper holds the canvas once the creation reference goes; null when the
// canvases hold what they may.
NativeRef<Canvas> createCanvas(bool attached) { return Canvas::createWithinLimit(attached); }

// The current context may have no font cache. fontDescriptionJson then builds the answer without
// loading a font, so the script gets a description string on both paths.
std::string gameLoadFont(std::string_view path) {
    FontCache* cache = FontCache::of(NativeContext::current());
    return cache ? cache->loadFontDescription(path) : FontCache::fontDescriptionJson("", "");
}

// Text heights are the font size; the other arguments are read only to keep the conversions.
float getTextHeight(std::string_view, std::string_view, float size, bool, bool) { return size; }

// These sit on the constructor, so they are free functions and need no canvas as `this`. Unlike
// the table above, this one has no closing null row.
constexpr jsc::FunctionRow kCanvas2DClassFunctions[] = {
    {"create", Forward<&createCanvas>::call},
    {"gameLoadFont", Forward<&gameLoadFont>::call},
    {"getTextHeight", Forward<&getTextHeight>::call},
};

}  // namespace

// detect runs for each context, ahead of the class work, while the class itself is shared: a
// JSClassRef belongs to no single context, so a later call reuses it and only registers it on its
// own target.
void registerCanvas2DClass(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    if (!Canvas::scriptClass)
        Canvas::scriptClass = jsc::makeClass({.name = "CanvasRenderingContext2D", .functions = kCanvas2DFunctions});
    // The nullptr stands where Image passes its construct callback; scripts get a canvas from
    // create instead, which can answer null at the limit.
    jsc::registerClass(ctx, target, Canvas::scriptClass, "CanvasRenderingContext2D", nullptr,
                       kCanvas2DClassFunctions);
}

}  // namespace canvas2dbinding

void jsc::registerImageAndCanvas2DClasses(JSContextRef ctx, JSObjectRef target) {
    canvas2dbinding::registerImageClass(ctx, target);
    canvas2dbinding::registerCanvas2DClass(ctx, target);
}

// Only stores a function pointer; no class exists until the script engine calls it with a context
// and a target. An engine that read the slot before this ran would not find the two classes there.
void installCanvas2DBindings() {
    jsc::scriptRegistrations().imageAndCanvas2DClasses = &jsc::registerImageAndCanvas2DClasses;
}

}  // namespace larch
