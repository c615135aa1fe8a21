// The nr functions and the four native renderer classes driven from JavaScript on a real engine,
// with a strict ES 2.0 context current for the renderer.
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "engine/render2d/displaylist/text_layout.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "tests/engine/render2d/nr/nr_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace larch {
namespace {

// Scripts run in the fixture's engine make native objects and call the nr functions; the C++ side
// then checks the tables behind them through `list()` and `renderer()`, or reads values back with
// `evalNumber` and `evalString`. Commands to the renderer are written word by word with `i()` and
// `f()` and take effect at `send()`, so a check placed before `send()` would see the old state.
// The singleton `NativeRender` holds the state the tests look at: its object tables exist before
// `nrInit`, while `displayList()` stays null until then. Tests about dropped script objects first
// have to make the engine collect them.
class NrApiTest : public NrFixture {};

// The constructor's argument picks the kind, and leaving it out gives a container. Kind 5 is not
// known: the script still gets an object, but one whose id is -1, and an error is logged.
TEST_F(NrApiTest, NodesHaveIdsAndKinds) {
    eval("nr.nrInit(); var bitmap = new nr.NrNode(1); var plain = new nr.NrNode(); var odd = new nr.NrNode(5);");
    const int bitmapId = static_cast<int>(evalNumber("bitmap.nativeId"));
    ASSERT_GE(bitmapId, 1);
    EXPECT_EQ(list().findNode(bitmapId)->type, kNodeBitmap);
    const int plainId = static_cast<int>(evalNumber("plain.nativeId"));
    ASSERT_GE(plainId, 1);
    EXPECT_EQ(list().findNode(plainId)->type, kNodeContainer);
    EXPECT_EQ(evalNumber("odd.nativeId"), -1);
    EXPECT_TRUE(logged("ERROR", "create unknown type(5) node"));
    // Read-only, and of no use on another object.
    EXPECT_EQ(evalNumber("bitmap.nativeId = 99; bitmap.nativeId"), bitmapId);
    // The object inherits the `nativeId` accessor from the prototype but was not built by the
    // constructor, so the getter has nothing native to read and yields undefined, not the -1 of a
    // failed node.
    EXPECT_EQ(evalString("String(Object.create(nr.NrNode.prototype).nativeId)"), "undefined");
    // A node made at the root kind becomes the root.
    eval("var root = new nr.NrNode(13);");
    EXPECT_EQ(list().root()->id, static_cast<int>(evalNumber("root.nativeId")));
}

TEST_F(NrApiTest, ADeadNodeIsReleasedAfterTheFrame) {
    // The second node is made inside a function that returns just its number, so no script
    // variable keeps the object alive and the engine is free to collect it.
    eval("nr.nrInit(); var root = new nr.NrNode(13); var goneId = (function () { return new nr.NrNode(0).nativeId; })();");
    const int goneId = static_cast<int>(evalNumber("goneId"));
    ScriptObject::releaseRecentWrappers();
    // One collection may not take the wrapper, so up to five are tried, stopping as soon as
    // `owner` is null. The lookup is dereferenced unchecked, which relies on the node staying in
    // the table until a frame is rendered.
    for (int attempt = 0; attempt < 5 && list().findNode(goneId)->owner; ++attempt) collect();
    ASSERT_NE(list().findNode(goneId), nullptr);  // deferred
    // Release has two steps: the end of the script object clears `owner` and leaves the node in
    // place, then the next `nrRender` removes it from the table.
    EXPECT_EQ(list().findNode(goneId)->owner, nullptr);
    eval("nr.nrRender();");
    EXPECT_EQ(list().findNode(goneId), nullptr);
}

// Measuring text needs the canvas, which shares the engine's primary context.
class NrTextQueryTest : public NrFixture {
public:
    NrTextQueryTest() : NrFixture(8, 8, true) {}
};

TEST_F(NrTextQueryTest, TextSizeQueriesLayTheFieldOutFirst) {
    // `unescape(encodeURIComponent(value))` gives one character per UTF-8 byte, which are packed
    // four to a word. Dividing by 4, rounding down and adding 1 leaves at least one zero byte
    // after the text: 'one\ntwo' has 7 bytes and takes 2 words, while a text of 8 bytes would take
    // 3.
    eval("nr.nrInit(); var text = new nr.NrNode(7);"
         "function setText(id, value) {"
         "  var utf8 = unescape(encodeURIComponent(value)); var words = Math.floor(utf8.length / 4) + 1;"
         "  i(151); i(id); i(words); i(10);"
         "  var packed = new Uint8Array(words * 4);"
         "  for (var k = 0; k < utf8.length; ++k) packed[k] = utf8.charCodeAt(k);"
         "  new Int32Array(packed.buffer).forEach(i); send();"
         "}"
         "setText(text.nativeId, 'one\\ntwo');");
    const auto& field = static_cast<const TextFieldNode&>(*list().findNode(static_cast<int>(evalNumber("text.nativeId"))));
    // The layout must still be pending here, or the test would not show that the width query
    // itself performs it, turning `needsLayout` from 1 to 0.
    ASSERT_EQ(field.needsLayout, 1);
    const double width = evalNumber("nr.nrGetTextWidth(text.nativeId)");
    EXPECT_EQ(field.needsLayout, 0);
    // The measured width of the widest line, not the box drawn around it.
    TextMeasurer& measurer = NativeRender::instance().renderer()->textMeasurer();
    // The script sets neither font nor size, so the expected widths use what the field falls back
    // on, Arial at 30. The heights below, 60 for two lines and 90 for three, rest on the same
    // size.
    const auto measured = [&](const char* line) { return measurer.measureTextWidth(line, "Arial", false, false, 30); };
    EXPECT_FLOAT_EQ(width, std::max(measured("one"), measured("two")));
    // The measuring canvas's own context is not left current for the script's next GL call.
    EXPECT_EQ(GLContext::current(), context->glContext.get());
    EXPECT_EQ(field.lines.size(), 2u);
    EXPECT_EQ(evalNumber("nr.nrGetTextHeight(text.nativeId)"), 60);  // two lines of 30
    // A longer text is measured anew without a frame in between.
    eval("setText(text.nativeId, 'one\\ntwo\\nthree and more');");
    // The third line is now the widest. A layout kept from the first text would still report the
    // old width and two lines.
    EXPECT_FLOAT_EQ(evalNumber("nr.nrGetTextWidth(text.nativeId)"), measured("three and more"));
    EXPECT_EQ(field.lines.size(), 3u);
    EXPECT_EQ(evalNumber("nr.nrGetTextHeight(text.nativeId)"), 90);
}

TEST_F(NrApiTest, LocalToGlobalFollowsTheTree) {
    // The root gets 2 through commands 104 and 105, the child is added to it at index 0, and the
    // child gets 10 through command 101. The point (1, 1) in the child therefore maps to x = (1 +
    // 10) * 2 = 22 and y = 1 * 2 = 2, and the inverse gives 22 / 2 - 10 = 1.
    eval("nr.nrInit(); var root = new nr.NrNode(13); var child = new nr.NrNode(0);"
         "i(104); i(root.nativeId); f(2); i(105); i(root.nativeId); f(2);"
         "i(3); i(root.nativeId); i(child.nativeId); i(0); i(101); i(child.nativeId); f(10); send();");
    EXPECT_EQ(evalString("nr.nrLocalToGlobal(child.nativeId, 1, 1)"), "22.000000,2.000000");
    EXPECT_EQ(evalString("nr.nrGlobalToLocal(child.nativeId, 22, 2)"), "1.000000,1.000000");
    // An id that names no node gives the plain text "0,0", without the six decimals of a computed
    // point. The same goes for -1, the id a failed or destroyed object reads.
    EXPECT_EQ(evalString("nr.nrLocalToGlobal(9999, 1, 1)"), "0,0");
    EXPECT_EQ(evalString("nr.nrGlobalToLocal(-1, 1, 1)"), "0,0");
}

TEST_F(NrApiTest, CallsBeforeInitWarnOnceEachAndDoNothing) {
    struct Case {
        const char* call;
        const char* name;
    };
    const Case cases[] = {
        {"nr.nrResize(10, 10)", "nrResize"},
        {"nr.nrUpdate(new Int32Array([0, 5, 101, 1, 0]))", "nrUpdate"},
        {"nr.nrUpdateCallbackList(16)", "nrUpdateCallbackList"},
        {"nr.nrRender()", "nrRender"},
        {"nr.nrRenderDisplayObject(1, 1, false, 0, 0, 0, 0)", "nrRenderDisplayObject"},
        {"nr.nrRenderDisplayObject2(1, 0, 0, false)", "nrRenderDisplayObject2"},
        {"nr.nrLocalToGlobal(1, 0, 0)", "nrLocalToGlobal"},
        {"nr.nrGlobalToLocal(1, 0, 0)", "nrGlobalToLocal"},
        {"nr.nrGetPixels(0, 0, 1, 1, new Uint8Array(4))", "nrGetPixels"},
        {"nr.nrActiveBuffer(1, 4, 4)", "nrActiveBuffer"},
        {"nr.nrAddCustomImageData(new Uint8Array(8), 4, 4, 1, 0x8D64)", "nrAddCustomImageData"},
        {"nr.nrSetCustomFont('a', '/b.ttf')", "nrSetCustomFont"},
    };
    for (const Case& c : cases) {
        // The full phrase keeps names that begin alike apart: a search for "nrUpdate called" does
        // not match a line about `nrUpdateCallbackList`.
        const std::string warning = std::string(c.name) + " called before nrInit";
        // The log still holds the lines of the earlier calls, so each case compares the count
        // before and after its own call.
        const int before = countLines("WARNING", warning);
        eval(c.call);
        EXPECT_EQ(countLines("WARNING", warning) - before, 1) << c.call;
    }
    EXPECT_EQ(NativeRender::instance().displayList(), nullptr);
    // A caller still gets a usable value when nothing is set up: "0,0" for a point and -1 for an
    // image or a text size.
    EXPECT_EQ(evalString("nr.nrLocalToGlobal(1, 0, 0)"), "0,0");
    EXPECT_EQ(evalNumber("nr.nrAddCustomImageData(new Uint8Array(8), 4, 4, 1, 0x8D64)"), -1);
    // The text size queries word their warning differently, which is why they are checked here and
    // not in the table above.
    EXPECT_EQ(evalNumber("nr.nrGetTextWidth(1)"), -1);
    EXPECT_TRUE(logged("WARNING", "getTextWidth no displaylist!"));
    EXPECT_EQ(evalNumber("nr.nrGetTextFieldHeight(1)"), -1);
    EXPECT_TRUE(logged("WARNING", "getTextFieldHeight no displaylist!"));
}

// A script writes the id it reads at construction into its stream, before nrInit too.
TEST_F(NrApiTest, ObjectsMadeBeforeInitHaveTheirIdsAtOnce) {
    // Only the elements of `early` and `root` stay reachable. The twenty nodes in the loop leave
    // just their numbers behind, so their script objects can be collected.
    eval("var early = [new nr.NrNode(1), new nr.NativeBitmapData(), new nr.NativeFilter(), new nr.NativeRenderBuffer()];"
         "var root = new nr.NrNode(13);"
         "var dropped = [];"
         "for (var k = 0; k < 20; ++k) dropped.push(new nr.NrNode(0).nativeId);"
         "function ids() { return early.concat([root]).map(function (o) { return o.nativeId; }).join(); }"
         "var before = ids();");
    // Each table hands out its first id; nodes are numbered in the order they were made.
    EXPECT_EQ(evalString("before"), "1,1,1,1,2");
    EXPECT_EQ(evalString("dropped.join()"), "3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22");
    // Nothing is drawn before nrInit: a node whose script object went is released at once.
    DisplayList& early = NativeRender::instance().objectList();
    ScriptObject::releaseRecentWrappers();
    // Two nodes are still held by the script, `early[0]` and `root`, so 2 is the lowest count the
    // loop can reach. The check below passes once at least one of the 22 nodes has gone, since a
    // collection need not take them all.
    for (int attempt = 0; attempt < 5 && early.liveNodeCount() > 2; ++attempt) collect();
    EXPECT_LT(early.liveNodeCount(), 22u);
    EXPECT_EQ(NativeRender::instance().displayList(), nullptr);
    eval("nr.nrInit();");
    // `nrInit` takes over the list that already holds the objects. A fresh list would make the ids
    // a script has already written into its stream name nothing.
    EXPECT_EQ(&list(), &early);
    EXPECT_EQ(evalString("ids()"), evalString("before"));
    ASSERT_NE(list().findNode(1), nullptr);
    EXPECT_EQ(list().findNode(1)->type, kNodeBitmap);
    // The script still holds this node, so it must have survived the collections above with its
    // owner set.
    EXPECT_NE(list().findNode(1)->owner, nullptr);
    ASSERT_NE(list().root(), nullptr);
    // The node of kind 13 was made before `nrInit` and still counts as the root afterwards, which
    // the `nrRender` call below depends on.
    EXPECT_EQ(list().root()->id, 2);
    EXPECT_NE(list().findBitmapData(1), nullptr);
    EXPECT_NE(list().findFilter(1), nullptr);
    // The render buffer gets its GL objects when it is first sized, after nrInit.
    eval("nr.nrActiveBuffer(early[3].nativeId, 4, 4); nr.nrActiveBuffer(0, 0, 0);");
    const RenderBufferRecord* target = renderer().findRenderTarget(1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 4);
    EXPECT_NE(target->framebuffer, 0u);
    // They draw like objects made after nrInit.
    eval("i(3); i(root.nativeId); i(early[0].nativeId); i(0); send(); nr.nrRender();");
    EXPECT_EQ(countLines("ERROR", "customRender render root is nullptr"), 0);
}

// The player's stop shuts the pair down: the next game's objects start from empty tables, and the
// stopped game's objects own nothing.
TEST_F(NrApiTest, AStopEmptiesTheTables) {
    // `early` takes node id 1 before `nrInit`, so the first node made afterwards gets 2. The stop
    // has to deal with objects from both sides of `nrInit`.
    eval("var early = new nr.NrNode(0); nr.nrInit(); var late = [new nr.NrNode(0), new nr.NativeBitmapData(),"
         "new nr.NativeFilter(), new nr.NativeRenderBuffer()];");
    EXPECT_EQ(evalNumber("late[0].nativeId"), 2);
    NativeRender::instance().shutdown();
    // The script still holds all five objects after the shutdown, and each must read -1. Numbering
    // starts again at 1, so an old object that kept its id would name one of the next game's
    // objects.
    EXPECT_EQ(evalString("[early.nativeId].concat(late.map(function (o) { return o.nativeId; })).join()"),
              "-1,-1,-1,-1,-1");
    EXPECT_EQ(evalString("[new nr.NrNode(0), new nr.NativeBitmapData(), new nr.NativeFilter(),"
                         "new nr.NativeRenderBuffer()].map(function (o) { return o.nativeId; }).join()"),
              "1,1,1,1");
    // Making objects after the stop fills the tables again but does not bring the display list
    // back; that takes another `nrInit`.
    EXPECT_EQ(NativeRender::instance().displayList(), nullptr);
}

TEST_F(NrApiTest, ASecondInitKeepsTheLiveObjects) {
    // The ids are joined into a string before the second `nrInit`, so the later comparison is with
    // the old values and not with the same live objects read twice.
    eval("nr.nrInit(); var root = new nr.NrNode(13); var buffer = new nr.NativeRenderBuffer();"
         "var data = new nr.NativeBitmapData(); var before = [root.nativeId, buffer.nativeId, data.nativeId].join();");
    const DisplayList* first = NativeRender::instance().displayList();
    const int root = static_cast<int>(evalNumber("root.nativeId"));
    ASSERT_GE(root, 1);
    eval("nr.nrInit();");
    EXPECT_EQ(NativeRender::instance().displayList(), first);
    EXPECT_EQ(evalString("[root.nativeId, buffer.nativeId, data.nativeId].join()"), evalString("before"));
    ASSERT_NE(list().root(), nullptr);
    EXPECT_EQ(list().root()->id, root);
    // The renderer's side must survive as well: the buffer has not been given a size yet, but its
    // record is still found under its id.
    EXPECT_NE(renderer().findRenderTarget(static_cast<int>(evalNumber("buffer.nativeId"))), nullptr);
    // New objects join the same list.
    EXPECT_NE(list().findNode(static_cast<int>(evalNumber("new nr.NrNode(0).nativeId"))), nullptr);
}

TEST_F(NrApiTest, RenderWithoutRootLogsEachCall) {
    eval("nr.nrInit(); nr.nrRender(); nr.nrRender();");
    EXPECT_EQ(countLines("ERROR", "customRender render root is nullptr"), 2);
    eval("var root = new nr.NrNode(13); nr.nrRender();");
    // The count stays at 2: with a root in place a render adds no further error.
    EXPECT_EQ(countLines("ERROR", "customRender render root is nullptr"), 2);
    // Checking for zero lines first shows that the message found below comes from the
    // `nrSendTextFieldData` call and not from rendering.
    EXPECT_EQ(countLines("ERROR", "DEPRECATE TEXTFIELD INTERFACE"), 0);
    eval("nr.nrSendTextFieldData(root.nativeId, 'x')");
    EXPECT_TRUE(logged("ERROR", "sendTextFieldData DEPRECATE TEXTFIELD INTERFACE !! "));
}

TEST_F(NrApiTest, RenderingANodeBeginsAClearedFrame) {
    eval("nr.nrInit(); var root = new nr.NrNode(13); nr.nrResize(8, 8);");
    // Red marks a screen that nothing has touched. It is painted again before each later call, so
    // the clearing done by one call cannot pass for that of the next.
    const auto fillRed = [this] {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen_);
        GLState::clearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    const char* firstPixel = "var px = new Uint8Array(4); nr.nrGetPixels(3, 3, 1, 1, px); px.join(',')";
    fillRed();
    eval("nr.nrRenderDisplayObject(12345, 1, true, 2, 2, 0, 0); nr.nrRenderDisplayObject2(-1, 0, 0, false);");
    EXPECT_EQ(evalString(firstPixel), "255,0,0,255");  // ids that name nothing draw nothing
    // The root has no children, so the pixel shows the clear alone: transparent black in place of
    // red.
    eval("nr.nrRenderDisplayObject(root.nativeId, 2, false, 5, 5, 0, 0);");
    EXPECT_EQ(evalString(firstPixel), "0,0,0,0");
    fillRed();
    eval("nr.nrRenderDisplayObject2(root.nativeId, 1, 1, true);");
    EXPECT_EQ(evalString(firstPixel), "0,0,0,0");
    fillRed();
    eval("nr.nrRender();");
    EXPECT_EQ(evalString(firstPixel), "0,0,0,0");
}

TEST_F(NrApiTest, GetPixelsNeedsRoomForTheWholeBox) {
    eval("nr.nrInit();");
    GLState::bindFramebuffer(GL_FRAMEBUFFER, screen_);
    GLState::clearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A box of 2 × 2 pixels needs 2 * 2 * 4 = 16 bytes and the array has 15. The call must leave
    // it wholly untouched, not fill the part that fits.
    EXPECT_EQ(evalString("var short = new Uint8Array(15).fill(7); nr.nrGetPixels(0, 0, 2, 2, short); short.join(',')"),
              "7,7,7,7,7,7,7,7,7,7,7,7,7,7,7");
    // 65536 × 65536 × 4 overflows 32 bits to 0.
    EXPECT_EQ(evalString("var tiny = new Uint8Array(4).fill(7); nr.nrGetPixels(0, 0, 65536, 65536, tiny); tiny.join(',')"),
              "7,7,7,7");
    // The size rule also covers plain arrays: one pixel needs four elements and this one has a
    // single element.
    EXPECT_EQ(evalString("var plain = [7]; nr.nrGetPixels(0, 0, 1, 1, plain); plain.join(',')"), "7");
    // A plain array with room is filled with the bytes, one number each.
    EXPECT_EQ(evalString("var two = [9, 9, 9, 9, 9, 9, 9, 9]; nr.nrGetPixels(0, 0, 2, 1, two); two.join(',')"),
              "255,0,0,255,255,0,0,255");
    // A plain array longer than the box is written to its full length: the 5 behind the four pixel
    // bytes becomes 0.
    EXPECT_EQ(evalString("var longer = [0, 0, 0, 0, 5]; nr.nrGetPixels(0, 0, 1, 1, longer); longer.join(',')"),
              "255,0,0,255,0");
    EXPECT_EQ(evalString("var exact = new Uint8Array(16); nr.nrGetPixels(0, 0, 2, 2, exact); exact.join(',')"),
              "255,0,0,255,255,0,0,255,255,0,0,255,255,0,0,255");
    // A bare ArrayBuffer is accepted too, and 2 * 1 * 4 = 8 bytes fit it exactly.
    EXPECT_EQ(evalString("var buffer = new ArrayBuffer(8); nr.nrGetPixels(1, 1, 2, 1, buffer); new Uint8Array(buffer).join(',')"),
              "255,0,0,255,255,0,0,255");
}

TEST_F(NrApiTest, RenderBuffersAreTargetsOfTheRenderer) {
    eval("nr.nrInit(); var a = new nr.NativeRenderBuffer(); var b = new nr.NativeRenderBuffer();");
    const int a = static_cast<int>(evalNumber("a.nativeId"));
    const int b = static_cast<int>(evalNumber("b.nativeId"));
    ASSERT_GE(a, 1);
    ASSERT_GE(b, 1);
    EXPECT_NE(a, b);
    // After `nrInit` a buffer is known to the renderer from its construction; its width and height
    // follow from the first `nrActiveBuffer`.
    ASSERT_NE(renderer().findRenderTarget(a), nullptr);
    eval("nr.nrActiveBuffer(a.nativeId, 8, 4);");
    EXPECT_EQ(renderer().findRenderTarget(a)->width, 8);
    EXPECT_EQ(renderer().findRenderTarget(a)->height, 4);
    // Dropped by the script: given back after the next frame.
    eval("a = null;");
    ScriptObject::releaseRecentWrappers();
    for (int attempt = 0; attempt < 5 && renderer().findRenderTarget(a)->owner; ++attempt) collect();
    ASSERT_EQ(renderer().findRenderTarget(a)->owner, nullptr);  // released after the frame
    eval("var root = new nr.NrNode(13); nr.nrRender();");
    EXPECT_EQ(renderer().findRenderTarget(a), nullptr);
}

TEST_F(NrApiTest, BitmapDataTakesACustomImage) {
    eval("nr.nrInit(); var data = new nr.NativeBitmapData();");
    const int id = static_cast<int>(evalNumber("data.nativeId"));
    ASSERT_GE(id, 1);
    EXPECT_EQ(list().findBitmapData(id)->record->owner != nullptr, true);
    // One 4 × 4 ETC1 block.
    const int image = static_cast<int>(evalNumber("var image = nr.nrAddCustomImageData(new Uint8Array(8).fill(0x40), 4, 4, 1, 0x8D64); image"));
    ASSERT_GE(image, 1);
    // Empty image data is refused with -1, so a script can tell it from a real image, whose id is
    // at least 1.
    EXPECT_EQ(evalNumber("nr.nrAddCustomImageData(new Uint8Array(0), 4, 4, 1, 0x8D64)"), -1);
    // Command 166 ties the image to the bitmap data. The 2 in it comes back as `sourceKind`, and
    // the renderer then finds a texture under the bitmap data's own id, not the image's.
    eval("i(166); i(data.nativeId); i(2); i(image); send();");
    EXPECT_EQ(list().findBitmapData(id)->record->sourceKind, 2);
    EXPECT_NE(renderer().getTexture(id), 0u);
    // Destroyed content: the id reads −1.
    eval("i(172); i(data.nativeId); send();");
    EXPECT_EQ(evalNumber("data.nativeId"), -1);
}

TEST_F(NrApiTest, FiltersTakeTheirShaders) {
    // The uniform names come as one string separated by spaces, and their order gives the index:
    // in 'u_a u_b ' the name `u_b` has index 1. The space at the end is part of the accepted form.
    eval("nr.nrInit(); var filter = new nr.NativeFilter(); filter.setFilterData('vs', 'fs', 'u_a u_b ');");
    const int id = static_cast<int>(evalNumber("filter.nativeId"));
    ASSERT_GE(id, 1);
    const FilterRecord* record = list().findFilter(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->vertexSource, "vs");
    EXPECT_EQ(record->fragmentSource, "fs");
    EXPECT_EQ(record->uniformIndex("u_b"), 1);
    // Called without arguments, the method empties both sources in the same record, so the pointer
    // taken earlier stays good for the checks.
    eval("filter.setFilterData();");
    EXPECT_EQ(record->vertexSource, "");
    EXPECT_EQ(record->fragmentSource, "");
    // Another class's object is no filter.
    eval("nr.NativeFilter.prototype.setFilterData.call(new nr.NrNode(0), 'x', 'y', 'z');");
    EXPECT_EQ(record->vertexSource, "");
}

TEST_F(NrApiTest, ResizeScalesTheCanvas) {
    eval("nr.nrInit(); nr.nrResize(8, 6);");
    // The view is measured in scaled pixels: the size passed by the script times the canvas scale
    // factor of each axis.
    EXPECT_EQ(renderer().viewWidth(), 8 * StageMetrics::getCanvasScaleFactorX());
    EXPECT_EQ(renderer().viewHeight(), 6 * StageMetrics::getCanvasScaleFactorY());
    // Sizes no canvas can take leave the canvas as it was.
    const int width = StageMetrics::getCanvasWidth();
    // Each of these values lies outside the range of an int, where a plain C++ conversion is
    // undefined, so they must be turned away before any conversion.
    eval("nr.nrResize(Infinity, 1e300); nr.nrResize(-1e40, 1e39);");
    EXPECT_EQ(StageMetrics::getCanvasWidth(), width);
    // NaN reads as 0.
    eval("nr.nrResize(NaN, 6);");
    EXPECT_EQ(StageMetrics::getCanvasWidth(), 0);
}

// Lifespan 20 ms and maximum 4 (an emission every 5 ms), duration 10 ms.
constexpr char kShortRun[] = "[10, 20, 3, 4, 2, 10]";

TEST_F(NrApiTest, OncompleteRunsOnceWhenAFiniteRunEnds) {
    eval(std::string("nr.nrInit(); var done = 0; var p = new nr.NrNode(10); p.oncomplete = function () { done++; };"
                     "startParticles(p.nativeId, ") + kShortRun + ");");
    // A constant in place of the random source makes the particles come out the same in each run
    // of the test.
    NativeRender::instance().displayList()->setParticleRandom([] { return 1073741823; });
    eval("nr.nrUpdateCallbackList(16);");
    auto* system = static_cast<ParticleSystemNode*>(list().findNode(static_cast<int>(evalNumber("p.nativeId"))));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->particleCount, 4);
    // The first pass adds 16 ms, and each emission takes 5 ms off: 16, 11, 6, 1, -4. That makes
    // four particles and leaves -4 to be made up before another emission.
    EXPECT_EQ(system->emitAccumulator, -4);
    // Ten more passes add 160 ms, far beyond the 10 ms duration and the 20 ms lifespan. The passes
    // after the end must not call the handler again, and the system has to leave the callback
    // list.
    eval("for (var frame = 0; frame < 10; ++frame) nr.nrUpdateCallbackList(16);");
    EXPECT_EQ(evalNumber("done"), 1);
    EXPECT_FALSE(system->running);
    EXPECT_TRUE(list().updateCallbacks().empty());
    // An endless run never completes.
    eval("var endless = new nr.NrNode(10); endless.oncomplete = function () { done++; };"
         "startParticles(endless.nativeId, [10, 20, 3, 4, 2, -1]);"
         "for (var frame = 0; frame < 20; ++frame) nr.nrUpdateCallbackList(16);");
    // The duration of -1 marks the endless run. After 20 passes, 320 ms in all, the count is still
    // the 1 from the finite run.
    EXPECT_EQ(evalNumber("done"), 1);
}

TEST_F(NrApiTest, OncompleteMayReleaseLaterEntriesOfThePass) {
    // Both systems have the same settings and so end in the same pass, with `a` first. Its handler
    // destroys `b` through command 140 while the pass is still under way, so the pass may not go
    // on using an entry for `b` that it picked up earlier.
    eval(std::string("nr.nrInit(); var order = [];"
                     "var a = new nr.NrNode(10); var b = new nr.NrNode(10);"
                     "a.oncomplete = function () { order.push('a'); i(140); i(b.nativeId); send(); };"
                     "b.oncomplete = function () { order.push('b'); };"
                     "startParticles(a.nativeId, ") + kShortRun + "); startParticles(b.nativeId, " + kShortRun + ");"
                     "for (var frame = 0; frame < 10; ++frame) nr.nrUpdateCallbackList(16);");
    EXPECT_EQ(evalString("order.join(',')"), "a");
    // The script still holds `b`, but the node behind it is gone, so the id reads -1.
    EXPECT_EQ(evalNumber("b.nativeId"), -1);
    EXPECT_TRUE(list().updateCallbacks().empty());
}

TEST_F(NrApiTest, OncompleteMayStopLaterEntriesOrStartAnew) {
    // Here the handler of `a` stops `b` with command 903 and does not destroy it. The node lives
    // on, yet its own handler must not run later in the same pass.
    eval(std::string("nr.nrInit(); var order = [];"
                     "var a = new nr.NrNode(10); var b = new nr.NrNode(10);"
                     "a.oncomplete = function () { order.push('a'); i(903); i(b.nativeId); i(1); send(); };"
                     "b.oncomplete = function () { order.push('b'); };"
                     "startParticles(a.nativeId, ") + kShortRun + "); startParticles(b.nativeId, " + kShortRun + ");"
                     "for (var frame = 0; frame < 10; ++frame) nr.nrUpdateCallbackList(16);");
    EXPECT_EQ(evalString("order.join(',')"), "a");
    // nrInit while the pass walks the list keeps the list.
    eval(std::string("var c = new nr.NrNode(10); var d = new nr.NrNode(10);"
                     "c.oncomplete = function () { order.push('c'); nr.nrInit(); };"
                     "d.oncomplete = function () { order.push('d'); };"
                     "startParticles(c.nativeId, ") + kShortRun + "); startParticles(d.nativeId, " + kShortRun + ");"
                     "for (var frame = 0; frame < 10; ++frame) nr.nrUpdateCallbackList(16);");
    // `order` carries on from the first half, hence the leading "a". The "d" shows that the pass
    // went on to the next entry after `nrInit` was called from inside a handler.
    EXPECT_EQ(evalString("order.join(',')"), "a,c,d");
    EXPECT_NE(list().findNode(static_cast<int>(evalNumber("c.nativeId"))), nullptr);
    EXPECT_TRUE(list().updateCallbacks().empty());
}

}  // namespace
}  // namespace larch
