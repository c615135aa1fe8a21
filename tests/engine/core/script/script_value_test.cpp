/*
 * Checks the native tagged value ScriptValue, first by itself and then through the jsc conversions
 * between it and script. The ScriptValue suite works without a script context, while the fixture
 * suite evaluates source text in a started engine. Data crosses in both directions there: script
 * results are read natively, and native results are stored as globals so that script can inspect
 * them. The later tests cover the argument holders, where scope matters, because an output holder
 * must be destroyed before script can see what was written to a plain array.
 */
#include "engine/core/script/typed_array_args.h"
#include "tests/support/script_fixture.h"
#include "tests/engine/core/script/test_script_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

TEST(ScriptValue, ReadsByKind) {
    // Numbers print with six decimals here, while the same kind of number sent through script
    // prints in script form, as 2.5 does in NativeValuesBecomeScriptValues.
    EXPECT_EQ(ScriptValue::fromNumber(1.5).toString(), "1.500000");
    EXPECT_EQ(ScriptValue().toString(), "undefined");
    EXPECT_EQ(ScriptValue::fromBool(true).toString(), "true");
    EXPECT_EQ(ScriptValue::fromString("abc").toString(), "abc");
    EXPECT_EQ(ScriptValue::fromObject(nullptr).toString(), "null");
    // A predefined name has no text on the native side. It becomes readable only after
    // jsc::toJSValue turns it into a script string.
    EXPECT_EQ(ScriptValue::fromPredefinedName(3).toString(), "");
    EXPECT_EQ(ScriptValue::fromString("2.5x").toDouble(), 2.5);
    EXPECT_EQ(ScriptValue::fromBool(true).toDouble(), 0);

    // A null text is script null.
    ScriptValue nullText = ScriptValue::fromString(nullptr);
    // Null has no kind of its own. It is an object value with a null pointer, so code that sees
    // kValueObject must still check object().
    EXPECT_EQ(nullText.kind(), kValueObject);
    EXPECT_EQ(nullText.object(), nullptr);

    struct Case {
        ScriptValue value;
        bool isTrue;
    };
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // These rules are not those of script truthiness. The text "1" is false, a buffer counts by
    // its byte length (0 false, 4 true) even though both are made from the same pointer, and
    // predefined name 0 is false while 2 is true.
    Case cases[] = {
        {ScriptValue(), false},
        {ScriptValue::fromNumber(0), false},
        {ScriptValue::fromNumber(-0.5), true},
        {ScriptValue::fromBool(false), false},
        {ScriptValue::fromBool(true), true},
        {ScriptValue::fromString("1"), false},
        {ScriptValue::fromObject(nullptr), false},
        {ScriptValue::fromBuffer(kValueUint8Buffer, bytes, 0), false},
        {ScriptValue::fromBuffer(kValueUint8Buffer, bytes, 4), true},
        {ScriptValue::fromPredefinedName(0), false},
        {ScriptValue::fromPredefinedName(2), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].value.isTrue(), cases[i].isTrue) << i;
}

TEST(ScriptValue, BuffersKnowTheirElementsAndOwnership) {
    const double numbers[3] = {1, 2, 3};
    ScriptValue owned = ScriptValue::fromBuffer(kValueFloat64Buffer, numbers, sizeof numbers);
    // The type word carries the element kind and the ownership flag together, so comparing it with
    // a bare kind would fail for a buffer; kind() is the call for that.
    EXPECT_EQ(owned.typeWord(), kValueFloat64Buffer | kValueOwnsBuffer);
    // length() counts elements and byteLength() counts bytes: three doubles of 8 bytes give 3 and
    // 24.
    EXPECT_EQ(owned.length(), 3u);
    EXPECT_EQ(owned.byteLength(), 24u);
    // Without the adopt argument the bytes are copied, so the address differs while the contents
    // match.
    EXPECT_NE(owned.bytes(), numbers);
    EXPECT_EQ(std::memcmp(owned.bytes(), numbers, sizeof numbers), 0);

    // Adopted blocks are freed by the value; borrowed bytes never are (these are static).
    static int16_t shared[4] = {1, -2, 3, -4};
    {
        // The size is an element count here, but a byte count in fromBuffer. Four int16 elements
        // make 8 bytes, and the 8 bytes given below make two uint32 elements.
        ScriptValue borrowed = ScriptValue::fromBorrowedBuffer(kValueInt16Buffer, shared, 4);
        EXPECT_EQ(borrowed.typeWord(), kValueInt16Buffer | kValueBorrowedBuffer);
        EXPECT_EQ(borrowed.byteLength(), 8u);
        // The block comes from malloc because ownership passes to the value through the final true
        // argument. The test must not free it as well.
        void* block = std::malloc(8);
        ScriptValue adopted = ScriptValue::fromBuffer(kValueUint32Buffer, block, 8, true);
        EXPECT_EQ(adopted.bytes(), block);
        EXPECT_EQ(adopted.length(), 2u);
    }
    EXPECT_EQ(shared[1], -2);

    ScriptValue moved = std::move(owned);
    // Moving leaves the source undefined, so the buffer keeps exactly one owner and is not
    // released twice.
    EXPECT_TRUE(owned.isUndefined());
    EXPECT_EQ(moved.length(), 3u);
}

