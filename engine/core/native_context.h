// The engine context of one running game: it owns every engine system for the life of the game and
// is reachable as the current context. The player's context (engine/core/ios) makes and drives the
// systems through its table of rows; this part holds them and offers the operations the rest of the
// engine calls.
#pragma once

#include "engine/core/data_buffer.h"
#include "engine/core/fps_counter.h"
#include "engine/core/performance.h"
#include "engine/core/script/script_object.h"
#include "engine/core/url_request.h"
#include "platform/foundation/memory_info.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace larch {

class AsyncTaskSystem;
class FontCache;
class GLContext;
class ImageCache;
class ImageSystem;
class IndexedDB;
class LarchSplash;
class MediaSystem;
class Network;
class ResourceLocator;
class ScriptEngine;
class Sensors;
class SnapshotAtlas;
class TextInput;
class Timers;
class TouchSystem;
class VGProgramCache;
class WebGLBudget;
class WebSocketSystem;

// Deletes a system through the function its maker gave, so that the context can hold and delete
// systems of the layers above the core without knowing their types.
template <class T>
struct SystemDeleter {
    void (*destroy)(T*) = nullptr;
    void operator()(T* system) const {
        if (destroy) destroy(system);
    }
};

template <class T>
using SystemPtr = std::unique_ptr<T, SystemDeleter<T>>;

// Hands an owned system (T complete here, or a class derived from it) to a SystemPtr.
template <class T, class U>
SystemPtr<T> adoptSystem(std::unique_ptr<U> system) {
    return SystemPtr<T>(system.release(), SystemDeleter<T>{[](T* p) { std::default_delete<T>()(p); }});
}

template <class T, class... Args>
SystemPtr<T> makeSystem(Args&&... args) {
    return adoptSystem<T>(std::make_unique<T>(std::forward<Args>(args)...));
}

class NativeContext {
public:
    // Run states reported to the host; 0 until the game starts loading.
    enum State : int { kStateNone = 0, kStateLoadError = 1, kStateStarting = 2, kStateRunning = 3, kStateStopped = 4 };

    // Every member empty, both frame counters reset, the performance clock not started; this
    // becomes the current context.
    NativeContext();
    // Deletes, in order, the primary GL context, then (clearing the current context) the host
    // object and frame callback, then whatever stop left: web sockets, IndexedDB, network, parser,
    // text input, touches, media, images, tasks. The script engine goes first when stop has not run.
    virtual ~NativeContext();
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    static NativeContext* current();

    // Stores the run state and reports 1 (the load error built from `text`), 2 "starting" and
    // 3 "running" to the host; 0 and 4 are not reported.
    void setState(int newState, const char* text = nullptr);
    // Reload at the next display-link tick; a non-empty url becomes the option "Entry".
    void requestReload(std::string_view url);
    // The one-shot frame callback; the new one is held before the old one goes.
    void setFrameCallback(CoreFunction* function);
    // The host object's "onResize" (points), only while a frame callback is pending.
    void onResize(int width, int height);
    // A touch batch to the script engine's touch entry; nothing without a script engine.
    void dispatchTouch(int type, std::span<const int64_t> ids, std::span<const float> xs,
                       std::span<const float> ys);
    void enableConsole(bool on);

