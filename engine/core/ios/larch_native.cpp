// LarchNative's device, system and engine operations, timers, sensors and image export.
#include "engine/core/ios/larch_native.h"

#include "engine/core/base64.h"
#include "engine/core/device_info.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_systems.h"
#include "engine/core/ios/screen_record.h"
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/script/script_object.h"
#include "engine/core/sensors.h"
#include "engine/core/text_utils.h"
#include "engine/core/timers.h"
#include "engine/gl/image_codec.h"
#include "engine/services/fs/file_system.h"
#include "platform/foundation/device_facts.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace larch {
namespace {

// The leading parenthesis closes the one that formatUserAgent opens after "Mozilla/5.0".
constexpr const char* kLarchNativeUserAgentTail =
    ") AppleWebKit/537.36 (KHTML, like Gecko) Chrome/61.0.2883.95 Mobile Safari/537.36 LarchNative";

// The length is passed along because a string_view need not end in a NUL and may hold one inside.
void larchNativeWriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

// The cast gives null both when there is no current context and when it is of another kind, so
// callers need one check for the two cases.
iOSNativeContext* LarchNative::context() { return dynamic_cast<iOSNativeContext*>(NativeContext::current()); }

// The fallback is static because a reference is returned: it has to outlive the call.
const ScreenRecord& LarchNative::screen() {
    static const ScreenRecord kNoScreen;
    iOSNativeContext* ctx = context();
    return ctx && ctx->player ? ctx->player->screenRecord() : kNoScreen;
}

// Just the exact text "NotReachable" counts as offline; any other status, or no player to ask,
// counts as online.
bool LarchNative::isOnLine() {
    iOSNativeContext* ctx = context();
    return !ctx || !ctx->player || ctx->player->getNetworkStatus() != "NotReachable";
}

const std::string& LarchNative::getUserAgent() {
    // Built once per process, on the main thread, and kept across engine contexts.
    static const std::string userAgent =
        formatUserAgent(getPlatform(), false, platform::readDeviceFacts().systemVersion);
    return userAgent;
}

// Model "iPad", no phone idiom and version "13.4.1" give "Mozilla/5.0 (iPad; CPU OS 13_4_1 like
// Mac OS X) AppleWebKit/537.36", followed by the rest of the tail.
std::string LarchNative::formatUserAgent(std::string_view model, bool phoneIdiom, std::string_view systemVersion) {
    std::string version(systemVersion);
    for (char& c : version)
        if (c == '.') c = '_';
    std::string text = "Mozilla/5.0 (";
    text += model;
    text += "; CPU ";
    text += phoneIdiom ? "iPhone OS" : "OS";
    text += ' ';
    text += version;
    text += " like Mac OS X";
    text += kLarchNativeUserAgentTail;
    return text;
}

// The device's model name is the kind of machine; here the system's own name stands for it.
std::string LarchNative::getPlatform() { return platform::readDeviceFacts().systemName; }

// The writer streams its output, so the order of the calls is the order of the members, and each
// Key must be followed by exactly one value or object.
std::string LarchNative::getSystemInfo() {
    const ScreenRecord& record = screen();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("brand");
    larchNativeWriteString(writer, IOSPlatform::getDeviceBrand());
    writer.Key("model");
    larchNativeWriteString(writer, IOSPlatform::getDeviceModel());
    writer.Key("platform");
    larchNativeWriteString(writer, IOSPlatform::getPlatformName());
    writer.Key("system");
    larchNativeWriteString(writer, IOSPlatform::getSystemName());
    writer.Key("orientation");
    larchNativeWriteString(writer, ScreenRecord::orientationName(record.orientationIndex()));
    writer.Key("language");
    const char* language = Options::getString("systemLanguage");
    // A missing option and an empty one both fall back to "zh", so the member is never left out.
    larchNativeWriteString(writer, language && *language ? language : "zh");
    writer.Key("physicalScreen");
    writer.StartObject();
    writer.Key("width");
    writer.Double(record.physicalScreenWidth());
    writer.Key("height");
    writer.Double(record.physicalScreenHeight());
    writer.EndObject();
    // Without a cutout the member is absent, not present with zero sizes; a script has to test for
    // it.
    if (record.hasCutout()) {
        writer.Key("cutout");
        writer.StartObject();
        writer.Key("width");
        writer.Double(record.cutoutWidth());
        writer.Key("height");
        writer.Double(record.cutoutHeight());
        writer.EndObject();
    }
    // The vendor id is written through the same writer, so this has to come while the outer object
    // is still open.
    IOSPlatform::addVendorId(writer);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void LarchNative::reload(std::string_view url) {
    if (NativeContext* ctx = NativeContext::current()) ctx->requestReload(url);
}

void LarchNative::alert(std::string_view message) {
    // The alert goes through the context's PlayerSystems, so a replaced set of systems also
    // decides how it is shown. Without a player context the message is dropped.
    if (iOSNativeContext* ctx = context()) ctx->systems().showAlert(*ctx, message);
}

bool LarchNative::loadArchive(std::string_view path) { return FileSystem::loadArchive(path); }

void LarchNative::setKeepScreenOn(bool on) {
    iOSNativeContext* ctx = context();
    if (ctx && ctx->player) ctx->player->screenRecord().setIdleTimerDisabled(on);
}

std::optional<std::string> LarchNative::getOption(std::string_view name) {
    const char* value = Options::getString(name);
    // A null becomes nullopt, while an empty value stays an empty string, so the two remain
    // distinct for the caller.
    if (!value) return std::nullopt;
    return std::string(value);
}

void LarchNative::setFrameRate(int fps) {
    // Also keeps the division below from meeting zero.
    if (fps < 1) return;
    iOSNativeContext* ctx = context();
    if (!ctx || !ctx->player) return;
    // Worked out in single precision and only then widened: 60 gives about 0.0166666675, slightly
    // more than a double's 1/60. Code that compares intervals has to allow for that.
    const float interval = 1.0f / static_cast<float>(fps);
    ctx->player->setAnimationInterval(static_cast<double>(interval));
}

// The context's update moves the callback out before calling it. A script that wants every frame
// therefore calls this again from inside its callback, and the new function is kept for the next
// frame.
void LarchNative::setOnUpdate(CoreFunction* callback) {
    NativeContext* ctx = NativeContext::current();
    if (ctx && callback) ctx->setFrameCallback(callback);
}

// Reads the same clock that the context's update moves up to each frame's time through notBefore,
// so the times a script reads here and those its frame callback receives belong to one timeline.
// Without a context the answer is 0.
double LarchNative::performanceNow() {
    NativeContext* ctx = NativeContext::current();
    return ctx ? ctx->performance.now() : 0;
}

void LarchNative::log(int level, std::string_view text) {
    if (level >= LOG_DEBUG && level <= LOG_ERROR) Logger::printJS(level, text);
}

void LarchNative::sendFpsLog(std::string_view text, int type) {
    if (NativeContext* ctx = NativeContext::current()) ctx->sendFpsLog(text, type);
}

// A script's string arrives as UTF-8, while base64 here works on one byte per code point. Encoding
// U+00E9 turns its two bytes C3 A9 into the single byte E9 and answers "6Q=="; decoding "6Q=="
// gives E9 and writes it back as C3 A9.
std::string LarchNative::btoaAtob(std::string_view text, bool encode) {
    if (encode) {
        // The whole text, NULs included: a script's string may hold them, and btoa encodes them.
        const std::string source(text);
        std::string bytes;
        for (size_t i = 0; i < source.size();) {
            const uint32_t codePoint = utf8DecodeChar(source.c_str() + i);
            // One code point too large, such as U+20AC, gives up the whole text. The empty answer
            // is the same as for an empty input.
            if (codePoint > 0xFF) return {};
            bytes.push_back(static_cast<char>(codePoint));
            // Steps by the whole sequence, as told by its first byte: 2 for C3 A9, 1 for ASCII.
            i += static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(source[i])));
        }
        return Base64::encode(bytes);
    }
    const std::string bytes = Base64::decode(text);
    std::string decoded;
    char sequence[8];
    for (char byte : bytes) {
        // The cast matters where char is signed: without it the byte E9 would become a negative
        // number instead of code point 233.
        const int length = utf8EncodeChar(static_cast<unsigned char>(byte), sequence);
        decoded.append(sequence, static_cast<size_t>(length));
    }
    return decoded;
}