// Each object starts with one reference, held by its local pointer. The single value raises a to 2
// and the array raises a to 3 and b to 2; the null entry in the middle is accepted. protectCount
// stays 0, as native values take plain references only.
TEST(ScriptValue, ObjectValuesHoldPlainReferences) {
    auto a = makeScriptObject<TestGadget>();
    auto b = makeScriptObject<TestGadget>();
    {
        ScriptValue one = ScriptValue::fromObject(a.get());
        EXPECT_EQ(a->refCount(), 2);
        EXPECT_EQ(one.toString(), "[Object]");
        ScriptObject* list[] = {a.get(), nullptr, b.get()};
        ScriptValue array = ScriptValue::fromObjectArray(list, 3);
        EXPECT_EQ(array.typeWord(), 0x170u);
        EXPECT_EQ(a->refCount(), 3);
        EXPECT_EQ(b->refCount(), 2);
        EXPECT_EQ(a->protectCount(), 0);
    }
    // Both values have left scope, so only the references of the local pointers remain.
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->refCount(), 1);
}

TEST(ScriptValue, EcmaIntegerConversionsAreExact) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t int32;
        uint32_t uint32;
    };
    // The fraction is dropped toward zero, the result is taken modulo 2^32, and for int32 anything
    // from 2^31 up has 2^32 subtracted. So 3e9 stays 3000000000 unsigned but becomes 3000000000 -
    // 4294967296 = -1294967296 signed, and -1.9 becomes -1, which is 4294967295 unsigned. NaN and
    // the infinities give 0.
    const Case cases[] = {
        {std::nan(""), 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {1.9, 1, 1},
        {-1.9, -1, 4294967295u},
        {-0.0, 0, 0},
        {2147483647.5, 2147483647, 2147483647u},
        {2147483648.0, -2147483647 - 1, 2147483648u},
        {-2147483649.0, 2147483647, 2147483647u},
        {4294967296.0 + 5, 5, 5},
        {3e9, -1294967296, 3000000000u},
        {9223372036854775808.0, 0, 0},   // 2^63
        {1e300, 0, 0},                   // a multiple of 2^32
        {-4294967297.0, -1, 4294967295u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ecmaToInt32(c.value), c.int32) << c.value;
        EXPECT_EQ(ecmaToUint32(c.value), c.uint32) << c.value;
    }
}

// Starts the engine after the base set-up and before each test body, so the tests can evaluate
// script at once.
class ScriptValueConversionTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
    }
};

