// The shared argument layer against the real script engine: integer kinds by exact ECMAScript
// rules, byte kinds that refuse short arrays, class-checked object kinds, and trampolines that
// convert in script order.
#include "engine/core/script/script_args.h"
#include "tests/support/script_fixture.h"
#include "tests/engine/core/script/test_script_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

class ScriptArgsTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        // Has to follow start(), because it needs the context of the new engine.
        jsc::ScriptNumbers::detect(ctx());
        jsc::WrapperPrivate::forget();
        // mark(name, value) makes an object that notes its name in order when it is converted. It
        // has both valueOf and toString because number parameters ask for the first and text
        // parameters for the second, so order shows the sequence of conversions whatever the
        // kinds.
        eval("globalThis.order = [];"
             "globalThis.mark = (name, value) => ({valueOf() { order.push(name); return value; },"
             "                                     toString() { order.push(name); return String(value); }});");
    }

    // Reads one script value as a native parameter of type P would. The Arg dies on return, so
    // this suits results that stand on their own; the tests of spans and string views keep the Arg
    // alive in a local or within one expression.
    template <class P>
    auto read(const char* source) {
        return jsc::Arg<P>(ctx(), eval(source)).get();
    }
};

// One script expression and what it must give as a signed and as an unsigned 32-bit integer.
struct IntegerCase {
    const char* source;
    int32_t int32;
    uint32_t uint32;
};

// The rule is to drop the fraction, reduce modulo 2^32 and, for the signed kind, subtract 2^32
// from results of 2^31 or more. So -2147483649 + 4294967296 gives 2147483647, and 3000000000 -
// 4294967296 gives -1294967296. 2 ** 53 is a multiple of 2^32 and gives 0, while 2 ** 53 + 2 is
// the next double and leaves 2. A plain C++ cast of such values would be undefined behaviour.
constexpr IntegerCase kIntegerCases[] = {
    {"0", 0, 0},
    {"-0", 0, 0},
    {"2147483647", 2147483647, 2147483647u},
    {"2147483648", INT32_MIN, 2147483648u},
    {"-2147483648", INT32_MIN, 2147483648u},
    {"-2147483649", 2147483647, 2147483647u},
    {"4294967295", -1, 4294967295u},
    {"4294967296", 0, 0},
    {"4294967297", 1, 1},
    {"-1", -1, 4294967295u},
    {"1.9", 1, 1},
    {"-1.9", -1, 4294967295u},
    {"NaN", 0, 0},
    {"Infinity", 0, 0},
    {"-Infinity", 0, 0},
    {"2 ** 53", 0, 0},
    {"2 ** 53 + 2", 2, 2},
    {"-(2 ** 53)", 0, 0},
    {"1e300", 0, 0},
    {"'12'", 12, 12},
    {"'x'", 0, 0},
    {"true", 1, 1},
    {"null", 0, 0},
    {"undefined", 0, 0},
    {"({valueOf() { return 3000000000; }})", -1294967296, 3000000000u},
};

TEST_F(ScriptArgsTest, IntegersFollowToInt32AndToUint32) {
    for (const IntegerCase& c : kIntegerCases) {
        EXPECT_EQ(read<int32_t>(c.source), c.int32) << c.source;
        EXPECT_EQ(read<uint32_t>(c.source), c.uint32) << c.source;
    }
}

// Globals carry the result out, because the trampoline takes its function as a template argument
// and such a function cannot capture. Both start at 7, which no case expects, so a call that did
// not run is not mistaken for the zeros of the first case.
int32_t gLastInt = 7;
uint32_t gLastUint = 7;
void recordIntegers(int32_t value, uint32_t unsignedValue) {
    gLastInt = value;
    gLastUint = unsignedValue;
}

