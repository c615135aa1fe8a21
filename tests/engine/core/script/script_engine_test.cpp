/*
 * Runs a whole script engine inside ScriptFixture and checks what a script and the host can
 * observe of it. Options, registration steps and host callbacks are put in place first, then
 * start() builds the engine, and scripts run through eval and its string and number forms. Results
 * come back as values or through the captured sinks: the tagged log, the screen log and the
 * console view. Host callbacks arrive later than the other sinks, because they wait in the main
 * queue until pump() runs it.
 */
#include "engine/core/script/script_console.h"
#include "engine/core/string_builder.h"
#include "tests/support/script_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/engine/core/script/test_script_classes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

using ScriptEngineTest = ScriptFixture;

// Shared by the recording steps, which are plain functions with no state of their own.
// installRecordingSteps() empties it, so it holds the steps of the latest start.
std::vector<std::string> gRegistrationOrder;

// The index is a template argument so that every slot gets its own function. A step leaves two
// traces: its name in gRegistrationOrder, and a property of that name on the target, whose key
// order can be read from script.
template <int Index>
void recordRegistrationStep(JSContextRef ctx, JSObjectRef target) {
    // The position in this list must match the number given to the slot in
    // installRecordingSteps(). Index 3, for example, is textInput in both.
    static const char* const names[] = {"domParser", "dom", "image", "textInput", "fs",
                                        "media",     "idb", "webgl", "nr"};
    gRegistrationOrder.push_back(names[Index]);
    jsc::setPropertyByName(ctx, target, names[Index], JSValueMakeNumber(ctx, Index));
}

// Has to run before start(), because the steps are called while the engine sets itself up.
void installRecordingSteps() {
    gRegistrationOrder.clear();
    auto& steps = jsc::scriptRegistrations();
    steps.domParserClass = recordRegistrationStep<0>;
    steps.domClasses = recordRegistrationStep<1>;
    steps.imageAndCanvas2DClasses = recordRegistrationStep<2>;
    steps.textInputClass = recordRegistrationStep<3>;
    steps.fsAndWebSocket = recordRegistrationStep<4>;
    steps.mediaClasses = recordRegistrationStep<5>;
    steps.indexedDBClass = recordRegistrationStep<6>;
    steps.webGLClasses = recordRegistrationStep<7>;
    steps.nativeRendererClasses = recordRegistrationStep<8>;
}

TEST_F(ScriptEngineTest, GlobalsAreRegisteredInOrder) {
    start();
    // Object.keys lists such names in the order they were created, so comparing the joined keys
    // checks the registration order as well as the set of names.
    EXPECT_EQ(evalString("Object.keys(globalThis).join()"), "nativeRender,larch_native");
    EXPECT_EQ(evalString("Object.keys(larch_native).join()"),
              "enableConsole,gc,uncaughtPromise,sendInfoToPlugin,global,nativeConsole,jsengine,jsinspector,"
              "nativeGLBatch,mode,textInput");
    // join() turns null and undefined into empty text. The expected string therefore ends in a
    // comma: textInput exists as a key but holds no object here.
    EXPECT_EQ(evalString("[nativeRender, larch_native.global === globalThis, larch_native.nativeConsole,"
                         " larch_native.jsengine, larch_native.jsinspector, 'internal' in larch_native,"
                         " larch_native.nativeGLBatch, larch_native.mode, larch_native.textInput].join()"),
              "false,true,true,jsc,false,false,false,0,");
    ASSERT_TRUE(context->hostObject);
    // The native host object and larch_native must be two ends of one pair, so the wrapper is
    // compared by identity and not by content.
    EXPECT_EQ(context->hostObject->wrapper(), JSValueToObject(ctx(), eval("larch_native"), nullptr));
    EXPECT_FALSE(context->nativeRender);
}

