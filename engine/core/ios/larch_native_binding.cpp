// The larch_native functions: each a table row whose arguments the argument layer converts in
// script order, forwarding to LarchNative, the current context's systems, the stage metrics,
// storage or the external interface. No function throws; one with nothing to return answers
// undefined.
#include "engine/core/ios/larch_native_binding.h"

#include "engine/core/external_interface.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/native_context.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_registrations.h"
#include "engine/core/stage_metrics.h"
#include "engine/services/storage/web_storage.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace larch {
namespace {

// A request body: a text gives its UTF-8 bytes up to the first NUL, a typed array, DataView or
// ArrayBuffer the bytes it holds; any other value sends no body.
struct RequestBody {
    DataBuffer bytes;
};

// An address a script may leave out: undefined and null give the empty text, not "undefined".
struct OptionalAddress {
    std::string text;
};

}  // namespace

namespace jsc {

template <>
class Arg<OptionalAddress> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (!JSValueIsUndefined(ctx, value) && !JSValueIsNull(ctx, value)) address_.text = argToString(ctx, value);
    }
    OptionalAddress get() { return std::move(address_); }

private:
    OptionalAddress address_;
};

template <>
class Arg<RequestBody> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (JSValueIsString(ctx, value)) {
            const std::string text = jsc::toStdString(ctx, value);
            body_.bytes.assign(text.c_str(), ::strnlen(text.c_str(), text.size()));
        } else {
            const std::span<const uint8_t> bytes = TypedArrayArg(ctx, value).span();
            if (!bytes.empty()) {
                body_.bytes.assign(bytes.data(), bytes.size());
            } else if (const TypedBytes view = dataViewBytes(ctx, value); view.data && view.byteLength > 0) {
                body_.bytes.assign(static_cast<const uint8_t*>(view.data), view.byteLength);
            }
        }
    }
    RequestBody get() { return std::move(body_); }

private:
    RequestBody body_;
};

}  // namespace jsc