void LarchNative::startSensor(int type, int intervalKind) {
    iOSNativeContext* ctx = context();
    if (ctx && ctx->sensors) ctx->sensors->start(type, intervalKind);
}

void LarchNative::stopSensor(int type) {
    iOSNativeContext* ctx = context();
    if (ctx && ctx->sensors) ctx->sensors->stop(type);
}

// The precision in the format bounds the read, as the view need not end in a NUL.
void LarchNative::logOnly(std::string_view function) {
    Logger::print(LOG_ERROR, "LarchNative::%.*s", static_cast<int>(function.size()), function.data());
}

void LarchNative::nativeRendererMissing(std::string_view function) {
    if (iOSNativeContext* ctx = context()) {
        // The set compares without building a string, which keeps a function called every frame
        // cheap once it is reported. With no player context there is nowhere to remember the name,
        // and every call logs.
        if (ctx->reportedMissingSystems.contains(function)) return;
        ctx->reportedMissingSystems.emplace(function);
    }
    Logger::print(LOG_ERROR, "LarchNative::%.*s: the native display-list renderer is not available",
                  static_cast<int>(function.size()), function.data());
}

uint32_t LarchNative::addTimer(CoreFunction* callback, int32_t intervalMs, bool repeat) {
    NativeContext* ctx = NativeContext::current();
    // The answer 0 stands for "no timer was made".
    if (!callback || !ctx || !ctx->timers) return 0;
    return ctx->timers->addTimer(callback, intervalMs, repeat);
}

void LarchNative::removeTimer(int32_t id) {
    NativeContext* ctx = NativeContext::current();
    if (ctx && ctx->timers) ctx->timers->removeTimer(id);
}

std::string LarchNative::toDataUrl(std::span<const uint8_t> pixels, int width, int height) {
    // The array is checked before any of the width x height x 4 bytes is read.
    const size_t needed = ImageCodec::pixelBytes(width, height, 4);
    // 2 x 2 pixels need 16 bytes: 15 are refused, while 20 are accepted and the last 4 ignored. A
    // needed size of 0 marks dimensions that cannot be used.
    if (needed == 0 || pixels.size() < needed) {
        LARCH_LOGE("LarchNative::toDataUrl: %zu bytes of pixels cannot hold %d x %d RGBA pixels", pixels.size(), width,
                   height);
        return {};
    }
    // Passes on exactly the bytes the dimensions call for, not the whole array.
    return ImageCodec::encodePngDataUrl(pixels.first(needed), width, height, false, 0, 0);
}

void LarchNative::saveToFile(std::string_view name, std::string_view dataUrl) {
    ImageCodec::saveDataUrlToAlbum(name, dataUrl);
}

}  // namespace larch