TEST_F(ScriptEngineTest, OptionsAndDebugSwitchShowOnLarchNative) {
    // Both options are set before start(), since the values they lead to are already on the global
    // object and larch_native when it returns.
    Options::set("nativeRender", "YES");
    Options::set("nativeGLBatch", "true");
    start(2, /*debug=*/true, /*debuggable=*/true);
    EXPECT_TRUE(context->nativeRender);
    // slice(4) drops the four functions enableConsole, gc, uncaughtPromise and sendInfoToPlugin.
    // What is left shows that the debug start adds the key internal between jsinspector and
    // nativeGLBatch.
    EXPECT_EQ(evalString("Object.keys(larch_native).slice(4).join()"),
              "global,nativeConsole,jsengine,jsinspector,internal,nativeGLBatch,mode,textInput");
    EXPECT_EQ(evalString("[nativeRender, larch_native.jsinspector, larch_native.internal,"
                         " larch_native.nativeGLBatch, larch_native.mode].join()"),
              "true,true,true,true,2");
    EXPECT_TRUE(engine().console()->callThrough);
}

TEST_F(ScriptEngineTest, ClassRegistrationStepsRunInOrderAndSkipTheDomInMode1) {
    installRecordingSteps();
    start(0);
    EXPECT_EQ(gRegistrationOrder,
              (std::vector<std::string>{"domParser", "dom", "image", "textInput", "fs", "media", "idb", "webgl", "nr"}));
    // Ten keys, from enableConsole to mode, come before the steps. textInput takes the place of
    // its step here, between image and fs.
    EXPECT_EQ(evalString("Object.keys(larch_native).slice(10).join()"),
              "domParser,dom,image,textInput,fs,media,idb,webgl,nr");
    context.reset();

    // Installing again empties the recorded order; without this the nine names from mode 0 would
    // still stand in front of the seven expected for mode 1.
    installRecordingSteps();
    start(1);
    EXPECT_EQ(gRegistrationOrder,
              (std::vector<std::string>{"image", "textInput", "fs", "media", "idb", "webgl", "nr"}));
    EXPECT_EQ(evalString("'domParser' in larch_native || 'dom' in larch_native"), "false");
}

TEST_F(ScriptEngineTest, FunctionTableStepReplacesTheEngineOwnFunctions) {
    // Filling this slot turns off the engine's own four functions instead of adding to them. That
    // is why global follows getVersion directly in the key list below.
    jsc::scriptRegistrations().larchNativeFunctions = [](JSContextRef ctx, JSObjectRef target) {
        static const jsc::FunctionRow rows[] = {{"getVersion", [](JSContextRef c, JSObjectRef, JSObjectRef, size_t,
                                                                  const JSValueRef[], JSValueRef*) {
                                                     return jsc::makeString(c, "1.1.1");
                                                 }}};
        jsc::addObjectFunctions(ctx, target, rows);
    };
    start();
    EXPECT_EQ(evalString("Object.keys(larch_native).slice(0, 2).join()"), "getVersion,global");
    EXPECT_EQ(evalString("larch_native.getVersion()"), "1.1.1");
}

TEST_F(ScriptEngineTest, DomParserObjectReplacesItsConstructorExceptInMode1) {
    // Registers a constructor under the same name that the object in context->domParser will take.
    // A typeof of "object" then proves that the object won, as the constructor would give
    // "function".
    jsc::scriptRegistrations().domParserClass = [](JSContextRef ctx, JSObjectRef target) {
        jsc::registerClass(ctx, target, TestGadget::scriptClass(), "DomParser", nullptr);
    };
    for (int mode : {0, 1}) {
        context.reset();
        auto parser = makeScriptObject<TestGadget>();
        auto textInput = makeScriptObject<TestWidget>();
        // The two objects must be set between prepare() and init(): prepare() supplies the context
        // that holds them, and init() puts them on larch_native.
        prepare(mode);
        context->domParser.reset(parser.get());
        context->textInput.reset(textInput.get());
        engine().init();
        if (mode == 1) {
            EXPECT_EQ(evalString("typeof larch_native.DomParser"), "undefined");
        } else {
            EXPECT_EQ(evalString("typeof larch_native.DomParser"), "object");
            EXPECT_EQ(jsc::nativeObjectOf<TestGadget>(ctx(), eval("larch_native.DomParser")), parser.get());
            // Replacing the value keeps the key where the class step created it, so DomParser
            // still comes before textInput.
            EXPECT_EQ(evalString("Object.keys(larch_native).indexOf('DomParser') < "
                                 "Object.keys(larch_native).indexOf('textInput')"),
                      "true");
        }
        // Checked in both modes: mode 1 leaves out the DOM parser but keeps the text input object.
        EXPECT_EQ(jsc::nativeObjectOf<TestWidget>(ctx(), eval("larch_native.textInput")), textInput.get());
    }
}