TEST_F(ScriptValueConversionTest, BindingReadsOfArguments) {
    struct Case {
        const char* source;
        double number;
        int32_t integer;
        float single;
        bool boolean;
        const char* text;
    };
    // undefined reads as the number 0, not NaN as in script. Text that is no number stays NaN as a
    // double but becomes 0 as an integer or a float. 1e300 is beyond the float range and becomes
    // infinity, while its integer is 0 because it is a multiple of 2^32.
    const Case cases[] = {
        {"undefined", 0, 0, 0, false, "undefined"},
        {"null", 0, 0, 0, false, "null"},
        {"true", 1, 1, 1, true, "true"},
        {"false", 0, 0, 0, false, "false"},
        {"'12'", 12, 12, 12, true, "12"},
        {"'x'", std::nan(""), 0, 0, true, "x"},
        {"NaN", std::nan(""), 0, 0, false, "NaN"},
        {"-2.75", -2.75, -2, -2.75f, true, "-2.75"},
        {"3e9", 3e9, -1294967296, 3e9f, true, "3000000000"},
        {"Infinity", INFINITY, 0, INFINITY, true, "Infinity"},
        {"1e300", 1e300, 0, INFINITY, true, "1e+300"},
        {"'h\\u00e9\\ud83d\\ude00'", std::nan(""), 0, 0, true, "h\xc3\xa9\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        JSValueRef value = eval(std::string("(") + c.source + ")");
        const double number = jsc::toDouble(ctx(), value);
        // NaN is unequal to itself, so EXPECT_EQ would fail even for the right result.
        if (std::isnan(c.number)) EXPECT_TRUE(std::isnan(number)) << c.source;
        else EXPECT_EQ(number, c.number) << c.source;
        EXPECT_EQ(jsc::toInt(ctx(), value), c.integer) << c.source;
        // toLong is held to the same 32-bit results as toInt: 3e9 wraps to -1294967296 here too.
        EXPECT_EQ(jsc::toLong(ctx(), value), c.integer) << c.source;
        EXPECT_EQ(jsc::toFloat(ctx(), value), c.single) << c.source;
        EXPECT_EQ(jsc::toBoolean(ctx(), value), c.boolean) << c.source;
        EXPECT_EQ(jsc::toStdString(ctx(), value), c.text) << c.source;
    }
    // A null value reference, as opposed to a script null, reads as undefined.
    EXPECT_EQ(jsc::argToString(ctx(), nullptr), "undefined");
    EXPECT_EQ(jsc::toStdString(ctx(), jsc::makeJSString(ctx(), "h\xc3\xa9\xf0\x9f\x98\x80")),
              "h\xc3\xa9\xf0\x9f\x98\x80");
}

// Texts read from script and made for it, on both sides of the short ASCII form: zero bytes, a
// text one past the short length, wide characters and lone surrogates (U+FFFD, as a browser
// encodes them) all keep their meaning.
TEST_F(ScriptValueConversionTest, TextsKeepTheirCharactersWhateverTheirForm) {
    const std::string longAscii(300, 'a');
    // Script length counts UTF-16 units, not bytes: the emoji takes four UTF-8 bytes but has
    // length 2, and a lone surrogate becomes three bytes with length 1. The literal before "b" is
    // split because b is a hex digit and would otherwise be taken into the \xbd escape.
    const struct {
        std::string source;
        std::string text;
        double madeLength;  // of the text made back into a script string
    } cases[] = {
        {"''", "", 0},
        {"'k12'", "k12", 3},
        {"'a\\u0000b'", std::string("a\0b", 3), 3},
        {"'h\\u00e9llo'", "h\xc3\xa9llo", 5},
        {"'\\uD83D\\uDE00'", "\xf0\x9f\x98\x80", 2},
        {"'a\\uDC00b'", "a\xef\xbf\xbd" "b", 3},
        {"'\\uD800x'", "\xef\xbf\xbdx", 2},
        {"'" + std::string(255, 'b') + "'", std::string(255, 'b'), 255},
        {"'" + std::string(256, 'c') + "'", std::string(256, 'c'), 256},
        {"'" + longAscii + "'", longAscii, 300},
        {"'" + longAscii + "\\u00e9'", longAscii + "\xc3\xa9", 301},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsc::toStdString(ctx(), eval(c.source.c_str())), c.text) << c.source;
        // Made back into a script string, the text has the length and characters it had.
        jsc::setPropertyByName(ctx(), global(), "made", jsc::makeJSString(ctx(), c.text));
        EXPECT_EQ(evalNumber("made.length"), c.madeLength) << c.source;
        EXPECT_EQ(jsc::toStdString(ctx(), eval("made")), c.text) << c.source;
    }
}

