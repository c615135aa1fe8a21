// Small native script classes for tests, declared by the engine's class convention: Gadget
// (constructible, methods and a value), GadgetPlus (derives from Gadget) and Widget (another
// class, not constructible). Live instances are counted.
#pragma once

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_binding.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_object.h"

namespace larch::testing {

class TestGadget : public ScriptObject {
public:
    static inline const ScriptTypeTag kTypeTag{"TestGadget", &ScriptObject::kTypeTag};
    // Counts TestGadgetPlus instances too, since they are built and destroyed through this class.
    static inline int live = 0;

    TestGadget() : TestGadget(kTypeTag) {}
    ~TestGadget() override { --live; }
    void createWrapper(JSContextRef ctx) override { jsc::createWrapper(ctx, scriptClass(), this); }

    // Adds the first argument to value and returns the sum without storing it, unlike add. pokes
    // records that the call reached native code.
    JSValueRef poke(JSContextRef ctx, size_t argc, const JSValueRef argv[]) {
        ++pokes;
        return jsc::makeNumber(ctx, value + jsc::toInt(ctx, jsc::argAt(ctx, argc, argv, 0)));
    }
    // A typed member for the argument layer's trampolines.
    int32_t add(int32_t by) { return value += by; }
    JSValueRef getValue(JSContextRef ctx) { return jsc::makeNumber(ctx, value); }
    void setValue(JSContextRef ctx, JSValueRef v) { value = jsc::toInt(ctx, v); }

    static JSClassRef scriptClass() {
        // Both tables end in an entry with a null name, which is how JavaScriptCore finds their
        // end.
        static const JSStaticValue values[] = {
            {"value", jsc::getter<TestGadget, &TestGadget::getValue>, jsc::setter<TestGadget, &TestGadget::setValue>, 0},
            {nullptr, nullptr, nullptr, 0}};
        static const JSStaticFunction functions[] = {{"poke", jsc::method<TestGadget, &TestGadget::poke>, 0},
                                                     {nullptr, nullptr, 0}};
        // A function-local static makes the class once, on first use, so every wrapper and
        // registration shares the same JSClassRef.
        static JSClassRef cls = jsc::makeClass({"Gadget", nullptr, values, functions});
        return cls;
    }
    // Script arguments are ignored, so a new gadget starts with value 0.
    static JSObjectRef construct(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
        return jsc::wrapNewObject(ctx, scriptClass(), makeScriptObject<TestGadget>());
    }
    static void registerClass(JSContextRef ctx, JSObjectRef target) {
        jsc::registerClass(ctx, target, scriptClass(), "Gadget", construct);
    }

    int value = 0;
    int pokes = 0;

protected:
    // Derived classes pass their own tag through here. The public constructor delegates to it as
    // well, so live goes up exactly once per object.
    explicit TestGadget(const ScriptTypeTag& tag) : ScriptObject(tag) { ++live; }
};

class TestGadgetPlus : public TestGadget {
public:
    // Links to the tag of TestGadget, which links to that of ScriptObject, so the tags mirror the
    // inheritance.
    static inline const ScriptTypeTag kTypeTag{"TestGadgetPlus", &TestGadget::kTypeTag};
    TestGadgetPlus() : TestGadget(kTypeTag) {}
    // This has to be overridden although the body looks the same: scriptClass() is static, so the
    // inherited version would wrap the object as a Gadget.
    void createWrapper(JSContextRef ctx) override { jsc::createWrapper(ctx, scriptClass(), this); }
    static JSClassRef scriptClass() {
        // Has no tables of its own; value and poke come from the parent class given here.
        static JSClassRef cls = jsc::makeClass({"GadgetPlus", TestGadget::scriptClass()});
        return cls;
    }
};

class TestWidget : public ScriptObject {
public:
    static inline const ScriptTypeTag kTypeTag{"TestWidget", &ScriptObject::kTypeTag};
    // Separate from the gadget counter, so the two classes can be checked independently.
    static inline int live = 0;
    TestWidget() : ScriptObject(kTypeTag) { ++live; }
    ~TestWidget() override { --live; }
    void createWrapper(JSContextRef ctx) override { jsc::createWrapper(ctx, scriptClass(), this); }
    static JSClassRef scriptClass() {
        static JSClassRef cls = jsc::makeClass({"Widget"});
        return cls;
    }
    static void registerClass(JSContextRef ctx, JSObjectRef target) {
        // The null in place of a construct callback is what keeps script from creating widgets.
        jsc::registerClass(ctx, target, scriptClass(), "Widget", nullptr);
    }
};

}  // namespace larch::testing
