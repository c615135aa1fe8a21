// A real ScriptEngine on a minimal context for tests: log lines, on-screen log lines and console-view
// messages are recorded; frames (completion pump, wrapper sweep) are driven explicitly.
#pragma once

#include "engine/core/async_task_system.h"
#include "engine/core/external_interface.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_object.h"
#include "engine/core/script/script_registrations.h"
#include "tests/support/async_barrier.h"
#include "tests/support/log_capture.h"
#include "tests/support/stack_wipe.h"

#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Exported by JavaScriptCore but not declared in its headers: a full collection now.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace larch::testing {

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Options::clear();
        log.listen();
    }

    void TearDown() override {
        context.reset();
        Logger::setObserver(nullptr);
        Logger::setLevel(LOG_WARNING);
        ExternalInterface::reset();
        ExternalInterface::setMainQueue(nullptr);
        ExternalInterface::setNotificationObserver(nullptr);
        jsc::scriptRegistrations() = {};
        Options::clear();
    }

    // Builds the context (runtime mode, debug switch) and initialises the engine.
    void start(int mode = 0, bool debug = false, bool debuggable = false) {
        prepare(mode, debug, debuggable);
        context->scriptEngine->init();
    }

    // The same without the engine's init.
    void prepare(int mode = 0, bool debug = false, bool debuggable = false) {
        context = std::make_unique<NativeContext>();
        context->mode = mode;
        context->debug = debug;
        context->debuggable = debuggable;
        context->tasks = std::make_unique<AsyncTaskSystem>(context.get());
        context->tasks->start();
        context->fpsBoardSendLog = [this](std::string_view text, int type) {
            screenLog.push_back(std::to_string(type) + ":" + std::string(text));
        };
        context->addJSConsoleLog = [this](std::string_view json) { consoleView.emplace_back(json); };
        context->scriptEngine = std::make_unique<ScriptEngine>(context.get());
    }

    ScriptEngine& engine() { return *context->scriptEngine; }
    JSGlobalContextRef ctx() { return context->scriptEngine->context(); }
    JSObjectRef global() { return JSContextGetGlobalObject(ctx()); }

    // Evaluates without a source URL; the raw completion value (undefined after an exception).
    JSValueRef eval(const std::string& source, const std::string& url = "test.js") {
        ScriptValue result = engine().evaluate(source, url);
        return result.raw() ? result.raw() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsc::toStdString(ctx(), eval(source)); }

    // A full collection from a wiped stack (stack_wipe.h): what nothing protects or references goes.
    void collectGarbage() {
        wipeStackBelow();
        JSSynchronousGarbageCollectForDebugging(ctx());
    }
    // The native object behind an expression, looked up in a frame of its own (stack_wipe.h).
    template <class T>
    [[gnu::noinline]] T* nativeOf(const std::string& expression) {
        return jsc::nativeObjectOf<T>(ctx(), eval(expression));
    }
    double evalNumber(const std::string& source) { return jsc::toDouble(ctx(), eval(source)); }

    // One frame's completion pump: queued host calls and host-to-script calls run.
    void pump() { context->tasks->update(0); }
    // The barrier before proving that something did not happen: the workers are drained and the
    // completions they queued have run.
    bool drain() { return drainAsyncTasks(*context->tasks); }

    // Lines whose tag is `tag`.
    std::vector<std::string> linesTagged(const std::string& tag) const { return log.lines(tag); }
    bool logged(const std::string& tag, const std::string& text) const {
        const std::vector<std::string> texts = log.lines(tag);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Installs a native function on the global object.
    void defineGlobalFunction(const char* name, JSObjectCallAsFunctionCallback callback) {
        jsc::setPropertyByName(ctx(), global(), name, jsc::makeFunction(ctx(), name, callback));
    }

    std::unique_ptr<NativeContext> context;
    LogCapture log;
    std::vector<std::string> screenLog;
    std::vector<std::string> consoleView;
};

}  // namespace larch::testing