    // The systems, in the order the context owns them. The player's table makes each one at init
    // and deletes it at stop; between the two, a member is empty only where noted.
    std::unique_ptr<AsyncTaskSystem> tasks;
    SystemPtr<Timers> timers;
    SystemPtr<ImageSystem> imageSystem;
    std::unique_ptr<MediaSystem> mediaSystem;
    SystemPtr<TouchSystem> touchSystem;
    // The text input as scripts receive it: empty, as the text input is not a script object; the
    // system itself is `textInputSystem`.
    ObjectRef<ScriptObject> textInput;
    // The entry-page document (a DomParser, engine/core/dom); empty until the player makes one.
    ObjectRef<ScriptObject> domParser;
    SystemPtr<TextInput> textInputSystem;
    SystemPtr<Network> network;
    // The same network as the layers below it reach it; set and cleared by the network itself.
    UrlRequester* urlRequester = nullptr;
    SystemPtr<WebSocketSystem> webSocketSystem;
    // The IndexedDB connections: made at their first use, closed and deleted by stop.
    SystemPtr<IndexedDB> indexedDB;
    ScriptRef<CoreFunction> frameCallback;  // empty when no frame is asked for
    // The larch_native object, which receives the engine's calls into script.
    ScriptRef<CoreObject> hostObject;
    SystemPtr<ImageCache> imageCache;     // the texture registry
    // The engine's one font cache (canvases, text measuring, gameLoadFont): made at its first use,
    // emptied and deleted by stop.
    SystemPtr<FontCache> fontCache;
    // What the canvas 2D contexts made here hold in the driver, and the frame in which one was
    // last refused; each context keeps it with it, so one that outlives the engine still takes
    // its part back.
    struct Canvas2DBudget {
        size_t liveBytes = 0;
        std::optional<uint32_t> refusedFrame;
        // Snapshot textures the canvases keep for reuse (SpareTextures), all of them together.
        size_t spareBytes = 0;
        // The vector canvases' programs, which they share (made by the first canvas that draws).
        std::shared_ptr<VGProgramCache> vgPrograms;
        // The pages small snapshots of canvases share (made at the first such snapshot).
        std::shared_ptr<SnapshotAtlas> snapshotAtlas;
        // What the canvases and their spares give back of what is counted here, handed on to the
        // system.
        platform::FreedMemoryReturn freed;
    };
    std::shared_ptr<Canvas2DBudget> canvas2DBudget = std::make_shared<Canvas2DBudget>();
    // What the WebGL contexts made here hold (engine/gl): made at its first use; each context and
    // object keeps it, so those that outlive the engine still give their part back.
    std::shared_ptr<WebGLBudget> webglBudget;
    SystemPtr<GLContext> glContext;       // the primary GL context, made with the context
    SystemPtr<LarchSplash> splash;        // the splash logo
    std::unique_ptr<ScriptEngine> scriptEngine;
    int mode = 0;  // runtime mode 0, 1 or 2
    bool running = false;
    bool reloadRequested = false;
    double frameTime = 0;  // seconds, the last frame's length
    FpsCounter allFrames;
    FpsCounter drawnFrames;
    // performance.now(): never behind the frame clock, and moving while a script times its own work.
    Performance performance;
    // The frame callback's time: the run loop's clock (virtual in headless runs), as frames are.
    Performance frameClock;
    // The last time given to the frame callback and the frame clock's reading then (-1: none yet).
    double lastFrameCallbackTime = -1;
    double lastFrameCallbackClock = 0;
    bool nativeRender = false;
    bool debug = false;       // the internal (debug) switch
    int state = kStateNone;
    SystemPtr<Sensors> sensors;           // kept until the context is deleted, past stop

    bool debuggable = false;  // the debuggable-build test, set by the player

    // The player's on-screen log panel and in-game console view; nothing happens while unset.
    std::function<void(std::string_view text, int type)> fpsBoardSendLog;
    std::function<void()> nativeRenderInitialized;
    std::function<void(std::string_view json)> addJSConsoleLog;

    // How ScriptEngine::require finds script files (the player installs them over the resource
    // locator and the file system). While unset only an absolute URL is a local path, read as it
    // is; nothing is read relative to the process's working directory.
    std::function<std::string(std::string_view url)> resolveScriptUrl;
    std::function<bool(const std::string& localPath)> scriptFileExists;
    std::function<DataBuffer(const std::string& localPath, std::string_view url)> readScriptFile;

    // The network's resource locator; null without a network.
    ResourceLocator* getResourceLocator() const { return urlRequester ? urlRequester->resourceLocator() : nullptr; }

    // Forwarders that do nothing while the hook is unset.
    void sendFpsLog(std::string_view text, int type) const;
    void notifyNativeRenderInitialized() const;
    void sendConsoleLog(std::string_view json) const;
};

}  // namespace larch
