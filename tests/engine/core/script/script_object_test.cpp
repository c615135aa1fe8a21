/*
 * Checks how native objects and their script wrappers keep each other alive, and what happens to
 * both when one side lets go. A reference count holds the native object and a protect count holds
 * the wrapper, while a list of recent wrappers adds one of each until enough sweeps have passed.
 * Further tests use the same objects for calls into script, event listeners, native memory costs
 * and engine shutdown. The sweep counter, the lists and the live counts are static, so the exact
 * numbers expected here rely on every test starting from a fresh state.
 */
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_event_listeners.h"
#include "tests/support/script_fixture.h"
#include "tests/engine/core/script/test_script_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch::testing {
namespace {

class ScriptObjectTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // Must be set after the base SetUp() and before start(), which runs the registration
        // steps. It makes Gadget and Widget available on larch_native.
        jsc::scriptRegistrations().webGLClasses = [](JSContextRef ctx, JSObjectRef target) {
            TestGadget::registerClass(ctx, target);
            TestWidget::registerClass(ctx, target);
        };
        start();
    }

    void TearDown() override {
        // The base class goes first, so that the script side has released its objects before they
        // are counted. References held by the test body are already gone, as its locals end before
        // TearDown().
        ScriptFixture::TearDown();
        EXPECT_EQ(TestGadget::live, 0) << "a test leaked or over-released a native object";
        EXPECT_EQ(TestWidget::live, 0);
    }

    // A global makes the value reachable from script and so keeps it from being collected, until
    // the script overwrites it.
    void setGlobal(const char* name, JSValueRef value) { jsc::setPropertyByName(ctx(), global(), name, value); }
};

TEST_F(ScriptObjectTest, NewWrapperIsKeptForMoreThanFourSweepsThenReleased) {
    auto gadget = makeScriptObject<TestGadget>();
    JSValueRef wrapper = jsc::wrapNativeObject(ctx(), gadget.get());
    ASSERT_TRUE(JSValueIsObject(ctx(), wrapper));
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 1u);
    EXPECT_EQ(gadget->protectCount(), 1);
    EXPECT_EQ(gadget->refCount(), 3);  // creator, wrapper, recent list
    // A sweep compares the counter with the wrapper's stamp and then raises the counter. The stamp
    // is 0, so the fifth sweep sees 4 - 0, which is not more than 4, and the sixth sees 5 and
    // releases.
    for (int sweep = 1; sweep <= 5; ++sweep) {
        ScriptObject::sweepRecentWrappers();
        EXPECT_EQ(ScriptObject::recentWrapperCount(), 1u) << "sweep " << sweep;
    }
    ScriptObject::sweepRecentWrappers();
    EXPECT_EQ(ScriptObject::frameCounter(), 6u);
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 0u);
    EXPECT_EQ(gadget->protectCount(), 0);
    // The recent list has given back its reference and its protection. The creator and the wrapper
    // remain, and the wrapper still belongs to the object.
    EXPECT_EQ(gadget->refCount(), 2);
    EXPECT_EQ(gadget->wrapper(), JSValueToObject(ctx(), wrapper, nullptr));
}

TEST_F(ScriptObjectTest, HandingOutAgainOnlyRestampsTheWrapper) {
    auto gadget = makeScriptObject<TestGadget>();
    JSValueRef first = jsc::wrapNativeObject(ctx(), gadget.get());
    for (int i = 0; i < 3; ++i) ScriptObject::sweepRecentWrappers();
    EXPECT_EQ(jsc::wrapNativeObject(ctx(), gadget.get()), first);
    // Three sweeps brought the counter to 3, and handing the object out again copied that into the
    // stamp. The list still has one entry, not two.
    EXPECT_EQ(gadget->lastUsedFrame(), 3u);
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 1u);
    for (int i = 0; i < 5; ++i) ScriptObject::sweepRecentWrappers();  // counters 3..7: kept
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 1u);
    ScriptObject::sweepRecentWrappers();  // counter 8: 8 - 3 > 4
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 0u);
    EXPECT_EQ(jsc::wrapNativeObject(ctx(), gadget.get()), first);
    // An existing wrapper does not enter the recent list a second time; its stamp alone moves, to
    // 9 after 3 + 5 + 1 sweeps.
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 0u);
    EXPECT_EQ(gadget->lastUsedFrame(), 9u);
}