// As a browser's interface objects throw: a TypeError, whose name a page reads.
TEST_F(ScriptEngineTest, NewOnANonConstructibleClassThrowsATypeError) {
    jsc::scriptRegistrations().webGLClasses = TestWidget::registerClass;
    start();
    // The value of a try statement is that of the last expression run in it, so the catch block's
    // string is the result. Using new and making a plain call are tested apart because their
    // messages differ, although both throw a TypeError.
    EXPECT_EQ(evalString("try { new larch_native.Widget(); 'no throw' } catch (e) {"
                         " typeof e + '|' + e + '|' + e.name + '|' + (e instanceof TypeError) }"),
              "object|TypeError: function is not a constructor|TypeError|true");
    EXPECT_EQ(evalString("try { larch_native.Widget(); 'no throw' } catch (e) { e.name + '|' + e.message }"),
              "TypeError|Illegal constructor");
}

TEST_F(ScriptEngineTest, ConsoleLinesReachTheLoggerAtTheirLevels) {
    start();
    // info and log share one level. The final console.log() has no arguments and must add no line,
    // which the exact two-entry JS:INFO list checks.
    eval("console.debug('d', 1); console.info('i'); console.log('a', 2.5, undefined, null, {});"
         "console.warn('w'); console.error('e', true); console.log();");
    EXPECT_EQ(linesTagged("JS:DEBUG"), std::vector<std::string>{"d 1"});
    EXPECT_EQ(linesTagged("JS:INFO"), (std::vector<std::string>{"i", "a 2.5 undefined null [object Object]"}));
    EXPECT_EQ(linesTagged("JS:WARNING"), std::vector<std::string>{"w"});
    EXPECT_EQ(linesTagged("JS:ERROR"), std::vector<std::string>{"e true"});
    // The view stays empty because this test does not set the jsConsole option.
    EXPECT_TRUE(consoleView.empty());
}

TEST_F(ScriptEngineTest, ConsoleWithoutLogcatWritesNothing) {
    Options::set("jsConsole.noLogcat", "true");
    start();
    eval("console.log('hidden'); console.error('hidden')");
    EXPECT_TRUE(linesTagged("JS:INFO").empty());
    EXPECT_TRUE(linesTagged("JS:ERROR").empty());
    EXPECT_TRUE(consoleView.empty());
    EXPECT_FALSE(engine().console()->callThrough);
}

TEST_F(ScriptEngineTest, ConsoleViewGetsLevelEncodedArgsAndErrorStack) {
    Options::set("jsConsole", "1");
    start();
    // encodeArgs is looked up on larch_native, so a script can supply it. Its result is written as
    // JSON under "args", here an object whose a holds the arguments.
    eval("larch_native.encodeArgs = function() { return {a: Array.prototype.slice.call(arguments)}; };\n"
         "function report() { console.error('bad', 3); }\n"
         "console.info('hi');\n"
         "report();\n",
         "view.js");
    ASSERT_EQ(consoleView.size(), 2u);
    EXPECT_EQ(consoleView[0], R"({"type":"info","args":{"a":["hi"]}})");
    EXPECT_EQ(consoleView[1],
              R"({"type":"error","args":{"a":["bad",3]},"stack":"    at report (view.js:2:34)\n    at global code (view.js:4:7)\n"})");

    // An encodeArgs result that is not an object leaves "args" out.
    consoleView.clear();
    eval("larch_native.encodeArgs = function() { return 7; }; console.warn('x');");
    ASSERT_EQ(consoleView.size(), 1u);
    EXPECT_EQ(consoleView[0], R"({"type":"warn"})");
}