TEST_F(ScriptValueConversionTest, AutomaticConversionFromScript) {
    ScriptValue number = jsc::toScriptValue(ctx(), eval("2.5"), kValueAuto);
    EXPECT_EQ(number.kind(), kValueNumber);
    EXPECT_EQ(number.number(), 2.5);
    // Automatic conversion turns NaN into 0, but the next line shows that it keeps the sign of -0.
    // signbit is needed there because -0 == 0.
    EXPECT_EQ(jsc::toScriptValue(ctx(), eval("NaN"), kValueAuto).number(), 0);
    EXPECT_TRUE(std::signbit(jsc::toScriptValue(ctx(), eval("-0"), kValueAuto).number()));
    EXPECT_TRUE(jsc::toScriptValue(ctx(), eval("undefined"), kValueAuto).isUndefined());
    EXPECT_TRUE(jsc::toScriptValue(ctx(), nullptr, kValueAuto).isUndefined());
    ScriptValue null = jsc::toScriptValue(ctx(), eval("null"), kValueAuto);
    EXPECT_EQ(null.kind(), kValueObject);
    EXPECT_EQ(null.object(), nullptr);
    EXPECT_EQ(jsc::toScriptValue(ctx(), eval("'t\\u00e9'"), kValueAuto).toString(), "t\xc3\xa9");
    EXPECT_EQ(jsc::toScriptValue(ctx(), eval("false"), kValueAuto).typeWord(), kValueBoolean);
    ScriptValue object = jsc::toScriptValue(ctx(), eval("({})"), kValueAuto);
    ASSERT_NE(object.object(), nullptr);
    // A plain script object arrives as a CoreObject, so native code gets an object it can hold.
    EXPECT_NE(object.object()->as<CoreObject>(), nullptr);
    // Naming a wanted kind forces a conversion, where kValueAuto follows the script type. The same
    // ({}) becomes text here, and '7' becomes a number below.
    EXPECT_EQ(jsc::toScriptValue(ctx(), eval("({})"), kValueString).toString(), "[object Object]");
    EXPECT_EQ(jsc::toScriptValue(ctx(), eval("'7'"), kValueNumber).number(), 7);
    EXPECT_TRUE(jsc::toScriptValue(ctx(), eval("0"), 0x42).isUndefined());
}

TEST_F(ScriptValueConversionTest, TypedArraysAreReadInPlaceWithTheirOffset) {
    // The view starts at byte 4 and covers three 2-byte elements. Keeping buffer and view as
    // globals keeps them reachable while the test uses raw pointers into their memory.
    eval("globalThis.buffer = new ArrayBuffer(16);"
         "globalThis.view = new Uint16Array(buffer, 4, 3);"
         "view[0] = 0x1111; view[2] = 0x3333;");
    const jsc::TypedBytes whole = jsc::typedBytes(ctx(), eval("buffer"));
    ASSERT_NE(whole.data, nullptr);
    EXPECT_EQ(whole.byteLength, 16u);
    ScriptValue view = jsc::toScriptValue(ctx(), eval("view"), kValueAuto);
    EXPECT_EQ(view.typeWord(), kValueUint16Buffer | kValueBorrowedBuffer);
    EXPECT_EQ(view.length(), 3u);
    // The view's own offset must be included. Without it, elements[0] would read byte 0 of the
    // buffer instead of the 0x1111 at byte 4.
    EXPECT_EQ(view.bytes(), static_cast<uint8_t*>(whole.data) + 4);
    auto* elements = static_cast<uint16_t*>(view.bytes());
    EXPECT_EQ(elements[0], 0x1111);
    elements[1] = 0x2222;
    EXPECT_EQ(evalNumber("view[1]"), 0x2222);

    // Back to script without a copy: the new array shows the same bytes.
    jsc::setPropertyByName(ctx(), global(), "again", jsc::toJSValue(ctx(), view));
    eval("again[2] = 0x4444;");
    EXPECT_EQ(evalNumber("view[2]"), 0x4444);
    EXPECT_EQ(evalString("again.constructor.name"), "Uint16Array");
}

