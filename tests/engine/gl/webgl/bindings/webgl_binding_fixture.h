// A script-level WebGL fixture: the WebGL test engine context (primary GL context, texture
// registry) with a real script engine on it whose larch_native carries the WebGL classes; log
// lines are recorded and script values read back from C++.
#pragma once

#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_registrations.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"

#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace larch::webgltest {

class WebGLScriptTest : public WebGLTest {
protected:
    void SetUp() override {
        WebGLTest::SetUp();
        Options::clear();
        Logger::setObserver([this](std::string_view tag, std::string_view text) {
            log.push_back(std::string(tag) + "|" + std::string(text));
        });
        jsc::scriptRegistrations() = {};
        installWebGLBindings();
    }
    void TearDown() override {
        if (engine && engine->scriptEngine) engine->scriptEngine->destroy();
        Logger::setObserver(nullptr);
        jsc::scriptRegistrations() = {};
        Options::clear();
        WebGLTest::TearDown();
    }

    // The script engine in the given runtime mode (1: every context draws into its own texture).
    void startScript(int mode = 1) {
        engine->mode = mode;
        engine->scriptEngine = std::make_unique<ScriptEngine>(engine.get());
        engine->scriptEngine->init();
    }

    JSGlobalContextRef ctx() const { return engine->scriptEngine->context(); }

    // The completion value; undefined after an exception (which the engine logs as "JS Error").
    JSValueRef eval(const std::string& source) {
        ScriptValue result = engine->scriptEngine->evaluate(source, "binding_test.js");
        return result.raw() ? result.raw() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsc::toStdString(ctx(), eval(source)); }
    double evalNumber(const std::string& source) { return jsc::toDouble(ctx(), eval(source)); }
    bool evalBool(const std::string& source) { return jsc::toBoolean(ctx(), eval(source)); }

    // The native context behind a script value.
    WebGLRenderingContextBase* nativeContext(const std::string& expression) {
        return jsc::nativeObjectOf<WebGLRenderingContextBase>(ctx(), eval(expression));
    }

    bool logged(std::string_view tag, std::string_view text) const {
        for (const std::string& line : log)
            if (line == std::string(tag) + "|" + std::string(text)) return true;
        return false;
    }
    bool loggedTag(std::string_view tag) const {
        for (const std::string& line : log)
            if (line.starts_with(std::string(tag) + "|")) return true;
        return false;
    }

    std::vector<std::string> log;
};

// Script source: `gl`, an off-screen context of the given size, and the enums the tests use.
inline std::string webglScriptPrelude(int width, int height) {
    return "var N = larch_native;"
           "var gl = N.WebGLRenderingContext.create(false);"
           "gl.setCanvasWidth(" + std::to_string(width) + "); gl.setCanvasHeight(" + std::to_string(height) + ");"
           "gl.viewport(0, 0, " + std::to_string(width) + ", " + std::to_string(height) + ");"
           "var RGBA = 0x1908, UNSIGNED_BYTE = 0x1401, FLOAT = 0x1406, TEXTURE_2D = 0x0DE1,"
           "    COLOR_BUFFER_BIT = 0x4000, ARRAY_BUFFER = 0x8892, STATIC_DRAW = 0x88E4;";
}

}  // namespace larch::webgltest
