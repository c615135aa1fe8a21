// LarchNative: the native side of the script object larch_native, one static operation per script
// function that does more than forward. It keeps no state of its own (the user-agent text aside)
// and works on the current engine context. Main thread only.
#pragma once

#include "engine/core/data_buffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larch {

class CoreFunction;
class NativeContext;
class ScriptObject;
class iOSNativeContext;
class ScreenRecord;

// One request as a script hands it to loadResource, loadResourceSync or httpRequest.
struct ScriptRequest {
    std::string url;
    std::string method;
    std::string headers;  // JSON object text of header names and values
    DataBuffer body;
    bool binary = false;
    ScriptObject* listener = nullptr;  // held by the request from its start
    int64_t timeoutMs = 0;
};

class LarchNative {
public:
    static constexpr const char* kVersion = "1.1.1";

    // The player's context when the current context is one, else null.
    static iOSNativeContext* context();
    // The screen record of the current context's player, or a default one.
    static const ScreenRecord& screen();

    // Device, system and engine.
    // Built at the first call in the process and kept.
    static const std::string& getUserAgent();
    // "Mozilla/5.0 (MODEL; CPU WORD VERSION like Mac OS X) ..." with WORD "iPhone OS" for the phone
    // idiom, else "OS", and every "." of the version as "_".
    static std::string formatUserAgent(std::string_view model, bool phoneIdiom, std::string_view systemVersion);
    // The device's model name.
    static std::string getPlatform();
    // Compact JSON of the system information, members in their fixed order.
    static std::string getSystemInfo();
    // Whether the player's reachability watch sees a network; true when it cannot tell.
    static bool isOnLine();
    static void reload(std::string_view url);
    static void alert(std::string_view message);
    static bool loadArchive(std::string_view path);
    static void setKeepScreenOn(bool on);
    static std::optional<std::string> getOption(std::string_view name);
    // Rates below 1 are ignored; others become the ticker's whole number of refreshes per frame.
    static void setFrameRate(int fps);
    // A function becomes the one-shot frame callback; null leaves the current one.
    static void setOnUpdate(CoreFunction* callback);
    static double performanceNow();
    // Levels 0 to 3 only.
    static void log(int level, std::string_view text);
    static void sendFpsLog(std::string_view text, int type);
    // Encode: each code point must be at most 255 (else ""); decode: each byte a code point.
    static std::string btoaAtob(std::string_view text, bool encode);
    static void startSensor(int type, int intervalKind);
    static void stopSensor(int type);
    // The ERROR line "LarchNative::NAME" of the functions that only log.
    static void logOnly(std::string_view function);
    // One ERROR line per function and context: the native display-list renderer is not part of
    // this build.
    static void nativeRendererMissing(std::string_view function);

    // Timers: the id (0 without a callback or timers).
    static uint32_t addTimer(CoreFunction* callback, int32_t intervalMs, bool repeat);
    static void removeTimer(int32_t id);

    // Images: the PNG data URL of width x height RGBA pixels; "" and an ERROR line when the pixels
    // hold fewer bytes than that or a size is not positive.
    static std::string toDataUrl(std::span<const uint8_t> pixels, int width, int height);
    static void saveToFile(std::string_view name, std::string_view dataUrl);

    // Game package and plugin, at start and launch in runtime modes 1 and 2.
    static void loadGamePackage();
    static void loadPlugin();

    // The request kind of a method text, in any letter case: "get" 0 (2 for httpRequest's plain
    // GET), "head" 3, "post" 4, "put" 6, any other text 7.
    static int methodCode(std::string_view method, bool plainGet);
    // The method text a request of kind 7 sends.
    static std::string methodName(std::string_view method);
    // Requests and local reads. Without a listener nothing is sent and the answer is -1.
    static void loadResource(std::string url, ScriptObject* listener);
    static int loadResource(ScriptRequest request);
    static void loadResourceSync(ScriptRequest request);
    static int httpRequest(ScriptRequest request);
    static void abortNetworkTask(int64_t id);
    // False for an address, resolved against the game's, that a browser fails to parse by its host
    // or port (one that must be an IPv4 address and is none, a port that is no number up to 65535,
    // no host): a request for it is refused before it is sent.
    static bool urlParses(std::string_view url);
    // The host of such an address as a browser writes it back (Url::writtenHost); none when it
    // does not parse.
    static std::optional<std::string> urlHost(std::string_view url);
    static void readResource(std::string_view path, ScriptObject* listener, int mode, bool async);
    // Makes ScriptEngine::require of the context find its files as readResource does: through the
    // network's resource locator (mounted packages, the bundle, the cache) and the file system.
    static void installScriptLoading(NativeContext& context);
};

}  // namespace larch
