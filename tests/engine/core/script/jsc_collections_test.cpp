// The list helpers bindings share: string arrays, object-and-id arrays with their reference hand-over,
// script strings, splitString and the one-text listener call.
#include "engine/core/script/jsc_collections.h"
#include "engine/core/script/split_string.h"
#include "tests/support/script_fixture.h"
#include "tests/engine/core/script/test_script_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch::testing {
namespace {

class JscCollectionsTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
    }
    // The count is read after the base teardown, so a gadget still alive at that point means that
    // a reference was leaked.
    void TearDown() override {
        ScriptFixture::TearDown();
        EXPECT_EQ(TestGadget::live, 0);
    }
    // A global gives the value a name for eval and keeps it reachable for the collector.
    void setGlobal(const char* name, JSValueRef value) { jsc::setPropertyByName(ctx(), global(), name, value); }
};

TEST_F(JscCollectionsTest, StringArrayHoldsTheTextsInOrder) {
    // Covers an empty text, characters of two and four UTF-8 bytes, and the quote and backslash
    // that JSON must escape.
    const std::vector<std::string> texts = {"OES_texture_float", "", "\xC3\xA9\xF0\x9F\x98\x80", "a\"b\\c"};
    setGlobal("list", jsc::makeStringArray(ctx(), texts));
    EXPECT_EQ(evalString("JSON.stringify(list)"), R"(["OES_texture_float","","é😀","a\"b\\c"])");
    EXPECT_EQ(evalString("Array.isArray(list) && list.every(function (s) { return typeof s === 'string'; })"),
              "true");
    // No texts give an empty array, not null or undefined.
    setGlobal("none", jsc::makeStringArray(ctx(), {}));
    EXPECT_EQ(evalString("JSON.stringify(none)"), "[]");
}

TEST_F(JscCollectionsTest, ObjectIdArrayPairsWrappersWithIdsAndHandsTheCreationReferenceOver) {
    TestGadget* first = makeScriptObject<TestGadget>().take();  // the creation reference goes to the helper
    TestGadget* second = makeScriptObject<TestGadget>().take();
    first->value = 5;
    // The null in the middle must keep its place, or the ids after it would be paired with the
    // wrong objects.
    ScriptObject* const objects[] = {first, nullptr, second};
    const int32_t ids[] = {7, 9, 11};
    setGlobal("pairs", jsc::makeObjectIdArray(ctx(), objects, ids));
    // The array is flat: object i sits at 2i and its id at 2i + 1. Three pairs give length 6, with
    // null at index 2 and its id 9 at index 3.
    EXPECT_EQ(evalString("pairs.length + ':' + pairs[1] + ':' + pairs[2] + ':' + pairs[3] + ':' + pairs[5]"),
              "6:7:null:9:11");
    EXPECT_EQ(evalString("pairs[0].value + ':' + (pairs[0] !== pairs[4])"), "5:true");
    EXPECT_EQ(JSValueToObject(ctx(), eval("pairs[0]"), nullptr), first->wrapper());
    // The wrapper and the list of recent wrappers hold it now; nothing else does.
    EXPECT_EQ(first->refCount(), 2);
    EXPECT_EQ(second->refCount(), 2);
    // Once the wrappers are gone, so are the objects.
    eval("pairs = null;");
    // Clearing the global is not enough, because the list of recent wrappers holds references of
    // its own. Destroying the engine then lets go of the wrappers themselves.
    ScriptObject::releaseRecentWrappers();
    engine().destroy();
    EXPECT_EQ(TestGadget::live, 0);
}

TEST_F(JscCollectionsTest, ScriptStringKeepsUtf8AndEmbeddedNul) {
    // The length is given because a C string would end at the NUL: two bytes for é, one for NUL,
    // one for x and four for the emoji make 8.
    setGlobal("s", jsc::makeScriptString(ctx(), std::string_view("\xC3\xA9\0x\xF0\x9F\x98\x80", 8)));
    EXPECT_EQ(evalNumber("s.length"), 5);  // é, NUL, x and a surrogate pair
    EXPECT_EQ(evalNumber("s.charCodeAt(1)"), 0);
    setGlobal("e", jsc::makeScriptString(ctx(), {}));
    EXPECT_EQ(evalString("typeof e + ':' + e.length"), "string:0");
}

TEST_F(JscCollectionsTest, InvokeAtomWithStringCallsTheMethodWithTheObjectAsThis) {
    eval("var target = { got: [], onSuccess: function (t) { this.got.push([this === target, t]); },"
         " onError: 42 };");
    // The reference is held for the whole test, since the calls below are given a bare pointer.
    NativeRef<ScriptObject> target = jsc::toNativeObject(ctx(), eval("target"));
    ScriptObject::invokeAtomWithString(target.get(), jsc::kNameOnSuccess, "done \"ok\"");
    // A default view has no data pointer, yet the listener must get an empty string. The three
    // calls after it find a number, no property and no object, and each must do nothing.
    ScriptObject::invokeAtomWithString(target.get(), jsc::kNameOnSuccess, std::string_view());
    ScriptObject::invokeAtomWithString(target.get(), jsc::kNameOnError, "not a function");
    ScriptObject::invokeAtomWithString(target.get(), jsc::kNameOnClose, "missing");
    ScriptObject::invokeAtomWithString(nullptr, jsc::kNameOnSuccess, "no object");
    EXPECT_EQ(evalString("JSON.stringify(target.got)"), R"([[true,"done \"ok\""],[true,""]])");
}

// There is one piece more than there are separators: the four spaces in " a  b " give five pieces,
// three of them empty.
TEST(SplitStringTest, KeepsEveryPieceIncludingEmptyOnes) {
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"GL_OES_a GL_OES_b", {"GL_OES_a", "GL_OES_b"}},
        {"whole", {"whole"}},
        {"", {""}},
        {" a  b ", {"", "a", "", "b", ""}},
        {" ", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitString(c.text, ' '), c.pieces) << '"' << c.text << '"';
    EXPECT_EQ(splitString("a,b", ' '), std::vector<std::string>{"a,b"});
}

}  // namespace
}  // namespace larch::testing