TEST_F(ScriptArgsTest, TrampolinesConvertIntegersByTheSameRules) {
    defineGlobalFunction("record", jsc::Forward<&recordIntegers>::call);
    for (const IntegerCase& c : kIntegerCases) {
        // The expression is written twice so that each parameter converts a value of its own.
        eval(std::string("record(") + c.source + ", " + c.source + ")");
        EXPECT_EQ(gLastInt, c.int32) << c.source;
        EXPECT_EQ(gLastUint, c.uint32) << c.source;
    }
    // Missing arguments read undefined.
    eval("record()");
    // The last case left other numbers here, so the zeros show that the call ran and read
    // undefined as 0.
    EXPECT_EQ(gLastInt, 0);
    EXPECT_EQ(gLastUint, 0u);
}

TEST_F(ScriptArgsTest, OffsetsAndFloatsSaturateAndReadNaNAsZero) {
    struct Case {
        const char* source;
        int64_t offset;
        float real;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Unlike the 32-bit kinds, which wrap, offsets stop at the ends of their range: 2 ** 63 is one
    // more than INT64_MAX and gives INT64_MAX. Floats beyond their range, such as 1e39 against a
    // largest value of about 3.4e38, become infinity with the sign kept.
    const Case cases[] = {
        {"NaN", 0, 0},
        {"1.9", 1, 1.9f},
        {"2 ** 40", int64_t{1} << 40, 1099511627776.0f},
        {"2 ** 63", INT64_MAX, 9223372036854775808.0f},
        {"-(2 ** 64)", INT64_MIN, -18446744073709551616.0f},
        {"1e39", INT64_MAX, inf},
        {"-1e39", INT64_MIN, -inf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read<int64_t>(c.source), c.offset) << c.source;
        EXPECT_EQ(read<float>(c.source), c.real) << c.source;
    }
}

TEST_F(ScriptArgsTest, TextsAndFlags) {
    EXPECT_EQ(read<std::string>("'t\\u00e9'"), "t\xc3\xa9");
    EXPECT_EQ(read<std::string>("12.5"), "12.5");
    EXPECT_EQ(read<std::string>("undefined"), "undefined");
    EXPECT_EQ(read<std::string>("null"), "null");
    // A null value reference stands for an argument that was not passed and reads as undefined
    // does.
    EXPECT_EQ(jsc::Arg<std::string_view>(ctx(), nullptr).get(), "undefined");
    EXPECT_TRUE(read<bool>("1.5"));
    EXPECT_FALSE(read<bool>("NaN"));
    EXPECT_FALSE(read<bool>("-0"));
    // A string is true by its length alone, so '0' is true and the empty string below is false.
    EXPECT_TRUE(read<bool>("'0'"));
    EXPECT_FALSE(read<bool>("''"));
    EXPECT_TRUE(read<bool>("({})"));
}

TEST_F(ScriptArgsTest, ShortArraysAreRefusedAndLeftUntouched) {
    struct Case {
        const char* source;
        // Counted in bytes, not elements: a Uint16Array of 8 elements satisfies 16.
        size_t needed;
        bool accepted;
    };
    // In the third case the buffer has exactly 16 bytes from offset 8 on, but the view covers 8 of
    // them, so the request must be refused. A plain list counts one byte for each item.
    const Case cases[] = {
        {"new Uint8Array(8).fill(7)", 16, false},
        {"new Uint8Array(16).fill(7)", 16, true},
        {"new Uint8Array(new ArrayBuffer(24), 8, 8).fill(7)", 16, false},
        {"new Uint16Array(8).fill(7)", 16, true},
        {"new Uint8Array(new ArrayBuffer(4)).fill(7).buffer", 5, false},
        {"[7, 7, 7]", 4, false},
        {"[7, 7, 7, 7]", 4, true},
        {"7", 1, false},
    };
    for (const Case& c : cases) {
        eval(std::string("globalThis.out = ") + c.source + ";");
        // Reads the whole buffer behind a view, so a write outside the view would show as well.
        // Lists and bare buffers have no buffer property and are read directly; the number 7 just
        // makes seven zeros both times.
        const std::string before = evalString("Array.from(new Uint8Array(out.buffer || out)).join()");
        {
            // The block ends the argument's life before the array is read again. A plain list has
            // no bytes to point at, so what was written must have been copied back into it by
            // then.
            OutByteArrayArg arg(ctx(), eval("out"));
            uint8_t* bytes = arg.bytesFor(c.needed);
            EXPECT_EQ(bytes != nullptr, c.accepted) << c.source;
            // Differs from the 7 that fills the arrays, so an accepted write shows in the
            // comparison.
            if (bytes) bytes[0] = 1;
        }
        const std::string after = evalString("Array.from(new Uint8Array(out.buffer || out)).join()");
        if (c.accepted) EXPECT_NE(after, before) << c.source;
        else EXPECT_EQ(after, before) << c.source;
    }
}

TEST_F(ScriptArgsTest, ByteKindsSeeTheViewNotTheBuffer) {
    // Each byte holds its own index, so the values tell which part of the buffer a span covers.
    eval("globalThis.buffer = new ArrayBuffer(16); new Uint8Array(buffer).forEach((_, i, a) => a[i] = i);");
    // Offset 4 and length 3 must give the bytes 4, 5 and 6. The argument is a named local because
    // the span refers to memory it may have to keep.
    const jsc::Arg<std::span<const uint8_t>> view(ctx(), eval("new Uint8Array(buffer, 4, 3)"));
    ASSERT_EQ(view.get().size(), 3u);
    EXPECT_EQ(view.get()[0], 4);
    EXPECT_EQ(view.get()[2], 6);
    EXPECT_EQ(jsc::Arg<std::span<const uint8_t>>(ctx(), eval("buffer")).get().size(), 16u);
    // None of these is a source of bytes: for this kind a plain list is not converted, though the
    // number kinds below do accept one.
    for (const char* none : {"[1, 2]", "'bytes'", "undefined", "new BigInt64Array(2)"})
        EXPECT_TRUE(jsc::Arg<std::span<const uint8_t>>(ctx(), eval(none)).get().empty()) << none;
    // A list of another element kind is read as a sequence of numbers, as a browser reads it.
    const jsc::Arg<std::span<const float>> fromInts(ctx(), eval("new Int32Array([3, -4])"));
    EXPECT_EQ(std::vector<float>(fromInts.get().begin(), fromInts.get().end()), (std::vector<float>{3, -4}));
    const jsc::Arg<std::span<const int32_t>> fromFloats(ctx(), eval("new Float32Array([2.5, -1.5])"));
    EXPECT_EQ(std::vector<int32_t>(fromFloats.get().begin(), fromFloats.get().end()), (std::vector<int32_t>{2, -1}));
    // BigInt elements do not convert to Number in ECMAScript, so the list counts as none.
    EXPECT_TRUE(jsc::Arg<std::span<const float>>(ctx(), eval("new BigInt64Array(2)")).get().empty());
    // Items follow the same integer rule as single arguments: 2147483648 wraps to INT32_MIN, -1.5
    // loses its fraction and NaN becomes 0.
    const jsc::Arg<std::span<const int32_t>> ints(ctx(), eval("[2147483648, -1.5, NaN]"));
    EXPECT_EQ(std::vector<int32_t>(ints.get().begin(), ints.get().end()), (std::vector<int32_t>{INT32_MIN, -1, 0}));
}

TEST_F(ScriptArgsTest, AnObjectOfAnotherClassCountsAsNone) {
    TestGadget::registerClass(ctx(), global());
    TestWidget::registerClass(ctx(), global());
    auto widget = makeScriptObject<TestWidget>();
    // An object of a derived class must pass where its base is asked for, with the same native
    // pointer as the result.
    auto plus = makeScriptObject<TestGadgetPlus>();
    jsc::setPropertyByName(ctx(), global(), "widget", jsc::wrapNativeObject(ctx(), widget.get()));
    jsc::setPropertyByName(ctx(), global(), "plus", jsc::wrapNativeObject(ctx(), plus.get()));
    eval("globalThis.gadget = new Gadget();");
    EXPECT_NE(read<TestGadget*>("gadget"), nullptr);
    EXPECT_EQ(read<TestGadget*>("plus"), plus.get());
    // Includes the constructor itself, which is not an instance of its class.
    for (const char* none : {"widget", "({})", "Gadget", "7", "null", "undefined", "'gadget'"})
        EXPECT_EQ(read<TestGadget*>(none), nullptr) << none;
    EXPECT_EQ(read<TestWidget*>("widget"), widget.get());
    EXPECT_EQ(read<TestWidget*>("gadget"), nullptr);
}

TEST_F(ScriptArgsTest, AMemberRunsOnlyOnAThisOfItsClass) {
    TestGadget::registerClass(ctx(), global());
    auto widget = makeScriptObject<TestWidget>();
    auto plus = makeScriptObject<TestGadgetPlus>();
    jsc::setPropertyByName(ctx(), global(), "widget", jsc::wrapNativeObject(ctx(), widget.get()));
    jsc::setPropertyByName(ctx(), global(), "plus", jsc::wrapNativeObject(ctx(), plus.get()));
    // As a plain global the member can be called on a this of the test's choosing.
    defineGlobalFunction("add", jsc::Forward<&TestGadget::add>::call);
    eval("globalThis.gadget = new Gadget(); gadget.value = 5;");
    EXPECT_EQ(evalString("String(add.call(gadget, 2))"), "7");
    EXPECT_EQ(evalString("String(add.call(plus, 3))"), "3");
    // A wrong this ends the call quietly: the result is undefined and nothing is thrown.
    for (const char* other : {"widget", "({})", "undefined"})
        EXPECT_EQ(evalString(std::string("String(add.call(") + other + ", 2))"), "undefined") << other;
    EXPECT_EQ(evalString("String(add(2))"), "undefined");
    // 5 + 2 from the one accepted call on this gadget; the refused calls changed nothing.
    EXPECT_EQ(evalNumber("gadget.value"), 7);
}

// C++ leaves the order in which a call's arguments are evaluated unspecified, so a trampoline that
// converted them inside the call could run page code out of order. Seven mixed kinds make a wrong
// order visible.
void takeMany(int32_t, float, std::string_view, double, uint32_t, int64_t, std::string) {}

TEST_F(ScriptArgsTest, ArgumentsConvertInScriptOrder) {
    defineGlobalFunction("many", jsc::Forward<&takeMany>::call);
    eval("many(mark('a', 1), mark('b', 2), mark('c', 3), mark('d', 4), mark('e', 5), mark('f', 6), mark('g', 7));");
    EXPECT_EQ(evalString("order.join()"), "a,b,c,d,e,f,g");
}

// A handler that chooses its form by the argument count and then reads the list in one step. Any
// other count returns null, which the script sees as undefined.
JSValueRef readForms(const jsc::ScriptArgs& args) {
    if (args.count() == 3) {
        // For the call below, 2147483649 wraps to -2147483647, the text is x and 3.5 is cut to 3,
        // which joins to "-2147483647x3".
        auto three = args.readList<jsc::ArgList<int32_t, std::string, float>>();
        return jsc::makeScriptString(args.ctx(), std::to_string(three.get<0>()) + three.get<1>() +
                                                     std::to_string(static_cast<int>(three.get<2>())));
    }
    return nullptr;
}

TEST_F(ScriptArgsTest, HandWrittenRowsReadListsInScriptOrder) {
    defineGlobalFunction("forms", jsc::forwardArgs<readForms>);
    EXPECT_EQ(evalString("forms(mark('a', 2147483649), mark('b', 'x'), mark('c', 3.5))"), "-2147483647x3");
    EXPECT_EQ(evalString("order.join()"), "a,b,c");
    EXPECT_EQ(evalString("String(forms(1))"), "undefined");
}

// Counts the operations that really ran; it is cleared before each case.
int gManyRan = 0;
void countMany(int32_t, std::string_view, double, int64_t, bool, std::string) { ++gManyRan; }

JSValueRef readTwo(const jsc::ScriptArgs& args) {
    auto two = args.readList<jsc::ArgList<std::string, float>>();
    // Must come before the values are used: after a failed conversion they are not the caller's
    // arguments. Returning here leaves the exception to reach the script.
    if (args.threw()) return nullptr;
    ++gManyRan;
    return jsc::makeScriptString(args.ctx(), two.get<0>());
}

// A page's toString or valueOf that throws ends the call as in a browser: the exception reaches
// the caller, the operation does not run and the arguments after it are not converted.
TEST_F(ScriptArgsTest, AConversionThatThrowsEndsTheCallWithItsException) {
    defineGlobalFunction("many", jsc::Forward<&countMany>::call);
    defineGlobalFunction("two", jsc::forwardArgs<readTwo>);
    // bad(name) notes its name and then throws it. attempt(f) empties order, runs f and answers
    // "message|conversions", with none as the message when nothing was thrown.
    eval("globalThis.bad = (name) => ({valueOf() { order.push(name); throw new Error(name); },"
         "                             toString() { order.push(name); throw new Error(name); }});"
         "globalThis.attempt = (f) => { order.length = 0; try { f(); return 'none|' + order.join(); }"
         "                              catch (e) { return e.message + '|' + order.join(); } };");
    struct Case {
        const char* call;
        const char* seen;
        int ran;
    };
    // In the second case a converts, b throws, and c and f are not touched, hence "b|a,b". The
    // boolean parameter runs no page code, so bad('e') passes unnoticed and f is the first to
    // throw. A symbol fails with the engine's own error, which leaves the list of names empty.
    const Case cases[] = {
        {"many(bad('a'), 's', 1, 1, true, 's')", "a|a", 0},
        {"many(mark('a', 1), bad('b'), mark('c', 1), 1, true, mark('f', 1))", "b|a,b", 0},
        {"many(1, 's', bad('c'), mark('d', 1))", "c|c", 0},
        {"many(1, 's', 1, bad('d'))", "d|d", 0},
        {"many(1, 's', 1, 1, bad('e'), bad('f'))", "f|f", 0},  // truthiness never converts
        {"many(1, 's', 1, 1, true, Symbol('s'))", "Cannot convert a symbol to a string|", 0},
        {"many(mark('a', 1), mark('b', 's'), mark('c', 1), mark('d', 1), true, mark('f', 's'))", "none|a,b,c,d,f", 1},
        {"two(bad('a'), mark('b', 1))", "a|a", 0},
        {"two(mark('a', 's'), bad('b'))", "b|a,b", 0},
        {"two('s', 1)", "none|", 1},
    };
    for (const Case& c : cases) {
        gManyRan = 0;
        EXPECT_EQ(evalString(std::string("attempt(() => ") + c.call + ")"), c.seen) << c.call;
        EXPECT_EQ(gManyRan, c.ran) << c.call;
    }
}

// One function for each kind of result that a trampoline must hand back.
struct Results {
    static bool yes() { return true; }
    static uint32_t big() { return 4294967295u; }
    static int32_t negative() { return -3; }
    static double half() { return 0.5; }
    static std::optional<std::string> none() { return std::nullopt; }
    static std::optional<std::string> some() { return "s"; }
    static void nothing() {}
};

TEST_F(ScriptArgsTest, ResultsKeepTheirKinds) {
    defineGlobalFunction("yes", jsc::Forward<&Results::yes>::call);
    defineGlobalFunction("big", jsc::Forward<&Results::big>::call);
    defineGlobalFunction("negative", jsc::Forward<&Results::negative>::call);
    defineGlobalFunction("half", jsc::Forward<&Results::half>::call);
    defineGlobalFunction("none", jsc::Forward<&Results::none>::call);
    defineGlobalFunction("some", jsc::Forward<&Results::some>::call);
    defineGlobalFunction("nothing", jsc::Forward<&Results::nothing>::call);
    // 4294967295 must not come back as -1, which is what it would be if it passed through a signed
    // integer. An empty optional becomes null, while a void function gives undefined.
    EXPECT_EQ(evalString("[yes(), big(), negative(), half(), none(), some(), nothing()].map(String).join()"),
              "true,4294967295,-3,0.5,null,s,undefined");
    // String() shows null and the text 'null' alike, so typeof settles that these are the real
    // null and undefined.
    EXPECT_EQ(evalString("typeof none() + ',' + typeof nothing()"), "object,undefined");
}

}  // namespace
}  // namespace larch::testing