TEST_F(ScriptObjectTest, WrapperSurvivesCollectionWhileNativeCodeHoldsIt) {
    auto gadget = makeScriptObject<TestGadget>();
    // Taken before a wrapper exists, yet it must protect the wrapper as soon as there is one.
    ObjectRef<TestGadget> held(gadget.get());
    setGlobal("handed", jsc::wrapNativeObject(ctx(), gadget.get()));
    // tag lives on the wrapper and not on the native object, so reading 42 at the end proves that
    // the same wrapper survived. The script then drops its own reference.
    eval("handed.tag = 42; handed = null;");
    // Six sweeps end the recent list's hold, which leaves the protection of held as the one thing
    // keeping the wrapper.
    for (int i = 0; i < 6; ++i) ScriptObject::sweepRecentWrappers();
    ASSERT_EQ(ScriptObject::recentWrapperCount(), 0u);
    EXPECT_EQ(gadget->protectCount(), 1);
    collectGarbage();
    ASSERT_NE(gadget->wrapper(), nullptr);
    setGlobal("again", jsc::wrapNativeObject(ctx(), gadget.get()));
    EXPECT_EQ(evalNumber("again.tag"), 42);
}

TEST_F(ScriptObjectTest, CollectedWrapperDetachesItsNativeObject) {
    auto gadget = makeScriptObject<TestGadget>();
    jsc::wrapNativeObject(ctx(), gadget.get());
    for (int i = 0; i < 6; ++i) ScriptObject::sweepRecentWrappers();
    // The remaining two references are the creator's and the wrapper's. The loop below allows
    // several collections, since JavaScriptCore scans the stack conservatively and a stale pointer
    // there can keep an object for another round.
    EXPECT_EQ(gadget->refCount(), 2);
    // Nothing protects or references the wrapper any more.
    for (int attempt = 0; attempt < 5 && gadget->wrapper(); ++attempt) collectGarbage();
    EXPECT_EQ(gadget->wrapper(), nullptr);
    // Finalising the wrapper gives back its reference, which leaves the creator's.
    EXPECT_EQ(gadget->refCount(), 1);
    EXPECT_EQ(ScriptObject::boundObjectCount(), 0u);
}

TEST_F(ScriptObjectTest, ObjectMadeByScriptLivesExactlyAsLongAsItsWrapper) {
    eval("globalThis.g = new larch_native.Gadget(); g.value = 7;");
    TestGadget* gadget = nativeOf<TestGadget>("g");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->value, 7);
    // The wrapper is the sole owner. An object made by script skips the recent list, because the
    // script already holds the result.
    EXPECT_EQ(gadget->refCount(), 1);
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 0u);
    // poke adds its argument to value: 7 + 5 gives 12.
    EXPECT_EQ(evalNumber("g.poke(5)"), 12);
    eval("g = null;");
    for (int attempt = 0; attempt < 5 && TestGadget::live; ++attempt) collectGarbage();
    EXPECT_EQ(TestGadget::live, 0);
}

TEST_F(ScriptObjectTest, ArgumentOfTheWrongClassCountsAsNone) {
    auto widget = makeScriptObject<TestWidget>();
    auto plus = makeScriptObject<TestGadgetPlus>();
    JSValueRef widgetValue = jsc::wrapNativeObject(ctx(), widget.get());
    JSValueRef plusValue = jsc::wrapNativeObject(ctx(), plus.get());
    EXPECT_FALSE(jsc::toNativeObjectOf<TestGadget>(ctx(), widgetValue));
    EXPECT_FALSE(jsc::toNativeObjectOf<TestGadget>(ctx(), eval("({})")));
    // The global object has private data too, but it is the engine, so the lookup has to tell it
    // apart from a wrapped object.
    EXPECT_FALSE(jsc::toNativeObjectOf<TestGadget>(ctx(), eval("globalThis")));
    EXPECT_FALSE(jsc::toNativeObjectOf<TestGadget>(ctx(), JSValueMakeNumber(ctx(), 1)));
    // An object of the derived class counts as a Gadget, and the same native pointer comes back.
    EXPECT_EQ(jsc::toNativeObjectOf<TestGadget>(ctx(), plusValue).get(), plus.get());
    EXPECT_EQ(jsc::nativeObjectOf<TestGadget>(ctx(), plusValue), plus.get());
    EXPECT_FALSE(jsc::toNativeObjectOf<TestWidget>(ctx(), plusValue));

    // A method or accessor called on an object of another class does nothing.
    setGlobal("w", widgetValue);
    setGlobal("p", plusValue);
    // Calls Gadget's method with a Widget as this. The call must yield undefined and not treat the
    // Widget's memory as a Gadget.
    EXPECT_EQ(evalString("String(larch_native.Gadget.prototype.poke.call(w, 1))"), "undefined");
    EXPECT_EQ(evalNumber("p.value = 3; p.poke(1)"), 4);
    EXPECT_EQ(plus->pokes, 1);
}