namespace {

using jsc::Forward;
using jsc::forwardArgs;

// reload() with no address reloads the current entry.
void lnReload(OptionalAddress url) { LarchNative::reload(url.text); }

ScriptEngine* larchNativeEngine() {
    NativeContext* ctx = NativeContext::current();
    return ctx ? ctx->scriptEngine.get() : nullptr;
}

// The seven-argument request form: url, method, headers, body, binary, listener, timeout.
using RequestArgs = jsc::ArgList<std::string, std::string, std::string, RequestBody, bool, ScriptObject*, int32_t>;

ScriptRequest scriptRequestOf(RequestArgs& args) {
    ScriptRequest request;
    request.url = args.get<0>();
    request.method = args.get<1>();
    request.headers = args.get<2>();
    request.body = std::move(args.get<3>().bytes);
    request.binary = args.get<4>();
    request.listener = args.get<5>();
    request.timeoutMs = args.get<6>();
    return request;
}

template <class R, R (*Send)(ScriptRequest)>
JSValueRef lnSendRequest(const jsc::ScriptArgs& args) {
    auto request = args.readList<RequestArgs>();
    if (args.threw()) return nullptr;
    return jsc::answer<R>(args.ctx(), [&]() -> R { return Send(scriptRequestOf(request)); });
}

// Device, system and engine.

std::string_view lnGetVersion() { return LarchNative::kVersion; }

// The level is not used; it is converted because a script sees that (its toString runs).
void lnLoglevel(std::string_view /*side effects only*/) {}

void lnEnableConsole(bool on) {
    if (ScriptEngine* engine = larchNativeEngine()) engine->enableConsole(on);
}

// The functions that only log. Their arguments (marked "side effects only") are still converted,
// because a script sees the conversion: its valueOf and toString run, in order, as on the device.

void lnGetBatteryInfo(ScriptObject* /*listener: side effects only*/, bool /*side effects only*/) {
    LarchNative::logOnly("getBatteryInfo");
}

bool lnSetClipboardData(std::string_view /*side effects only*/) {
    LarchNative::logOnly("setClipboardData");
    return true;
}

std::string_view lnGetClipboardData() {
    LarchNative::logOnly("getClipboardData");
    return "";
}

void lnOnNetworkStatusChange(ScriptObject* /*listener: side effects only*/) {
    LarchNative::logOnly("onNetworkStatusChange");
}

std::string_view lnGetNetworkType() {
    LarchNative::logOnly("getNetworkType");
    return "";
}

void lnSetScreenBrightness(float /*side effects only*/) { LarchNative::logOnly("setScreenBrightness"); }

double lnGetScreenBrightness() {
    LarchNative::logOnly("getScreenBrightness");
    return 1;
}

void lnVibrate(int32_t /*side effects only*/) { LarchNative::logOnly("vibrate"); }

// Script loading.

void lnRequire(std::string_view path) {
    if (ScriptEngine* engine = larchNativeEngine()) engine->require(path);
}

JSValueRef lnRequireSource(std::string_view source, std::string_view url) {
    ScriptEngine* engine = larchNativeEngine();
    if (!engine) return nullptr;
    const ScriptValue result = engine->evaluate(source, url);
    return result.raw();
}

void lnGc() {
    if (ScriptEngine* engine = larchNativeEngine()) engine->gc();
}

void lnUncaughtPromise(JSValueRef promise, JSValueRef reason) {
    if (ScriptEngine* engine = larchNativeEngine()) engine->uncaughtPromise(promise, reason);
}

// Requests.

// Two arguments give the plain form (url, listener), seven the full one; other counts do nothing.
JSValueRef lnLoadResource(const jsc::ScriptArgs& args) {
    if (args.count() == 2) {
        auto plain = args.readList<jsc::ArgList<std::string, ScriptObject*>>();
        if (args.threw()) return nullptr;
        LarchNative::loadResource(plain.get<0>(), plain.get<1>());
        return nullptr;
    }
    if (args.count() != 7) return nullptr;
    return lnSendRequest<int, &LarchNative::loadResource>(args);
}

// Task ids are read by ToInt32, as every script integer.
void lnAbortNetworkTask(int32_t id) { LarchNative::abortNetworkTask(id); }

// No capability is offered; the name is converted because a script sees that (its toString runs).
bool lnCapability(std::string_view /*side effects only*/) { return false; }

// The native display-list renderer is not part of this build: its functions convert their
// arguments as on the device (so a script's valueOf and toString run in the same order), report
// the missing renderer once, and answer the empty value of their kind.

template <const char* Name, class R, class... P>
R lnNrMissing(P... /*side effects only*/) {
    LarchNative::nativeRendererMissing(Name);
    if constexpr (std::is_same_v<R, std::string_view>) return "";
    else if constexpr (!std::is_void_v<R>) return 0;
}

constexpr char kNrInit[] = "nrInit";
constexpr char kNrSetRenderMode[] = "nrSetRenderMode";
constexpr char kNrResize[] = "nrResize";
constexpr char kNrUpdate[] = "nrUpdate";
constexpr char kNrUpdateCallbackList[] = "nrUpdateCallbackList";
constexpr char kNrRender[] = "nrRender";
constexpr char kNrRenderDisplayObject[] = "nrRenderDisplayObject";
constexpr char kNrRenderDisplayObject2[] = "nrRenderDisplayObject2";
constexpr char kNrSendTextFieldData[] = "nrSendTextFieldData";
constexpr char kNrLocalToGlobal[] = "nrLocalToGlobal";
constexpr char kNrGlobalToLocal[] = "nrGlobalToLocal";
constexpr char kNrGetPixels[] = "nrGetPixels";
constexpr char kNrActiveBuffer[] = "nrActiveBuffer";
constexpr char kNrAddCustomImageData[] = "nrAddCustomImageData";
constexpr char kNrSetCustomFont[] = "nrSetCustomFont";
constexpr char kNrGetTextFieldWidth[] = "nrGetTextFieldWidth";
constexpr char kNrGetTextFieldHeight[] = "nrGetTextFieldHeight";
constexpr char kNrGetTextWidth[] = "nrGetTextWidth";
constexpr char kNrGetTextHeight[] = "nrGetTextHeight";

using Bytes = std::span<const uint8_t>;

// Every function, in registration order.
const jsc::FunctionRow kLarchNativeFunctions[] = {
    {"getUserAgent", Forward<&LarchNative::getUserAgent>::call},
    {"getPlatform", Forward<&LarchNative::getPlatform>::call},
    {"getSystemInfo", Forward<&LarchNative::getSystemInfo>::call},
    {"getVersion", Forward<&lnGetVersion>::call},
    {"loglevel", Forward<&lnLoglevel>::call},
    {"reload", Forward<&lnReload>::call},
    {"alert", Forward<&LarchNative::alert>::call},
    {"enableConsole", Forward<&lnEnableConsole>::call},
    {"loadArchive", Forward<&LarchNative::loadArchive>::call},
    {"setKeepScreenOn", Forward<&LarchNative::setKeepScreenOn>::call},
    {"getBatteryInfo", Forward<&lnGetBatteryInfo>::call},
    {"setClipboardData", Forward<&lnSetClipboardData>::call},
    {"getClipboardData", Forward<&lnGetClipboardData>::call},
    {"onNetworkStatusChange", Forward<&lnOnNetworkStatusChange>::call},
    {"getNetworkType", Forward<&lnGetNetworkType>::call},
    {"setScreenBrightness", Forward<&lnSetScreenBrightness>::call},
    {"getScreenBrightness", Forward<&lnGetScreenBrightness>::call},
    {"startSensor", Forward<&LarchNative::startSensor>::call},
    {"stopSensor", Forward<&LarchNative::stopSensor>::call},
    {"vibrate", Forward<&lnVibrate>::call},
    {"btoa_atob", Forward<&LarchNative::btoaAtob>::call},
    {"require", Forward<&lnRequire>::call},
    {"requireSource", Forward<&lnRequireSource>::call},
    {"gc", Forward<&lnGc>::call},
    {"uncaughtPromise", Forward<&lnUncaughtPromise>::call},
    {"getWindowInnerWidth", Forward<&StageMetrics::getWindowInnerWidth>::call},
    {"getWindowInnerHeight", Forward<&StageMetrics::getWindowInnerHeight>::call},
    {"setCanvasWidth", Forward<&StageMetrics::setCanvasWidth>::call},
    {"setCanvasHeight", Forward<&StageMetrics::setCanvasHeight>::call},
    {"setCanvasStyleLeft", Forward<&StageMetrics::setCanvasStyleLeft>::call},
    {"setCanvasStyleTop", Forward<&StageMetrics::setCanvasStyleTop>::call},
    {"setCanvasStyleWidth", Forward<&StageMetrics::setCanvasStyleWidth>::call},
    {"setCanvasStyleHeight", Forward<&StageMetrics::setCanvasStyleHeight>::call},
    {"getCanvasStyleTop", Forward<&StageMetrics::getCanvasStyleTop>::call},
    {"getCanvasStyleLeft", Forward<&StageMetrics::getCanvasStyleLeft>::call},
    {"getCanvasStyleWidth", Forward<&StageMetrics::getCanvasStyleWidth>::call},
    {"getCanvasStyleHeight", Forward<&StageMetrics::getCanvasStyleHeight>::call},
    {"setCanvasStyleTransform", Forward<&StageMetrics::setCanvasStyleTransform>::call},
    {"getDevicePixelRatio", Forward<&StageMetrics::getDevicePixelRatio>::call},
    {"nrSetCanvasScaleFactor", Forward<&StageMetrics::setCanvasScaleFactor>::call},
    {"getOption", Forward<&LarchNative::getOption>::call},
    {"setFrameRate", Forward<&LarchNative::setFrameRate>::call},
    {"setOnUpdate", Forward<&LarchNative::setOnUpdate>::call},
    {"loadResource", forwardArgs<lnLoadResource>},
    {"loadResourceSync", forwardArgs<lnSendRequest<void, &LarchNative::loadResourceSync>>},
    {"httpRequest", forwardArgs<lnSendRequest<int, &LarchNative::httpRequest>>},
    {"abortNetworkTask", Forward<&lnAbortNetworkTask>::call},
    {"readResource", Forward<&LarchNative::readResource>::call},
    {"addTimer", Forward<&LarchNative::addTimer>::call},
    {"removeTimer", Forward<&LarchNative::removeTimer>::call},
    {"performanceNow", Forward<&LarchNative::performanceNow>::call},
    {"log", Forward<&LarchNative::log>::call},
    {"sendInfoToPlugin", Forward<&ExternalInterface::fromScript>::call},
    {"localStorageGetItemKeyList", Forward<&localStorageGetItemKeyList>::call},
    {"localStorageSetItem", Forward<&localStorageSetItem>::call},
    {"localStorageGetItem", Forward<&localStorageGetItem>::call},
    {"localStorageRemoveItem", Forward<&localStorageRemoveItem>::call},
    {"localStorageClear", Forward<&localStorageClear>::call},
    {"sessionStorageSetItem", Forward<&sessionStorageSetItem>::call},
    {"sessionStorageGetItem", Forward<&sessionStorageGetItem>::call},
    {"sessionStorageRemoveItem", Forward<&sessionStorageRemoveItem>::call},
    {"sessionStorageClear", Forward<&sessionStorageClear>::call},
    {"capability", Forward<&lnCapability>::call},
    {"sendFpsLog", Forward<&LarchNative::sendFpsLog>::call},
    {"nrInit", Forward<&lnNrMissing<kNrInit, void>>::call},
    {"nrSetRenderMode", Forward<&lnNrMissing<kNrSetRenderMode, void, int32_t>>::call},
    {"nrResize", Forward<&lnNrMissing<kNrResize, void, float, float>>::call},
    {"nrUpdate", Forward<&lnNrMissing<kNrUpdate, void, Bytes>>::call},
    {"nrUpdateCallbackList", Forward<&lnNrMissing<kNrUpdateCallbackList, void, float>>::call},
    {"nrRender", Forward<&lnNrMissing<kNrRender, void>>::call},
    {"nrRenderDisplayObject",
     Forward<&lnNrMissing<kNrRenderDisplayObject, void, int32_t, float, bool, float, float, float, float>>::call},
    {"nrRenderDisplayObject2", Forward<&lnNrMissing<kNrRenderDisplayObject2, void, int32_t, float, float, bool>>::call},
    {"nrSendTextFieldData", Forward<&lnNrMissing<kNrSendTextFieldData, void, int32_t, std::string_view>>::call},
    {"nrLocalToGlobal", Forward<&lnNrMissing<kNrLocalToGlobal, std::string_view, int32_t, float, float>>::call},
    {"nrGlobalToLocal", Forward<&lnNrMissing<kNrGlobalToLocal, std::string_view, int32_t, float, float>>::call},
    // Without a renderer no pixel is read back, so the out array is left untouched.
    {"nrGetPixels", Forward<&lnNrMissing<kNrGetPixels, void, int32_t, int32_t, int32_t, int32_t>>::call},
    {"nrActiveBuffer", Forward<&lnNrMissing<kNrActiveBuffer, void, int32_t, int32_t, int32_t>>::call},
    {"nrAddCustomImageData",
     Forward<&lnNrMissing<kNrAddCustomImageData, int32_t, Bytes, int32_t, int32_t, int32_t, int32_t>>::call},
    {"nrSetCustomFont", Forward<&lnNrMissing<kNrSetCustomFont, void, std::string_view, std::string_view>>::call},
    {"nrGetTextFieldWidth", Forward<&lnNrMissing<kNrGetTextFieldWidth, int32_t, int32_t>>::call},
    {"nrGetTextFieldHeight", Forward<&lnNrMissing<kNrGetTextFieldHeight, int32_t, int32_t>>::call},
    {"nrGetTextWidth", Forward<&lnNrMissing<kNrGetTextWidth, int32_t, int32_t>>::call},
    {"nrGetTextHeight", Forward<&lnNrMissing<kNrGetTextHeight, int32_t, int32_t>>::call},
    {"toDataUrl", Forward<&LarchNative::toDataUrl>::call},
    {"saveToFile", Forward<&LarchNative::saveToFile>::call},
    // Beyond the device's table: what navigator.onLine answers.
    {"isOnLine", Forward<&LarchNative::isOnLine>::call},
    // The screen canvas's box as the stage derives it, for the web adapter's canvas box.
    {"getCanvasBoxWidth", Forward<&StageMetrics::getCanvasBoxWidth>::call},
    {"getCanvasBoxHeight", Forward<&StageMetrics::getCanvasBoxHeight>::call},
    // The web adapter's CSS lengths for the screen canvas's style, with their fractions.
    {"setCanvasCssWidth", Forward<&StageMetrics::setCanvasCssWidth>::call},
    {"setCanvasCssHeight", Forward<&StageMetrics::setCanvasCssHeight>::call},
    {"setCanvasCssLeft", Forward<&StageMetrics::setCanvasCssLeft>::call},
    {"setCanvasCssTop", Forward<&StageMetrics::setCanvasCssTop>::call},
    {"setCanvasTransformOrigin", Forward<&StageMetrics::setCanvasTransformOrigin>::call},
    {"setCanvasCssTransform", Forward<&StageMetrics::setCanvasCssTransform>::call},
    // The box as a page's transform shows it, for the canvas's rect.
    {"getCanvasShownLeft", Forward<&StageMetrics::getCanvasShownLeft>::call},
    {"getCanvasShownTop", Forward<&StageMetrics::getCanvasShownTop>::call},
    {"getCanvasShownWidth", Forward<&StageMetrics::getCanvasShownWidth>::call},
    {"getCanvasShownHeight", Forward<&StageMetrics::getCanvasShownHeight>::call},
    // Whether a page's request address parses, as a browser's XMLHttpRequest.open asks.
    {"urlParses", Forward<&LarchNative::urlParses>::call},
    {"urlHost", Forward<&LarchNative::urlHost>::call},
};

static_assert(std::size(kLarchNativeFunctions) == 100, "larch_native has 100 functions");

}  // namespace

namespace jsc {

void registerLarchNativeFunctions(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    addObjectFunctions(ctx, target, kLarchNativeFunctions);
}

}  // namespace jsc

void installLarchNativeBindings() {
    jsc::scriptRegistrations().larchNativeFunctions = &jsc::registerLarchNativeFunctions;
}

}  // namespace larch
