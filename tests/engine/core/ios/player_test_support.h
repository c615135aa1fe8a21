// Player tests: recording stand-ins for the engine's systems (script engine, tasks, audio, text
// input, GL context), recording rows of the system table and recording seams, all writing into one log, and a
// fixture with a virtual-clock run loop, temporary application folders and a small screen.
#pragma once

#include "engine/core/async_task_system.h"
#include "engine/core/external_interface.h"
#include "engine/core/ios/ios_native_context.h"
#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_system_rows.h"
#include "engine/core/ios/player_systems.h"
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/drawing_buffer.h"
#include "engine/gl/gl_context.h"
#include "engine/services/fs/file_system.h"
#include "engine/core/audio_engine.h"
#include "engine/services/textinput/text_input.h"
#include "platform/foundation/notification_center.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/temp_folder.h"

#include <GLES2/gl2.h>
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace larch::playertest {

using Log = std::shared_ptr<std::vector<std::string>>;

// Appends in call order and takes no lock, so entries have to come from one thread at a time. The
// fixture keeps its engine log lines in a separate, locked vector.
inline void record(const Log& log, std::string entry) { log->push_back(std::move(entry)); }

// Logs and then forwards to the real context, so "swap" stands before whatever the base class logs
// while it presents the frame.
class RecordingGLContext : public GLContext {
public:
    RecordingGLContext(GLContext* parent, Log log) : GLContext(parent), log_(std::move(log)) {}
    // A derived destructor runs before its base's, so this entry precedes anything logged while
    // the base class releases what it holds.
    ~RecordingGLContext() override { record(log_, "gl.destroyed"); }
    void swapBuffers() override {
        record(log_, "swap");
        GLContext::swapBuffers();
    }

private:
    Log log_;
};

// The real engine with a few script helpers: record(text) logs "js:TEXT"; draw(r, g, b, a) clears
// the screen in that colour and marks the frame drawn; probe() logs the screen's first pixel and
// GL's clear colour. The host methods log their calls.
class RecordingScriptEngine : public ScriptEngine {
public:
    // The log pointer is shared, not copied in content: entries made here land in the same vector
    // that the fixture reads.
    RecordingScriptEngine(NativeContext* owner, Log log) : ScriptEngine(owner), log_(std::move(log)) {}

    // The base init has to run first, because the helpers are installed on the global object of
    // the context it creates, and the setup script assigns to a larch_native object that must
    // already exist by then. The script's host methods call record(), so that helper has to be in
    // place before them.
    void init() override {
        record(log_, "engine.init");
        ScriptEngine::init();
        JSContextRef ctx = context();
        JSObjectRef global = JSContextGetGlobalObject(ctx);
        jsc::setPropertyByName(ctx, global, "record", jsc::makeFunction(ctx, "record", &recordCallback));
        jsc::setPropertyByName(ctx, global, "draw", jsc::makeFunction(ctx, "draw", &drawCallback));
        jsc::setPropertyByName(ctx, global, "probe", jsc::makeFunction(ctx, "probe", &probeCallback));
        evaluate(
            "larch_native.launch = function() { record('launch'); };"
            "larch_native.onPause = function() { record('onPause'); };"
            "larch_native.onResume = function() { record('onResume'); };"
            "larch_native.onResize = function(w, h) { record('resize:' + w + 'x' + h); };"
            "larch_native.invokeCallback = function(m) { record('invoke:' + m); };",
            "test-setup.js");
    }
    // The entry depends on a live context, so destroying an engine that was never initialised, or
    // that no longer has a context, logs nothing. The check must come before the base call, which
    // may change the answer.
    void destroy() override {
        if (context()) record(log_, "engine.destroy");
        ScriptEngine::destroy();
    }
    void tickPendingReject(bool due) override {
        record(log_, "engine.tickPendingReject");
        ScriptEngine::tickPendingReject(due);
    }
    ScriptValue evaluate(std::string_view source, std::string_view url) override {
        if (url.substr(0, 8) == "larch://") record(log_, "eval:" + std::string(url));
        return ScriptEngine::evaluate(source, url);
    }

    const Log& log() const { return log_; }

private:
    // The downcast is unchecked. It holds because the callbacks that use it are installed by
    // init() of this class, on its own context. A null engine stays null through the cast, which
    // is why callers test the result.
    static RecordingScriptEngine* self(JSContextRef ctx) {
        return static_cast<RecordingScriptEngine*>(ScriptEngine::fromContext(ctx));
    }
    // The "js:" prefix tells script entries from native ones: record('launch') in a script becomes
    // "js:launch", so a test can compare the order of both kinds in one list.
    static JSValueRef recordCallback(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                     JSValueRef*) {
        if (RecordingScriptEngine* engine = self(ctx))
            record(engine->log_, "js:" + jsc::argToString(ctx, jsc::argAt(ctx, argc, argv, 0)));
        return JSValueMakeUndefined(ctx);
    }
    // With no engine, owner or GL context it returns undefined and logs nothing, so "js:draw" in
    // the log means that the clear was really issued.
    static JSValueRef drawCallback(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                   JSValueRef*) {
        RecordingScriptEngine* engine = self(ctx);
        GLContext* gl = engine && engine->owner() ? engine->owner()->glContext.get() : nullptr;
        if (!gl) return JSValueMakeUndefined(ctx);
        float color[4];
        for (size_t i = 0; i < 4; ++i) color[i] = static_cast<float>(jsc::toDouble(ctx, jsc::argAt(ctx, argc, argv, i)));
        GLState::clearColor(color[0], color[1], color[2], color[3]);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        // Set by hand because this helper clears through GLState directly, and the frame has to
        // count as having new content.
        gl->drawn = true;
        record(engine->log_, "js:draw");
        return JSValueMakeUndefined(ctx);
    }
    // Reads back what is really on the default framebuffer, so a test can check pixels as well as
    // the order of calls. Like draw, it logs nothing when there is no GL context.
    static JSValueRef probeCallback(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
        RecordingScriptEngine* engine = self(ctx);
        GLContext* gl = engine && engine->owner() ? engine->owner()->glContext.get() : nullptr;
        if (!gl) return JSValueMakeUndefined(ctx);
        // The nines are a marker: if glReadPixels fails it leaves the array alone, and the log
        // shows 9,9,9,9 instead of a believable black or white.
        unsigned char pixel[4] = {9, 9, 9, 9};
        glBindFramebuffer(GL_FRAMEBUFFER, gl->getDefaultFramebuffer());
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // The raw bind above bypasses the context's own record of the bound framebuffer, so that
        // binding is put back here. Without it, later drawing would go to the default framebuffer
        // while the state still named another.
        glBindFramebuffer(GL_FRAMEBUFFER, gl->state()->framebuffer);
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // A hostile script's clear colour may read back as NaN, which has no integer.
        const auto channel = [](GLfloat v) {
            // The cast truncates rather than rounds: 0.5 gives 127.5 and logs 127, while 1 logs
            // 255. Values outside 0 to 1 are not clamped.
            return std::isnan(v) ? std::string("nan") : std::to_string(static_cast<int>(v * 255));
        };
        // Four pixel channels are logged but just red and alpha of the clear colour. An opaque red
        // screen with the same clear colour reads "probe:255,0,0,255 clear:255,255".
        record(engine->log_, "probe:" + std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," +
                                 std::to_string(pixel[2]) + "," + std::to_string(pixel[3]) + " clear:" +
                                 channel(clear[0]) + "," + channel(clear[3]));
        return JSValueMakeUndefined(ctx);
    }

    Log log_;
};

// The real task system still does the work. Each override logs first, so entries made by work run
// inside start or update follow its own entry.
class RecordingTasks : public AsyncTaskSystem {
public:
    RecordingTasks(NativeContext* context, Log log) : AsyncTaskSystem(context), log_(std::move(log)) {}
    ~RecordingTasks() override { record(log_, "tasks.destroyed"); }
    bool start() override {
        record(log_, "tasks.start");
        return AsyncTaskSystem::start();
    }
    void update(double dt) override {
        record(log_, "tasks.update");
        AsyncTaskSystem::update(dt);
    }

private:
    Log log_;
};

// Unlike the task and engine recorders, these overrides don't call the base class, so suspending,
// resuming and updating have no effect beyond the log. Entries use the "media." prefix, and
// suspend is logged as "media.pause".
class RecordingAudio : public AudioEngine {
public:
    explicit RecordingAudio(Log log) : log_(std::move(log)) {}
    ~RecordingAudio() override { record(log_, "media.destroyed"); }
    void suspend() override { record(log_, "media.pause"); }
    void resume() override { record(log_, "media.resume"); }
    void update(float) override { record(log_, "media.update"); }

private:
    Log log_;
};

class RecordingTextInput : public TextInput {
public:
    RecordingTextInput(NativeContext* context, Log log) : TextInput(context), log_(std::move(log)) {}
    ~RecordingTextInput() override { record(log_, "textInput.destroyed"); }
    // Does not forward to the base class, so the log entry is the sole effect of creating the
    // input.
    void create() override { record(log_, "textInput.create"); }

private:
    Log log_;
};

// A row that logs each hook it is placed for as "NAME.HOOK", and the events it listens to as
// "NAME.gameRunning", "NAME.memory:0|1" and "NAME.background". It makes nothing.
class RecordingSystem : public PlayerSystem {
public:
    // The set holds bare event names, such as "memory", not the logged text "memory:1". With an
    // empty set the row is silent on events but still logs its hooks.
    RecordingSystem(Log log, std::string name, std::set<std::string, std::less<>> events = {})
        : log_(std::move(log)), name_(std::move(name)), events_(std::move(events)) {}
    void init(iOSNativeContext&) override { hook("init"); }
    void start(iOSNativeContext&) override { hook("start"); }
    void frame(iOSNativeContext&, float) override { hook("frame"); }
    void pause(iOSNativeContext&) override { hook("pause"); }
    void resume(iOSNativeContext&) override { hook("resume"); }
    void stop(iOSNativeContext&) override { hook("stop"); }
    void destroy(iOSNativeContext&) override { hook("destroy"); }
    void teardown() override { hook("teardown"); }
    void gameRunning(iOSNativeContext&) override { event("gameRunning", "gameRunning"); }
    // The name used for filtering and the text logged differ here: the set is searched for
    // "memory", while the entry carries the flag, as in "imageCache.memory:1" when memory is low.
    void memoryState(iOSNativeContext&, bool low) override { event("memory", low ? "memory:1" : "memory:0"); }
    void background(iOSNativeContext&) override { event("background", "background"); }

protected:
    // Protected rather than private so that a derived row can decide for itself when a hook is
    // logged.
    void hook(const std::string& what) { record(log_, name_ + "." + what); }

private:
    // Drops events the row was not built to listen to. The set's transparent comparator lets a
    // string_view be looked up without making a string.
    void event(std::string_view which, const std::string& what) {
        if (events_.count(which) > 0) hook(what);
    }

    Log log_;
    std::string name_;
    std::set<std::string, std::less<>> events_;
};

// The native renderer shuts down at stop only when it is on.
class RecordingNativeRenderer : public RecordingSystem {
public:
    explicit RecordingNativeRenderer(Log log) : RecordingSystem(std::move(log), "nativeRenderer") {}
    void stop(iOSNativeContext& context) override {
        // The flag is read when stop runs, not when the row is made, so an option applied after
        // the table was built still counts.
        if (context.nativeRender) hook("stop");
    }
};

// The engine's table with recording makers, its timers, images, touches, splash and sensors
// replaced by recording rows at their places, and recording rows for the systems still to come
// (the entry-page parser, FPS board, root view, native renderer, font caches, host alerts).
class RecordingSystems : public PlayerSystems {
public:
    explicit RecordingSystems(Log log) : log_(std::move(log)) {}

    // Makers are handed over before the engine's table is built, then rows are added to that
    // table. Each maker captures its own copy of the log pointer instead of this object, so it
    // stays usable for as long as the table keeps it.
    PlayerSystemTable makeTable() override {
        PlayerSystemMakers makers;
        makers.scriptEngine = [log = log_](NativeContext& context) -> std::unique_ptr<ScriptEngine> {
            // Logged before construction, so "engine.make" comes ahead of "engine.init" and shows
            // when the system was asked for.
            record(log, "engine.make");
            return std::make_unique<RecordingScriptEngine>(&context, log);
        };
        makers.tasks = [log = log_](NativeContext& context) -> std::unique_ptr<AsyncTaskSystem> {
            record(log, "tasks.make");
            return std::make_unique<RecordingTasks>(&context, log);
        };
        // The context is ignored because the audio recorder needs nothing from it.
        makers.audioEngine = [log = log_](NativeContext*) -> std::unique_ptr<AudioEngine> {
            record(log, "media.make");
            return std::make_unique<RecordingAudio>(log);
        };
        makers.textInput = [log = log_](NativeContext& context) -> std::unique_ptr<TextInput> {
            record(log, "textInput.make");
            return std::make_unique<RecordingTextInput>(&context, log);
        };
        PlayerSystemTable table = makeEnginePlayerSystems(std::move(makers));
        // Pairs a row name with the events its recorder should report. For instance, "touch" logs
        // "touch.background" but stays silent on memory changes.
        const std::pair<const char*, std::set<std::string, std::less<>>> replaced[] = {
            {"timers", {}}, {"imageSystem", {}}, {"touch", {"background"}}, {"imageCache", {"memory"}},
            {"splash", {"gameRunning"}}, {"sensors", {}}};
        for (const auto& [name, events] : replaced) {
            const PlayerSystemRow* row = table.find(name);
            // A name the engine's table lacks is skipped, so no recorder is added for it.
            if (!row) continue;
            // The slots are copied into the new row before add() runs, so the recorder takes over
            // the engine's placement and the found pointer is not used after the table changes.
            table.add({name, row->slots, std::make_unique<RecordingSystem>(log_, name, events)});
        }
        // Only the hooks named in the braces get a place. This row is placed for init and stop, so
        // the other hook methods of the recorder are not expected in its log.
        table.add({"domParser", {.init = 76, .stop = 50}, std::make_unique<RecordingSystem>(log_, "domParser")});
        table.add({"fpsBoard", {.frame = 30, .teardown = 80}, std::make_unique<RecordingSystem>(log_, "fpsBoard")});
        table.add({"rootView", {.teardown = 40}, std::make_unique<RecordingSystem>(log_, "rootView")});
        table.add({"nativeRenderer", {.stop = 90}, std::make_unique<RecordingNativeRenderer>(log_)});
        table.add({"fonts", {.stop = 110}, std::make_unique<RecordingSystem>(log_, "fonts")});
        table.add({"alerts", {.stop = 140}, std::make_unique<RecordingSystem>(log_, "alerts")});
        return table;
    }
    std::unique_ptr<GLContext> makeGLContext(GLContext* parent) override {
        record(log_, "gl.make");
        return std::make_unique<RecordingGLContext>(parent, log_);
    }

    // From here down the seams replace real work with an entry: no configuration is read, no page
    // is fetched and no view is built.
    void loadGameConfig(NativeContext&) override { record(log_, "gameConfig.load"); }
    void requestEntryPage(NativeContext&, std::string_view url, int64_t timeoutMs) override {
        record(log_, "entryPage.request:" + std::string(url) + ":" + std::to_string(timeoutMs));
    }
    void startEntryParser(NativeContext&) override { record(log_, "entryParser.start"); }
    void loadPlugin(NativeContext&) override { record(log_, "plugin.load"); }
    void setFpsBoardEnabled(bool enabled) override { record(log_, enabled ? "fpsBoard.enable:1" : "fpsBoard.enable:0"); }
    void setNotch(bool useCutout) override { record(log_, useCutout ? "rootView.notch:1" : "rootView.notch:0"); }
    void addChildView(const HostView&) override { record(log_, "rootView.addChildView"); }
    void createConsoleButton(const HostView&) override { record(log_, "rootView.consoleButton"); }

protected:
    Log log_;
};

// A screen blit that is only logged (it has no GL context, so it builds no program).
class RecordingDrawingBuffer : public DrawingBuffer {
public:
    explicit RecordingDrawingBuffer(Log log) : DrawingBuffer(nullptr), log_(std::move(log)) {}
    void draw() override { record(log_, "blit"); }

private:
    Log log_;
};

// A test GL owner: a canvas 2D context whose frame end is logged.
class RecordingOwner : public GLContextOwner {
public:
    explicit RecordingOwner(Log log) : log_(std::move(log)) { isWebGL = false; }
    void endFrame() override { record(log_, "owner.endFrame"); }

private:
    Log log_;
};

// Members are destroyed in reverse order of declaration, so the facade goes before the
// environment, notification center and run loop it was given. Keep that order when adding members.
class PlayerFixture : public ::testing::Test {
protected:
    // A failed ASSERT here leaves SetUp early and skips the test body, but TearDown still runs, so
    // it must cope with a facade that was never made.
    void SetUp() override {
        temp = std::make_unique<testing::TempFolder>("player");
        ASSERT_TRUE(temp->valid());
        root = temp->path().string();
        folders = std::make_unique<platform::AppFolders>(root, root + "/bundle");
        ASSERT_TRUE(folders->createFolders());
        Options::clear();
        // The observer captures this fixture, so TearDown has to remove it before the fixture
        // dies. Lines are stored as "TAG:TEXT", the form that logged() compares, and the lock
        // covers lines logged from other threads.
        Logger::setObserver([this](std::string_view tag, std::string_view text) {
            std::lock_guard guard(logLock);
            logLines.push_back(std::string(tag) + ":" + std::string(text));
        });
        systems = std::make_shared<RecordingSystems>(log);
        // The environment keeps plain addresses of the loop and notification center, so both must
        // outlive any facade built from it.
        environment.loop = &loop;
        environment.notifications = &notifications;
        environment.folders = *folders;
        environment.screen = {32, 24, 2};
        environment.bundleInfo = {{"CFBundleName", "Larch Test"}, {"CFBundleIdentifier", "org.larch.test"}};
        environment.systems = systems;
    }

    // The order matters: detach the test owner, destroy the facade, drain the loop, then reset the
    // static state so that nothing leaks into the next test. The temporary folder goes last, after
    // the file system has been reset.
    void TearDown() override {
        // The GL context holds a plain pointer to the owner, which is freed on the next line.
        // Clearing it first keeps facade destruction from reaching a freed object. The checks come
        // first because gl() dereferences the player and its context.
        if (owner && facade && facade->player() && facade->player()->getContext()) gl().owner = nullptr;
        owner.reset();
        if (facade) facade->destroy();
        facade.reset();
        // Runs work that destruction left queued while the members it may refer to still exist.
        loop.runUntilIdle();
        ExternalInterface::reset();
        ExternalInterface::setMainQueue(nullptr);
        ExternalInterface::setNotificationObserver(nullptr);
        // Removed after the facade is gone, so lines logged during its destruction are still
        // collected.
        Logger::setObserver(nullptr);
        Logger::setLevel(LOG_WARNING);
        Options::clear();
        FileSystem::unloadArchives();
        FileSystem::reset();
        StageMetrics::reset(nullptr);
        temp.reset();
    }

    // The facade with its view laid out; host callbacks are recorded as "NAME VALUE".
    LarchNativeIOS& makeFacade() {
        facade = std::make_unique<LarchNativeIOS>(environment);
        facade->initWithViewController(nullptr);
        view = facade->createEAGLView();
        // The lambda copies the name pointer, which is fine after the loop ends because it points
        // to a string literal. A value "x" sent to @onError is stored as "@onError x".
        for (const char* name : {"@onState", "@onError", "@onJSError"})
            facade->setExternalInterface(name, [this, name](const std::string& value) {
                hostCalls.push_back(std::string(name) + " " + value);
            });
        return *facade;
    }

    // A facade started in the runtime mode, laid out, with the log emptied afterwards.
    void startGame(int mode, const std::string& entry = "http://game.test/index.html") {
        // An existing facade is reused, so a test can call makeFacade() and set its own options
        // before starting.
        if (!facade) makeFacade();
        // The mode is passed as text and has to be set before startGame(), which begins the
        // launch.
        facade->setOption("runtime.mode", std::to_string(mode));
        facade->startGame(entry);
        // Startup posts work to the loop, so it is drained here and the caller finds the queued
        // steps done.
        loop.runUntilIdle();
        if (mode == 1 && harnessSeesHostObject) exposeHostObject();
    }

    // In mode 1 the adapter hides larch_native from game code at launch. Tests of the engine's
    // natives speak to them from the harness's own scripts, which get the host object back under
    // that name; mini-game tests turn `harnessSeesHostObject` off and see what a game sees.
    void exposeHostObject() {
        iOSNativeContext* started = player().getContext();
        // Does nothing if the start did not get as far as a context, a script engine and a host
        // object, so a test of a failed start can still use startGame(1).
        if (!started || !started->scriptEngine || !started->hostObject) return;
        JSContextRef ctx = engine().context();
        jsc::setPropertyByName(ctx, JSContextGetGlobalObject(ctx), "larch_native", started->hostObject->wrapper());
    }

    // These accessors dereference without checks and build on one another, so they need a facade,
    // and those below this one also need a started player with the matching system.
    LarchNativePlayer_ios& player() { return *facade->player(); }
    iOSNativeContext& context() { return *player().getContext(); }
    // The cast relies on the script engine having come from the maker in RecordingSystems. A test
    // that supplies another engine must not use it.
    RecordingScriptEngine& engine() { return static_cast<RecordingScriptEngine&>(*context().scriptEngine); }
    GLContext& gl() { return *context().glContext; }
    int runFrames(int count) { return player().getDirectorCaller().runFrames(count); }

    // Attaches a recording canvas 2D owner and a recording screen blit to the primary GL context.
    void attachOwner() {
        // The fixture owns the owner while the GL context just points to it, which is why TearDown
        // detaches it. The blit, by contrast, is handed over to the context. Call this after the
        // game has started, since gl() needs a context.
        owner = std::make_unique<RecordingOwner>(log);
        gl().owner = owner.get();
        gl().drawingBuffer = std::make_unique<RecordingDrawingBuffer>(log);
    }

    // Sets the one-shot frame callback to a script function.
    void setFrameCallback(const std::string& source) {
        JSContextRef ctx = engine().context();
        // The parentheses turn the text into an expression. Bare "function() {}" is a syntax error
        // as a statement, while "(function() {})" evaluates to the function itself.
        ScriptValue value = engine().evaluate("(" + source + ")", "frame.js");
        NativeRef<CoreFunction> function = jsc::toNativeFunction(ctx, value.raw());
        // A source that does not yield a function fails here. The assertion returns from this
        // helper alone, so the calling test carries on, with the failure recorded and no callback
        // set.
        ASSERT_TRUE(function);
        context().setFrameCallback(function.get());
    }

    // Matches a whole line, not a part of it: "tag:text" does not match "tag:text and more".
    bool logged(const std::string& tagAndText) {
        std::lock_guard guard(logLock);
        for (const std::string& line : logLines)
            if (line == tagAndText) return true;
        return false;
    }

    // Copies and then clears the vector instead of replacing it, because the recorders hold
    // pointers to this same vector. A second call returns just what was logged since the first.
    std::vector<std::string> take() {
        std::vector<std::string> entries = *log;
        log->clear();
        return entries;
    }

    std::unique_ptr<testing::TempFolder> temp;
    std::string root;
    std::unique_ptr<platform::AppFolders> folders;
    // Declared ahead of the notification center, which is constructed from it. With the manual
    // clock, timers don't depend on how fast the test machine runs.
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter notifications{loop};
    // Shared ownership lets a recorder destroyed late still write its "destroyed" entry.
    Log log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingSystems> systems;
    PlayerEnvironment environment;
    std::unique_ptr<LarchNativeIOS> facade;
    LarchEAGLView* view = nullptr;
    std::unique_ptr<RecordingOwner> owner;
    std::vector<std::string> hostCalls;
    // Read inside startGame(), so a test must change it before starting the game.
    bool harnessSeesHostObject = true;
    // Guards logLines alone. The recorders' log is not covered by it.
    std::mutex logLock;
    std::vector<std::string> logLines;
};

}  // namespace larch::playertest