TEST_F(ScriptValueConversionTest, WantedBufferKindsMatchTheScriptType) {
    struct Case {
        const char* source;
        uint32_t wanted;
        uint32_t length;
    };
    // Uint8ClampedArray is accepted as uint8, but Int8Array is not, and Float32Array is not
    // widened to float64. A mismatch shows up as length 0, not as another kind.
    const Case cases[] = {
        {"new Uint8ClampedArray(5)", kValueUint8Buffer, 5},
        {"new Uint8Array(5)", kValueUint8Buffer, 5},
        {"new Int8Array(5)", kValueUint8Buffer, 0},
        {"new Float32Array(2)", kValueFloat32Buffer, 2},
        {"new Float32Array(2)", kValueFloat64Buffer, 0},
        {"new ArrayBuffer(6)", kValueArrayBuffer, 6},
        {"[1, 2]", kValueInt32Buffer, 0},
        {"new BigInt64Array(2)", kValueFloat64Buffer, 0},
    };
    for (const Case& c : cases) {
        ScriptValue value = jsc::toScriptValue(ctx(), eval(c.source), c.wanted);
        // The type word is the wanted one even when nothing matched, so callers must test length()
        // or bytes() before reading.
        EXPECT_EQ(value.typeWord(), c.wanted | kValueBorrowedBuffer) << c.source;
        EXPECT_EQ(value.length(), c.length) << c.source;
        EXPECT_EQ(value.bytes() != nullptr, c.length > 0) << c.source;
    }
}

TEST_F(ScriptValueConversionTest, BigIntArraysAreNotTypedArrays) {
    for (const char* source : {"new BigInt64Array(4)", "new BigUint64Array(4)"}) {
        JSValueRef value = eval(source);
        EXPECT_EQ(jsc::typedArrayType(ctx(), value), kJSTypedArrayTypeNone) << source;
        EXPECT_EQ(jsc::typedBytes(ctx(), value).data, nullptr) << source;
        ScriptValue automatic = jsc::toScriptValue(ctx(), value, kValueAuto);
        // With no typed array type reported, automatic conversion treats the array as an ordinary
        // object, not as a buffer.
        EXPECT_EQ(automatic.kind(), kValueObject) << source;
        const TypedArrayArg arg(ctx(), value);
        EXPECT_EQ(arg.elementKind(), kElementNone) << source;
        EXPECT_EQ(arg.bytes(), nullptr) << source;
    }
}

TEST_F(ScriptValueConversionTest, NativeValuesBecomeScriptValues) {
    EXPECT_EQ(jsc::toStdString(ctx(), jsc::toJSValue(ctx(), ScriptValue::fromNumber(2.5))), "2.5");
    EXPECT_EQ(jsc::toStdString(ctx(), jsc::toJSValue(ctx(), ScriptValue::fromString("t\xc3\xa9"))), "t\xc3\xa9");
    EXPECT_EQ(jsc::toStdString(ctx(), jsc::toJSValue(ctx(), ScriptValue::fromPredefinedName(jsc::kNameOnSuccess))),
              "onSuccess");
    EXPECT_TRUE(JSValueIsUndefined(ctx(), jsc::toJSValue(ctx(), ScriptValue())));
    EXPECT_TRUE(JSValueIsNull(ctx(), jsc::toJSValue(ctx(), ScriptValue::fromObject(nullptr))));
    JSValueRef raw = eval("({k: 1})");
    // A raw value passes through untouched and yields the very same reference.
    EXPECT_EQ(jsc::toJSValue(ctx(), ScriptValue::fromRaw(raw)), raw);

    // An owned buffer is copied: later changes of the value do not reach the script array.
    const float floats[2] = {1.5f, -2};
    ScriptValue owned = ScriptValue::fromBuffer(kValueFloat32Buffer, floats, sizeof floats);
    jsc::setPropertyByName(ctx(), global(), "copy", jsc::toJSValue(ctx(), owned));
    // Changing and then releasing the native buffer would show up in the script array if the two
    // shared memory.
    static_cast<float*>(owned.bytes())[0] = 9;
    owned = ScriptValue();
    EXPECT_EQ(evalString("copy.constructor.name + ':' + Array.from(copy).join()"), "Float32Array:1.5,-2");

    // Empty buffers become empty arrays.
    jsc::setPropertyByName(ctx(), global(), "empty", jsc::toJSValue(ctx(), ScriptValue::fromBuffer(kValueArrayBuffer, nullptr, 0)));
    EXPECT_EQ(evalString("empty.constructor.name + ':' + empty.byteLength"), "ArrayBuffer:0");

    // A borrowed buffer is shared, and the engine never frees it (it is static memory here).
    static uint8_t shared[3] = {7, 8, 9};
    jsc::setPropertyByName(ctx(), global(), "shared",
                           jsc::toJSValue(ctx(), ScriptValue::fromBorrowedBuffer(kValueUint8Buffer, shared, 3)));
    // The write goes straight into the static array. Dropping the global then leaves the script
    // array free to be collected, and the forced collection below gives the engine its chance to
    // release the bytes.
    eval("shared[0] = 70; shared = null;");
    EXPECT_EQ(shared[0], 70);
    JSSynchronousGarbageCollectForDebugging(ctx());
    EXPECT_EQ(shared[1], 8);
}