TEST_F(ScriptEngineTest, ConsoleMissingFunctionIsKeptAsItWas) {
    start();
    // console.debug is no longer a function when the second console installs itself, so the 5 must
    // survive. console.log still is one and gets wrapped again, which makes it differ from the
    // saved function.
    eval("console.debug = 5; globalThis.before = console.log;");
    ScriptConsole second(&engine(), ctx());
    second.install();
    EXPECT_EQ(evalString("String(console.debug) + ',' + (console.log !== before)"), "5,true");
}

TEST_F(ScriptEngineTest, UncaughtExceptionIsReportedEverywhereAndFormattedExactly) {
    std::vector<std::string> hostErrors;
    ExternalInterface::registerCallback("@onJSError", [&](const std::string& text) { hostErrors.push_back(text); });
    start();
    eval("larch_native.onError = function(e) { globalThis.seen = 'onError:' + e; };");
    eval("function inner() { throw new TypeError('bad thing'); }\n"
         "function outer() { inner(); }\n"
         "outer();\n",
         "game.js");
    const std::string formatted = "TypeError: bad thing\n"
                                  "    at inner (game.js:1:39)\n"
                                  "    at outer (game.js:2:25)\n"
                                  "    at global code (game.js:3:6)\n";
    EXPECT_TRUE(logged("ERROR", "load game.js error"));
    EXPECT_TRUE(logged("ERROR", "JS Error: " + formatted));
    // The screen gets the message without the stack, while the log and the host callback get the
    // full text.
    EXPECT_EQ(screenLog, (std::vector<std::string>{"2:load game.js error", "2:TypeError: bad thing"}));
    EXPECT_EQ(evalString("seen"), "onError:TypeError: bad thing");
    EXPECT_TRUE(hostErrors.empty()) << "host callbacks run on the main queue, not inside the report";
    pump();
    EXPECT_EQ(hostErrors, std::vector<std::string>{formatted});
}

TEST_F(ScriptEngineTest, ExceptionFormsFollowTheirType) {
    start();
    struct Case {
        const char* source;
        const char* formatted;
    };
    // In the last case the stack text is split into lines: "no at sign" is kept whole, and the
    // blank line ends the output, so "after blank" does not appear.
    const Case cases[] = {
        // A syntax error names its source URL, line and column, and has no stack.
        {"var x = ;", "SyntaxError: Unexpected token ';'\nbad.js:1:0\n"},
        // Only a SyntaxError shows the source line, even when others carry line and column.
        {"throw {name: 'X', line: 3, column: 4, sourceURL: 'u', toString() { return 'X: m'; }}", "X: m\n"},
        {"throw 'plain text'", "plain text\n"},
        {"throw {toString() { return 'S'; }, stack: 'one@a.js:1:2\\nno at sign\\n\\nafter blank'}",
         "S\n    at one (a.js:1:2)\n    at no at sign\n"},
    };
    for (const Case& c : cases) {
        // Emptied for every case, so that a match can come from this case's script alone.
        log.clear();
        eval(c.source, "bad.js");
        EXPECT_TRUE(logged("ERROR", std::string("JS Error: ") + c.formatted)) << c.source;
    }
}

TEST_F(ScriptEngineTest, StackLinesSplitAtTheFirstAtSign) {
    char storage[64];
    StringBuilder text(storage, sizeof storage);
    // The number is how many leading lines to leave out: 0 here, and 1 below, where "first@x"
    // disappears. Both builders write into the same 64 bytes, so the first text is compared before
    // the second is built.
    jsc::appendStackLines("a@b@c\nplain line\nskipped?\n\nafter", 0, text);
    EXPECT_EQ(text.view(), "    at a (b@c)\n    at plain line\n    at skipped?\n");
    StringBuilder skipped(storage, sizeof storage);
    jsc::appendStackLines("first@x\nsecond@y", 1, skipped);
    EXPECT_EQ(skipped.view(), "    at second (y)\n");
}

TEST_F(ScriptEngineTest, ExceptionInsideOnErrorIsNotReportedAgain) {
    start();
    eval("larch_native.onError = function(e) { throw new Error('second'); };");
    eval("throw new Error('first')", "x.js");
    int reports = 0;
    // rfind with position 0 can match at the start of the line and nowhere else, so this counts
    // the lines that begin with the report prefix.
    for (const std::string& line : linesTagged("ERROR"))
        if (line.rfind("JS Error: ", 0) == 0) ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(logged("ERROR", "JS Error: Error: second\n"));
}