TEST_F(ScriptObjectTest, PlainObjectsShareOneHolder) {
    eval("globalThis.plain = {}; globalThis.fn = function() {};");
    NativeRef<ScriptObject> first = jsc::toNativeObject(ctx(), eval("plain"));
    NativeRef<ScriptObject> second = jsc::toNativeObject(ctx(), eval("plain"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // The two references are first and second, so the holder has no other owner and goes when both
    // are gone.
    EXPECT_EQ(first->refCount(), 2);
    EXPECT_NE(first->as<CoreObject>(), nullptr);
    EXPECT_EQ(first->as<CoreFunction>(), nullptr);
    EXPECT_NE(jsc::toNativeObject(ctx(), eval("fn"))->as<CoreFunction>(), nullptr);
    EXPECT_FALSE(jsc::toNativeFunction(ctx(), eval("plain")));
    EXPECT_FALSE(jsc::toNativeObject(ctx(), eval("'text'")));
    // The global object is a plain object to native code (its private data is the engine).
    NativeRef<ScriptObject> globalHolder = jsc::toNativeObject(ctx(), eval("globalThis"));
    ASSERT_TRUE(globalHolder);
    EXPECT_NE(globalHolder->as<CoreObject>(), nullptr);
}

TEST_F(ScriptObjectTest, ObjectRefResetOfTheHeldObjectChangesNoCounter) {
    auto gadget = makeScriptObject<TestGadget>();
    ObjectRef<TestGadget> ref(gadget.get());
    EXPECT_EQ(gadget->refCount(), 2);
    EXPECT_EQ(gadget->protectCount(), 1);
    // The counts must stay at 2 and 1. Taking a new hold without giving back the old one would
    // make them 3 and 2.
    ref.reset(gadget.get());
    EXPECT_EQ(gadget->refCount(), 2);
    EXPECT_EQ(gadget->protectCount(), 1);
    ref.reset();
    EXPECT_EQ(gadget->refCount(), 1);
    EXPECT_EQ(gadget->protectCount(), 0);
}

TEST_F(ScriptObjectTest, InvokeReadsTheMethodAnewAndReportsExceptions) {
    auto gadget = makeScriptObject<TestGadget>();
    setGlobal("obj", jsc::wrapNativeObject(ctx(), gadget.get()));
    EXPECT_TRUE(ScriptObject::invoke(gadget.get(), kValueAuto, "missing").isUndefined());
    // The function checks this, so the result 4 shows that the object was passed as this and that
    // the argument 2 arrived; a wrong this would give -1.
    eval("obj.answer = function(a) { return this === obj ? a * 2 : -1; };");
    const ScriptValue two = ScriptValue::fromNumber(2);
    EXPECT_EQ(ScriptObject::invoke(gadget.get(), kValueNumber, "answer", {&two, 1}).number(), 4);
    // Replacing the property must take effect at the next call, so the method cannot be remembered
    // from the one before.
    eval("obj.answer = function(a) { return 'replaced ' + a; };");
    EXPECT_EQ(ScriptObject::invoke(gadget.get(), kValueAuto, "answer", {&two, 1}).toString(), "replaced 2");
    eval("obj.onError = function() { throw new Error('inside'); };");
    EXPECT_TRUE(ScriptObject::invokeAtom(gadget.get(), kValueAuto, jsc::kNameOnError).isUndefined());
    // The function has no name, which leaves two spaces after "at". The exception is reported and
    // the caller gets undefined.
    EXPECT_TRUE(logged("ERROR", "JS Error: Error: inside\n    at  (test.js:1:43)\n"));
    // This object has not been handed to script, so there is no wrapper on which to look up the
    // method.
    auto unwrapped = makeScriptObject<TestGadget>();
    EXPECT_TRUE(ScriptObject::invoke(unwrapped.get(), kValueAuto, "answer").isUndefined());
}

TEST_F(ScriptObjectTest, InvokeWhoseMethodGetterThrowsPrintsTheReadFailureAndReportsNothing) {
    auto gadget = makeScriptObject<TestGadget>();
    setGlobal("obj", jsc::wrapNativeObject(ctx(), gadget.get()));
    eval("var hits = 0; Object.defineProperty(obj, 'onCanplay', { get: function() { ++hits; "
         "throw new Error('getter boom'); } });");
    ::testing::internal::CaptureStdout();
    // Standard output is captured around this one call and released before the checks, so that
    // their failure messages are printed as usual.
    const ScriptValue result = ScriptObject::invoke(gadget.get(), kValueAuto, "onCanplay");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.isUndefined());
    // The method is read once per invoke; a second read would run the getter again and count 2.
    EXPECT_EQ(evalNumber("hits"), 1);
    EXPECT_NE(printed.find("Failed to get property\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Error: getter boom"), std::string::npos) << printed;
    // An exception in the getter goes to standard output alone, unlike one thrown by the method
    // itself, which is reported in the log.
    EXPECT_FALSE(log.has("ERROR", "getter boom"));
    for (const std::string& line : screenLog) EXPECT_EQ(line.find("getter boom"), std::string::npos) << line;
}

TEST_F(ScriptObjectTest, CoreFunctionCallsWithThisAndConvertsTheResult) {
    auto gadget = makeScriptObject<TestGadget>();
    gadget->value = 9;
    NativeRef<CoreFunction> function =
        jsc::toNativeFunction(ctx(), eval("(function(a, b) { return [this.value, a, b].join('-'); })"));
    const ScriptValue args[] = {ScriptValue::fromString("x"), ScriptValue::fromBool(true)};
    EXPECT_EQ(function->call(kValueString, gadget.get(), args).toString(), "9-x-true");
    // With no target, this is the global object, which has no value property. join() turns the
    // undefined into empty text, giving "-x-true".
    ScriptValue number = function->call(kValueNumber, nullptr, args);
    EXPECT_EQ(number.kind(), kValueNumber);
    EXPECT_EQ(number.number(), 0);  // "-x-true" is NaN, read as 0
}

TEST_F(ScriptObjectTest, EventListenersKeepOnePairPerListenerAndTarget) {
    NativeRef<CoreFunction> a = jsc::toNativeFunction(ctx(), eval("(function() {})"));
    NativeRef<CoreFunction> b = jsc::toNativeFunction(ctx(), eval("(function() {})"));
    auto target = makeScriptObject<TestGadget>();
    ScriptEventListeners listeners;
    listeners.add(a.get(), target.get());
    listeners.add(a.get(), target.get());
    // A null listener is ignored, and so is the repeated pair above it, which leaves one pair and
    // one protection on the target.
    listeners.add(nullptr, target.get());
    EXPECT_EQ(listeners.size(), 1u);
    EXPECT_EQ(target->protectCount(), 1);
    EXPECT_EQ(a->protectCount(), 2);  // its creation hold and the pair's
    // Removing a listener that was not added must leave the existing pair alone.
    listeners.remove(b.get(), target.get());
    EXPECT_EQ(listeners.size(), 1u);
    listeners.remove(a.get(), target.get());
    EXPECT_EQ(listeners.size(), 0u);
    EXPECT_EQ(target->protectCount(), 0);
    EXPECT_EQ(a->protectCount(), 1);
}

// JavaScriptCore callbacks are plain function pointers and cannot capture, so removeB and addC
// reach the test's locals through these three pointers. They are valid while the dispatch test's
// body runs.
ScriptEventListeners* gDispatchListeners;
CoreFunction* gDispatchB;
CoreFunction* gDispatchC;

TEST_F(ScriptObjectTest, DispatchSkipsPairsRemovedMeanwhileAndDefersNewOnes) {
    defineGlobalFunction("removeB", [](JSContextRef c, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
        gDispatchListeners->remove(gDispatchB, nullptr);
        return JSValueMakeUndefined(c);
    });
    defineGlobalFunction("addC", [](JSContextRef c, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
        gDispatchListeners->add(gDispatchC, nullptr);
        return JSValueMakeUndefined(c);
    });
    eval("globalThis.calls = [];");
    NativeRef<CoreFunction> a =
        jsc::toNativeFunction(ctx(), eval("(function(v) { calls.push('a' + v); removeB(); addC(); })"));
    NativeRef<CoreFunction> b = jsc::toNativeFunction(ctx(), eval("(function(v) { calls.push('b' + v); })"));
    NativeRef<CoreFunction> c = jsc::toNativeFunction(ctx(), eval("(function(v) { calls.push('c' + v); })"));
    ScriptEventListeners listeners;
    gDispatchListeners = &listeners;
    gDispatchB = b.get();
    gDispatchC = c.get();
    listeners.add(a.get(), nullptr);
    listeners.add(b.get(), nullptr);
    const ScriptValue one = ScriptValue::fromNumber(1);
    // a runs first, removes b before its turn and adds c, which has to wait for the next dispatch,
    // so this round records a1 alone. In the second round a finds b already gone and c already
    // there, then c runs, giving a2 and c2.
    listeners.dispatch({&one, 1});
    const ScriptValue two = ScriptValue::fromNumber(2);
    listeners.dispatch({&two, 1});
    EXPECT_EQ(evalString("calls.join()"), "a1,a2,c2");
    EXPECT_EQ(listeners.size(), 2u);
}

// What a game's gc() asks for: objects only their dropped wrappers held are deleted before it
// returns.
TEST_F(ScriptObjectTest, EngineGcFinalisesUnreachableWrappersAtOnce) {
    // The loop sits in a function so that no global refers to the objects once the call has
    // returned.
    eval("(function () { for (var i = 0; i < 10; ++i) new larch_native.Gadget(); })();");
    EXPECT_EQ(TestGadget::live, 10);
    engine().gc();
    EXPECT_EQ(TestGadget::live, 0);
}

// A cost replaces the one given before and leaves with its object; a collection is due once what
// was handed out since the last one passes the larger of a 64 MiB floor and what stayed live.
TEST_F(ScriptObjectTest, NativeMemoryCostDecidesWhenACollectionIsDue) {
    constexpr size_t kMiB = size_t{1} << 20;
    // Collecting first sets the handed-out amount back to zero. base takes in whatever cost is
    // already live, so the checks below measure differences from it.
    engine().gc();
    const size_t base = ScriptObject::liveNativeMemory();
    auto kept = makeScriptObject<TestGadget>();
    kept->setNativeMemoryCost(50 * kMiB);
    // Lowering a cost reduces the live amount to 40 MiB but does not take back what was handed
    // out, which stays at 50 MiB.
    kept->setNativeMemoryCost(40 * kMiB);
    EXPECT_EQ(kept->nativeMemoryCost(), 40 * kMiB);
    EXPECT_EQ(ScriptObject::liveNativeMemory(), base + 40 * kMiB);
    EXPECT_FALSE(ScriptObject::nativeMemoryCollectionDue());  // 50 MiB handed out
    {
        auto dropped = makeScriptObject<TestGadget>();
        dropped->setNativeMemoryCost(20 * kMiB);
        EXPECT_TRUE(ScriptObject::nativeMemoryCollectionDue());  // 70 MiB
    }
    EXPECT_EQ(ScriptObject::liveNativeMemory(), base + 40 * kMiB);
    engine().gc();
    EXPECT_FALSE(ScriptObject::nativeMemoryCollectionDue());

    // With more than the floor live, the budget is what stayed live.
    const size_t live = base + 100 * kMiB;
    kept->setNativeMemoryCost(live - base);
    engine().gc();
    auto more = makeScriptObject<TestGadget>();
    more->setNativeMemoryCost(live);
    // Handing out exactly the budget is not yet due; one byte more, below, tips it over.
    EXPECT_FALSE(ScriptObject::nativeMemoryCollectionDue());
    more->setNativeMemoryCost(live + 1);
    EXPECT_TRUE(ScriptObject::nativeMemoryCollectionDue());
    // Emptying both references deletes the objects, and their costs must leave the live amount
    // with them.
    more = {};
    kept = {};
    EXPECT_EQ(ScriptObject::liveNativeMemory(), base);
    engine().gc();
}

TEST_F(ScriptObjectTest, EngineDestroyDetachesBoundObjects) {
    auto gadget = makeScriptObject<TestGadget>();
    jsc::wrapNativeObject(ctx(), gadget.get());
    eval("globalThis.byScript = new larch_native.Gadget();");
    // One object was bound by handing it out, the other by the script's new.
    EXPECT_EQ(ScriptObject::boundObjectCount(), 2u);
    engine().destroy();
    EXPECT_EQ(ScriptObject::boundObjectCount(), 0u);
    EXPECT_EQ(ScriptObject::recentWrapperCount(), 0u);
    EXPECT_EQ(gadget->wrapper(), nullptr);
    // The wrapper and the recent list have both given back their references, so the creator's is
    // left and the object outlives the engine.
    EXPECT_EQ(gadget->refCount(), 1);
    EXPECT_EQ(TestGadget::live, 1);  // the script-made one went with its wrapper
}

}  // namespace
}  // namespace larch::testing