TEST_F(ScriptValueConversionTest, ObjectArraysConvertEntryByEntry) {
    auto a = makeScriptObject<TestGadget>();
    auto b = makeScriptObject<TestGadget>();
    a->value = 1;
    b->value = 2;
    {
        // The native array value is gone before script reads pair, so the script array has to keep
        // the objects by itself.
        ScriptObject* list[] = {a.get(), b.get()};
        ScriptValue array = ScriptValue::fromObjectArray(list, 2);
        jsc::setPropertyByName(ctx(), global(), "pair", jsc::toJSValue(ctx(), array));
    }
    EXPECT_EQ(evalString("pair.length + ':' + pair[0].value + ',' + pair[1].value"), "2:1,2");
    ScriptValue back = jsc::toScriptValue(ctx(), eval("pair"), kValueObjectArray);
    ASSERT_EQ(back.length(), 2u);
    // The round trip returns the original native objects, not new ones wrapped around them.
    EXPECT_EQ(back.objects()[0], a.get());
    EXPECT_EQ(back.objects()[1], b.get());
    EXPECT_EQ(jsc::toScriptValue(ctx(), eval("7"), kValueObjectArray).length(), 0u);
    jsc::setPropertyByName(ctx(), global(), "none", jsc::toJSValue(ctx(), ScriptValue::fromObjectArray(nullptr, 0)));
    EXPECT_EQ(evalString("Array.isArray(none) + ':' + none.length"), "true:0");
}