TEST_F(ScriptEngineTest, UnhandledRejectionIsReportedThroughTickPendingReject) {
    std::vector<std::string> hostErrors;
    ExternalInterface::registerCallback("@onJSError", [&](const std::string& text) { hostErrors.push_back(text); });
    Options::set("jsConsole", "true");
    start();
    // The catch call marks p as handled, which leaves the hand-made list as the source of the
    // report. The list's reason is a RangeError while p itself was rejected with an Error, so the
    // expected text shows that the second argument of uncaughtPromise is what gets reported. The
    // script empties pending before walking the copy, so one entry is reported once.
    eval("var pending = [];\n"
         "var p = Promise.reject(new Error('nope'));\n"
         "p.catch(function() {});\n"
         "pending.push({promise: p, reason: new RangeError('nope')});\n"
         "larch_native.onError = function() { globalThis.onErrorCalled = true; };\n"
         "larch_native.tickPendingReject = function() {\n"
         "  var list = pending; pending = [];\n"
         "  list.forEach(function(e) { larch_native.uncaughtPromise(e.promise, e.reason); });\n"
         "};\n",
         "promise.js");
    // With false the script's handler is not run, and the entry stays in the list for the call
    // with true.
    engine().tickPendingReject(false);
    EXPECT_TRUE(linesTagged("ERROR").empty());

    engine().tickPendingReject(true);
    EXPECT_TRUE(logged("ERROR", "Uncaught (in promise): RangeError: nope\n    at global code (promise.js:4:49)\n"));
    EXPECT_EQ(screenLog, std::vector<std::string>{"2:Uncaught (in promise): RangeError: nope"});
    ASSERT_EQ(consoleView.size(), 1u);
    // Without encodeArgs the view gets a plain array holding one text, and that text has no colon
    // after "(in promise)", unlike the log line. The stack is left out of the comparison by
    // matching the start.
    EXPECT_EQ(consoleView[0].rfind(R"({"type":"error","args":["Uncaught (in promise) RangeError: nope"],"stack":)", 0), 0u)
        << consoleView[0];
    EXPECT_EQ(evalString("typeof onErrorCalled"), "undefined");
    // A rejection reaches neither onError nor @onJSError. The queue is run first, because a queued
    // callback would not have shown up before that.
    pump();
    EXPECT_TRUE(hostErrors.empty());

    // Nothing is pending any more.
    log.clear();
    engine().tickPendingReject(true);
    EXPECT_TRUE(linesTagged("ERROR").empty());
}

TEST_F(ScriptEngineTest, EvaluateAnswersTheCompletionValue) {
    start();
    EXPECT_EQ(evalNumber("1 + 2"), 3);
    // Reading a property of null throws, and the caller sees that as an undefined value.
    ScriptValue failed = engine().evaluate("null.x", "f.js");
    EXPECT_TRUE(failed.isUndefined());
    engine().execute("globalThis.ran = 'yes'", "e.js", 10);
    EXPECT_EQ(evalString("ran"), "yes");
}

TEST_F(ScriptEngineTest, PrintStackLogsAnErrorWithItsStack) {
    start();
    engine().printStack();
    const std::vector<std::string> errors = linesTagged("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    // No script function is running, so the stack starts at global code. The comparison stops
    // there and leaves the position open.
    EXPECT_EQ(errors[0].rfind("JS: PrintStack: Error\n    at global code", 0), 0u) << errors[0];
}

TEST_F(ScriptEngineTest, RequireRunsFilesUnderTheirUrl) {
    const TempFolder temp("require");
    const std::filesystem::path& folder = temp.path();
    // The first line counts runs and the second throws, so a later count of 1 shows that the file
    // ran once up to the error. The temporary streams close at the end of their statements, so the
    // contents are written before require() reads them.
    std::ofstream(folder / "ok.js") << "globalThis.loaded = (globalThis.loaded || 0) + 1;\nnull.boom;\n";
    std::ofstream(folder / "empty.js").flush();
    start();
    context->resolveScriptUrl = [&](std::string_view url) {
        return (folder / std::string(url.substr(std::string_view("game://").size()))).string();
    };

    engine().require("game://missing.js");
    EXPECT_TRUE(logged("ERROR", (folder / "missing.js").string() + " does not exist."));
    engine().require("game://empty.js");
    EXPECT_TRUE(logged("ERROR", (folder / "empty.js").string() + " is empty."));
    engine().require("game://ok.js");
    EXPECT_EQ(evalNumber("loaded"), 1);
    EXPECT_TRUE(logged("ERROR", "load game://ok.js error"));
    // Script errors name the URL passed to require(), whereas the two file errors above name the
    // resolved path. Column 5 is the dot after null.
    EXPECT_TRUE(logged("ERROR", "JS Error: TypeError: null is not an object (evaluating 'null.boom')\n"
                                "    at global code (game://ok.js:2:5)\n"));
}

TEST_F(ScriptEngineTest, RequireWithoutLookupReadsNothingRelativeToTheWorkingDirectory) {
    const TempFolder temp("require-cwd");
    std::ofstream(temp.path() / "here.js") << "globalThis.here = 1;\n";
    // The working directory belongs to the whole process and is put back on the last line. The
    // checks in between are EXPECTs, which carry on after a failure; an ASSERT would return before
    // the directory was restored.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    start();
    engine().require("here.js");
    EXPECT_EQ(evalString("typeof here"), "undefined");
    EXPECT_TRUE(logged("ERROR", "here.js does not exist."));
    // The same file named by its absolute path is a local path of its own.
    engine().require((temp.path() / "here.js").string());
    EXPECT_EQ(evalNumber("here"), 1);
    std::filesystem::current_path(saved);
}

TEST_F(ScriptEngineTest, TouchesReachOnTouchAsNumberArrays) {
    start();
    const int64_t ids[] = {1, 5};
    // These coordinates are exact in a float, so they print unchanged as script numbers. A value
    // such as 0.1f would show extra digits in the JSON.
    const float xs[] = {1.5f, 2};
    const float ys[] = {3, 4.25f};
    engine().onTouch(2, ids, xs, ys);  // no handler yet: nothing happens
    eval("larch_native.onTouch = function(t, ids, xs, ys) { globalThis.touch = JSON.stringify([t, ids, xs, ys]); };");
    engine().onTouch(2, ids, xs, ys);
    EXPECT_EQ(evalString("touch"), "[2,[1,5],[1.5,2],[3,4.25]]");
}

TEST_F(ScriptEngineTest, EnableConsoleSwitchesTheViewAndTellsTheHost) {
    std::vector<std::string> values;
    ExternalInterface::registerCallback("@enableConsole", [&](const std::string& v) { values.push_back(v); });
    start();
    eval("larch_native.enableConsole(true)");
    EXPECT_TRUE(engine().console()->toConsoleView);
    eval("console.log('seen')");
    EXPECT_EQ(consoleView.size(), 1u);
    eval("larch_native.enableConsole(false)");
    // Both switches have been made by now, and running the queue once delivers their two values in
    // the order of the calls.
    pump();
    EXPECT_EQ(values, (std::vector<std::string>{"true", "false"}));
}

TEST_F(ScriptEngineTest, DestroyLetsHoldersGoAndCallsOnHeldFunctionsAnswerUndefined) {
    start();
    // The reference keeps the native function object alive past destroy(), so the checks after it
    // can show that the object still exists while its script side is gone.
    NativeRef<CoreFunction> function = jsc::toNativeFunction(ctx(), eval("(function() { return 42; })"));
    ASSERT_TRUE(function);
    EXPECT_EQ(function->call(kValueNumber, nullptr).number(), 42);
    engine().destroy();
    EXPECT_EQ(engine().context(), nullptr);
    EXPECT_EQ(function->wrapper(), nullptr);
    // The test still owns the context after the engine has let go of it, which is why hostObject
    // can be read here.
    EXPECT_EQ(context->hostObject->wrapper(), nullptr);
    EXPECT_TRUE(function->call(kValueNumber, nullptr).isUndefined());
}

}  // namespace
}  // namespace larch::testing