TEST_F(ScriptValueConversionTest, ArrayArgumentHolders) {
    // A plain array is converted into storage the holder owns, by the ECMAScript integer rules:
    // NaN gives 0 and 3e9 wraps.
    const Int32ArrayArg ints(ctx(), eval("[1.9, -1.9, NaN, 3e9]"));
    ASSERT_EQ(ints.count(), 4u);
    EXPECT_TRUE(ints.owned());
    EXPECT_EQ(std::vector<int32_t>(ints.data(), ints.data() + 4), (std::vector<int32_t>{1, -1, 0, -1294967296}));
    // subarray(1) skips the 5, so data()[0] must be 6. An array of the matching type is used in
    // place, hence owned() is false.
    eval("globalThis.i32 = new Int32Array([5, 6, 7]).subarray(1);");
    const Int32ArrayArg typed(ctx(), eval("i32"));
    EXPECT_FALSE(typed.owned());
    EXPECT_EQ(typed.count(), 2u);
    EXPECT_EQ(typed.data()[0], 6);
    // A typed array of another element type is converted number by number into an owned copy, not
    // reinterpreted as bits: 7.5 becomes 7.
    const Int32ArrayArg fromFloats(ctx(), eval("new Float32Array([7.5, 8])"));
    EXPECT_TRUE(fromFloats.owned());
    EXPECT_EQ(std::vector<int32_t>(fromFloats.data(), fromFloats.data() + fromFloats.count()),
              (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(Int32ArrayArg(ctx(), eval("new ArrayBuffer(8)")).data(), nullptr);

    const Float32ArrayArg floats(ctx(), eval("[0.5, NaN, '2']"));
    EXPECT_EQ(std::vector<float>(floats.data(), floats.data() + floats.count()), (std::vector<float>{0.5f, 0, 2}));
    const Float32ArrayArg fromInts(ctx(), eval("new Uint8Array([1, 255])"));
    EXPECT_EQ(std::vector<float>(fromInts.data(), fromInts.data() + fromInts.count()), (std::vector<float>{1, 255}));

    // Two int16 elements starting at byte 2 give 4 bytes, not the 8 of the whole buffer.
    const TypedArrayArg bytes(ctx(), eval("new Int16Array(new ArrayBuffer(8), 2, 2)"));
    EXPECT_EQ(bytes.byteLength(), 4u);
    EXPECT_EQ(bytes.elementKind(), kElementInt16);
    EXPECT_EQ(TypedArrayArg(ctx(), eval("new ArrayBuffer(3)")).elementKind(), kElementBytes);
    // TypedArrayArg does not convert plain arrays, unlike the Int32 and Float32 holders above.
    EXPECT_EQ(TypedArrayArg(ctx(), eval("[1]")).bytes(), nullptr);
}

TEST_F(ScriptValueConversionTest, OutByteHolderWritesBackIntoPlainArrays) {
    eval("globalThis.plain = [9, 9, 9, 9];");
    {
        OutByteArrayArg arg(ctx(), eval("plain"));
        ASSERT_TRUE(arg.owned());
        ASSERT_EQ(arg.byteLength(), 4u);
        uint8_t* bytes = arg.bytesFor(4);
        ASSERT_NE(bytes, nullptr);
        // The scratch bytes start at zero rather than with the 9s of the script array. Entries the
        // writer leaves alone therefore come back as 0, as the two middle ones do.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(4, 0));
        bytes[0] = 1;
        bytes[3] = 255;
    }
    // The holder copies its bytes back when it is destroyed, so this read has to come after the
    // block.
    EXPECT_EQ(evalString("plain.join()"), "1,0,0,255");
    EXPECT_EQ(OutByteArrayArg(ctx(), eval("new Uint8ClampedArray(2)")).byteLength(), 2u);
    // Other typed arrays are handed on with their kind, for the writer to refuse.
    EXPECT_EQ(OutByteArrayArg(ctx(), eval("new Int8Array(2)")).elementKind(), kElementInt8);
}

TEST_F(ScriptValueConversionTest, OutByteArrayNeverWritesPastTheArray) {
    // big begins 4 bytes into its buffer, which lets the test see whether a write strays in front
    // of the view.
    eval("globalThis.small = new Uint8Array(8); globalThis.big = new Uint8Array(new ArrayBuffer(20), 4, 16);");
    {
        OutByteArrayArg out(ctx(), eval("small"));
        EXPECT_EQ(out.bytesFor(16), nullptr);
    }
    EXPECT_TRUE(logged("WARNING", "OutByteArrayArg: 16 bytes do not fit in an array of 8 bytes; nothing written"));
    {
        OutByteArrayArg out(ctx(), eval("big"));
        uint8_t* bytes = out.bytesFor(16);
        ASSERT_NE(bytes, nullptr);
        std::memset(bytes, 0xAB, 16);
    }
    // 0xAB is 171. Byte 3, just before the view, is still 0, byte 4 is the first one written, and
    // big[15] is the last.
    EXPECT_EQ(evalString("new Uint8Array(big.buffer).slice(3, 5).join() + '|' + big[15]"), "0,171|171");
    eval("globalThis.plainOut = [0, 0, 0];");
    {
        OutByteArrayArg out(ctx(), eval("plainOut"));
        // A refused request leaves the holder usable: asking for 3 bytes afterwards still works
        // and is written back.
        EXPECT_EQ(out.bytesFor(4), nullptr);
        uint8_t* bytes = out.bytesFor(3);
        ASSERT_NE(bytes, nullptr);
        bytes[2] = 200;
    }
    EXPECT_EQ(evalString("plainOut.join()"), "0,0,200");
}

TEST_F(ScriptValueConversionTest, HugeSparsePlainArraysCountAsNoData) {
    // Setting length creates no elements, yet it reports four billion. Taken at its word, the
    // int32 holder would need 16 billion bytes, so the holders return null.
    eval("globalThis.sparse = []; sparse.length = 4000000000;");
    EXPECT_EQ(Int32ArrayArg(ctx(), eval("sparse")).data(), nullptr);
    EXPECT_EQ(OutByteArrayArg(ctx(), eval("sparse")).bytes(), nullptr);
}

}  // namespace
}  // namespace larch::testing
