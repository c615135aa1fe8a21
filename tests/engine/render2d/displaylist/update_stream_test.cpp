// The update stream: every command's length, its effect, and how the executor ends a stream.
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace larch {
namespace {

using testing::LogCapture;
using testing::runStream;
using testing::StreamWriter;

// Feeds hand-built word streams to the update executor and checks the objects they change, the
// result code and the log. Two tables drive the parameterized tests: lengthCases pairs a
// well-formed command with its word count and serves both the length and the missing-target tests,
// while malformedCases builds streams whose last command has a bad or cut-off length. The
// remaining tests aim at single commands. A finished stream starts with two header words, the
// second being the total word count with the header included, and tests patch that word to cut or
// overstate the stream. Objects are created on the list before the stream runs, since commands
// find them by id.
constexpr int32_t kNoNode = 999;

// One command together with its length. expectedWords counts the command's id word and its
// operands, but not the stream's two header words.
struct LengthCase {
    const char* name;
    int32_t expectedWords;
    std::function<void(StreamWriter&)> write;
};

// The default value puts kNoNode into operands of any type, so a command filled this way finds no
// target and changes nothing.
void fill(StreamWriter& w, int count, int32_t value = kNoNode) {
    for (int k = 0; k < count; ++k) w.i(value);
}

// Id followed by operand words that name nothing.
LengthCase plain(const char* name, UpdateCmd id, int operands) {
    // The extra word is the command id. The lambda takes its values by copy because it runs long
    // after this call has returned.
    return {name, operands + 1, [id, operands](StreamWriter& w) { fill(w.cmd(id), operands); }};
}

// Commands of variable length are written out so that their count agrees with the words after it.
// A batch of 2 quads has 4 leading words and 2 * 10 quad words, 24 in all. Strings are
// NUL-terminated and padded to whole words: in the shaders entry the texts take 2, 3 and 1 words
// (8, 9 and 1 bytes), which with 3 leading words makes 9. A new command needs an entry here to get
// both its length and its missing-target check.
std::vector<LengthCase> lengthCases() {
    return {
        plain("removeChild", UpdateCmd::kRemoveChild, 2),
        plain("addChildAt", UpdateCmd::kAddChildAt, 3),
        plain("swap", UpdateCmd::kSwapChildren, 3),
        plain("sortMode", UpdateCmd::kSetSortMode, 2),
        plain("x", UpdateCmd::kSetX, 2),
        plain("y", UpdateCmd::kSetY, 2),
        plain("rotation", UpdateCmd::kSetRotation, 2),
        plain("scaleX", UpdateCmd::kSetScaleX, 2),
        plain("scaleY", UpdateCmd::kSetScaleY, 2),
        plain("skewX", UpdateCmd::kSetSkewX, 2),
        plain("skewY", UpdateCmd::kSetSkewY, 2),
        plain("alpha", UpdateCmd::kSetAlpha, 2),
        plain("width", UpdateCmd::kSetWidth, 2),
        plain("height", UpdateCmd::kSetHeight, 2),
        plain("anchorX", UpdateCmd::kSetAnchorOffsetX, 2),
        plain("anchorY", UpdateCmd::kSetAnchorOffsetY, 2),
        plain("visible", UpdateCmd::kSetVisible, 2),
        plain("scale9", UpdateCmd::kSetScale9Grid, 5),
        plain("matrix", UpdateCmd::kSetMatrix, 7),
        plain("blend", UpdateCmd::kSetBlendMode, 2),
        plain("maskRect", UpdateCmd::kSetMaskRect, 5),
        plain("scrollRect", UpdateCmd::kSetScrollRect, 5),
        plain("mask", UpdateCmd::kSetMask, 2),
        {"filters", 5, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetFilters).i(kNoNode).i(2).i(1).i(2); }},
        plain("cacheAsBitmap", UpdateCmd::kSetCacheAsBitmap, 2),
        plain("padding", UpdateCmd::kSetFilterPadding, 5),
        plain("hideText", UpdateCmd::kSetHideText, 2),
        plain("releaseNode", UpdateCmd::kReleaseNode, 1),
        plain("releaseFilter", UpdateCmd::kReleaseFilter, 1),
        {"vertices", 6, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetMeshVertices).i(kNoNode).i(3).floats({1, 2, 3}); }},
        {"uvs", 3, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetMeshUvs).i(kNoNode).i(0); }},
        {"indices", 4, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetMeshIndices).i(kNoNode).i(1).f(0); }},
        plain("redrawGraphics", UpdateCmd::kRedrawGraphics, 1),
        plain("relayoutText", UpdateCmd::kRelayoutText, 1),
        plain("fillMode", UpdateCmd::kSetFillMode, 2),
        {"textProperty", 6, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetTextProperty).i(kNoNode).i(2).i(10).s("abc").i(0); }},
        plain("beginFill", UpdateCmd::kBeginFill, 3),
        {"gradient", 16, [](StreamWriter& w) { fill(w.cmd(UpdateCmd::kBeginGradientFill).i(kNoNode).i(0).i(3), 12, 0); }},
        plain("endFill", UpdateCmd::kEndFill, 1),
        plain("lineStyle", UpdateCmd::kLineStyle, 4),
        plain("drawRect", UpdateCmd::kDrawRect, 5),
        plain("drawRoundRect", UpdateCmd::kDrawRoundRect, 7),
        plain("drawCircle", UpdateCmd::kDrawCircle, 4),
        plain("drawEllipse", UpdateCmd::kDrawEllipse, 5),
        plain("moveTo", UpdateCmd::kMoveTo, 3),
        plain("lineTo", UpdateCmd::kLineTo, 3),
        plain("curveTo", UpdateCmd::kCurveTo, 5),
        plain("cubicCurveTo", UpdateCmd::kCubicCurveTo, 7),
        plain("drawArc", UpdateCmd::kDrawArc, 7),
        plain("clearGraphics", UpdateCmd::kClearGraphics, 1),
        {"sourceReset", 3, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetBitmapDataSource).i(kNoNode).i(-1); }},
        {"sourceSet", 4, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetBitmapDataSource).i(kNoNode).i(0).i(5); }},
        plain("region", UpdateCmd::kSetTextureRegion, 12),
        plain("bitmapData", UpdateCmd::kSetBitmapData, 2),
        plain("meshData", UpdateCmd::kSetMeshBitmapData, 2),
        plain("particleData", UpdateCmd::kSetParticleBitmapData, 2),
        {"batch", 24, [](StreamWriter& w) { fill(w.cmd(UpdateCmd::kSetBatchQuads).i(kNoNode).i(kNoNode).i(2), 20, 0); }},
        plain("destroyData", UpdateCmd::kDestroyBitmapData, 1),
        {"uniform", 6, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetFilterUniform).i(kNoNode).i(0).i(2).floats({1, 2}); }},
        {"shaders", 9, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetFilterShaders).i(kNoNode).i(4).s("1234567").s("12345678").s(""); }},
        {"uniformData", 4, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetFilterUniformData).i(kNoNode).i(1).f(0); }},
        plain("zIndex", UpdateCmd::kSetZIndex, 2),
        plain("sortChildren", UpdateCmd::kSortChildren, 1),
        plain("setSortChildren", UpdateCmd::kSetSortChildren, 2),
        plain("tint", UpdateCmd::kSetTint, 2),
        {"parameters", 5, [](StreamWriter& w) { w.cmd(UpdateCmd::kSetParticleParameters).i(kNoNode).i(2).floats({0, 1}); }},
        plain("stop", UpdateCmd::kStopParticles, 2),
        {"start", 3, [](StreamWriter& w) { w.cmd(UpdateCmd::kStartParticles).i(kNoNode).i(0); }},
    };
}

class CommandLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Puts a command with a known effect straight behind the one under test. If the executor stepped a
// word too few or too many, it would read an operand as a command id or skip the start of kSetX,
// and the probe's x would not become 42.
TEST_P(CommandLengthTest, TheNextCommandStartsRightAfterIt) {
    DisplayList list;
    DisplayNode* probe = list.createNode(0);
    StreamWriter w;
    const size_t before = w.size();
    GetParam().write(w);
    // Checks the table entry itself, before the executor is involved, so a wrong entry is not
    // mistaken for a wrong step.
    ASSERT_EQ(w.size() - before, static_cast<size_t>(GetParam().expectedWords));
    w.cmd(UpdateCmd::kSetX).i(probe->id).f(42);
    EXPECT_EQ(runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_EQ(probe->x, 42);
}

// The last argument names each test after its entry; gtest needs those names to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, CommandLengthTest, ::testing::ValuesIn(lengthCases()),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// Every command above names an object that does not exist: sent frame after frame, it is told
// once, with its id.
class MissingTargetTest : public ::testing::TestWithParam<LengthCase> {};

// Several entries put 999 in their other operands too, yet one warning is expected: the missing
// target is told and the ids behind it are not.
TEST_P(MissingTargetTest, IsToldOnceWithItsId) {
    DisplayList list;
    LogCapture log;
    StreamWriter w;
    GetParam().write(w);
    const std::vector<int32_t> words = w.finish();
    // The same words run three times on one list, so what was already told has to be remembered
    // from one run to the next.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(executeCommands(list, words), UpdateStreamResult::kCompleted);
    // words[2] is the command's id, the first word after the header.
    EXPECT_EQ(log.count("WARNING|display list: command " + std::to_string(words[2]) + " names"), 1)
        << ::testing::PrintToString(log.lines());
    // The id is matched apart from the start of the message because the word between them varies
    // with what is named, such as node, filter or bitmap data.
    EXPECT_EQ(log.count(" 999, which does not exist"), 1) << ::testing::PrintToString(log.lines());
}

INSTANTIATE_TEST_SUITE_P(Commands, MissingTargetTest, ::testing::ValuesIn(lengthCases()),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// The other ids a command names on an object that exists: one that names nothing is told once;
// the values that stand for none (mask -1, bitmap data 0) are not.
TEST(UpdateStreamTest, AnOperandIdThatNamesNothingIsToldOnce) {
    DisplayList list;
    DisplayNode* parent = list.createNode(0);
    DisplayNode* bitmap = list.createNode(1);
    LogCapture log;
    StreamWriter w;
    // Here -1 does not stand for none: a child id has no such value, so it is told like any other
    // missing id.
    w.cmd(UpdateCmd::kAddChildAt).i(parent->id).i(-1).i(0);
    w.cmd(UpdateCmd::kRemoveChild).i(parent->id).i(kNoNode);
    // Ids 999, 1000 and 1001 keep the messages apart, so each one can be traced to its command.
    w.cmd(UpdateCmd::kSetMask).i(bitmap->id).i(kNoNode + 2);
    w.cmd(UpdateCmd::kSetMask).i(bitmap->id).i(-1);
    w.cmd(UpdateCmd::kSetFilters).i(bitmap->id).i(1).i(kNoNode);
    w.cmd(UpdateCmd::kSetBitmapData).i(bitmap->id).i(kNoNode + 1);
    w.cmd(UpdateCmd::kSetBitmapData).i(bitmap->id).i(0);
    const std::vector<int32_t> words = w.finish();
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(executeCommands(list, words), UpdateStreamResult::kCompleted);
    // The comma after each id closes the number, so 999 cannot match a longer id that begins with
    // the same digits.
    for (const char* told : {"command 3 names node -1,", "command 2 names node 999,", "command 131 names node 1001,",
                             "command 134 names filter 999,", "command 168 names bitmap data 1000,"})
        EXPECT_EQ(log.count(told), 1) << told << ": " << ::testing::PrintToString(log.lines());
    // Five in all: three runs without the memory of earlier ones would give 15, and a warning for
    // mask -1 or bitmap data 0 would raise the count as well.
    EXPECT_EQ(log.count("WARNING|"), 5) << ::testing::PrintToString(log.lines());
}

// The total includes the two header words, so a total of 2 or less leaves no room for a command.
// Such a stream counts as completed, not malformed, even though a whole kSetX lies in the buffer.
TEST(UpdateStreamTest, ShortTotalsRunNothing) {
    DisplayList list;
    DisplayNode* node = list.createNode(0);
    for (int32_t total : {2, 1, 0, -7}) {
        std::vector<int32_t> words = StreamWriter().cmd(UpdateCmd::kSetX).i(node->id).f(3).finish();
        words[1] = total;
        EXPECT_EQ(executeCommands(list, words), UpdateStreamResult::kCompleted);
        EXPECT_EQ(node->x, 0);
    }
    // An empty span has no header at all, so the executor must check the size before it reads the
    // total.
    EXPECT_EQ(executeCommands(list, std::span<const int32_t>()), UpdateStreamResult::kCompleted);
}

// An unknown id has no known length, so the executor cannot step over it and has to stop there.
// What ran before it stays in effect: x is 1, while the kSetY behind it is never reached.
TEST(UpdateStreamTest, UndefinedIdEndsTheStream) {
    DisplayList list;
    DisplayNode* node = list.createNode(0);
    LogCapture log;
    StreamWriter w;
    // raw writes 109 where a command id is expected, without going through UpdateCmd.
    w.cmd(UpdateCmd::kSetX).i(node->id).f(1).raw(109).i(node->id).f(5).cmd(UpdateCmd::kSetY).i(node->id).f(2);
    EXPECT_EQ(runStream(list, w), UpdateStreamResult::kUndefinedCommand);
    EXPECT_EQ(node->x, 1);
    EXPECT_EQ(node->y, 0);
    EXPECT_EQ(log.count("undefined cmd id: 109"), 1);
}

// A particle command whose target is of another kind, or missing, is logged and stepped over by
// its full length. The final kSetX shows that both lengths were still honoured.
TEST(UpdateStreamTest, ParticleCommandOnABitmapLogsAndGoesOn) {
    DisplayList list;
    DisplayNode* bitmap = list.createNode(1);
    LogCapture log;
    StreamWriter w;
    w.cmd(UpdateCmd::kSetParticleParameters).i(bitmap->id).i(2).floats({3, 50});
    w.cmd(UpdateCmd::kStartParticles).i(kNoNode).i(0);
    w.cmd(UpdateCmd::kSetX).i(bitmap->id).f(8);
    EXPECT_EQ(runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_EQ(log.count("error: cmdbuffer mdIndex = 901 error"), 1);
    EXPECT_EQ(log.count("error: cmdbuffer mdIndex = 904 error"), 1);
    EXPECT_EQ(bitmap->x, 8);
}

// The stream is built from a node id because that id is known only once the test has created its
// list.
struct MalformedCase {
    const char* name;
    std::function<std::vector<int32_t>(int32_t node)> words;
};

std::vector<MalformedCase> malformedCases() {
    // Two zero words follow the count, so a larger count runs past the end. For a command with
    // three leading words a count of -3 gives a length of 0, which would leave the executor on the
    // same command forever if it were accepted.
    const auto counted = [](UpdateCmd id, int32_t n) {
        return [id, n](int32_t node) { return StreamWriter().cmd(id).i(node).i(n).i(0).i(0).finish(); };
    };
    // The huge counts also guard the arithmetic: 1 << 30 words are 2^32 bytes, which wraps to 0 in
    // 32 bits, and INT32_MAX plus any leading word no longer fits an int32_t. The CutOff cases end
    // before the count or the last operand. The shader cases either have no NUL before the end or
    // stop after two of the three strings.
    return {
        {"negativeFilterCount", counted(UpdateCmd::kSetFilters, -3)},
        {"negativeVertexCount", counted(UpdateCmd::kSetMeshVertices, -2)},
        {"negativeUvCount", counted(UpdateCmd::kSetMeshUvs, -1)},
        {"negativeIndexCount", counted(UpdateCmd::kSetMeshIndices, INT32_MIN)},
        {"negativeParameters", counted(UpdateCmd::kSetParticleParameters, -3)},
        {"negativeStart", counted(UpdateCmd::kStartParticles, -3)},
        {"negativeUniformData", counted(UpdateCmd::kSetFilterUniformData, -4)},
        {"hugeFilterCount", counted(UpdateCmd::kSetFilters, INT32_MAX)},
        {"hugeVertexCount", counted(UpdateCmd::kSetMeshVertices, 1 << 30)},
        {"textCountPastEnd", counted(UpdateCmd::kSetTextProperty, 100)},
        {"gradientNegative",
         [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kBeginGradientFill).i(node).i(0).i(-5).i(0).finish(); }},
        {"gradientHuge",
         [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kBeginGradientFill).i(node).i(0).i(INT32_MAX).finish(); }},
        {"batchNegative",
         [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetBatchQuads).i(node).i(1).i(-1).i(0).finish(); }},
        {"batchHuge",
         [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetBatchQuads).i(node).i(1).i(INT32_MAX).finish(); }},
        {"uniformNegative",
         [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetFilterUniform).i(node).i(0).i(-4).i(0).finish(); }},
        {"countCutOff", [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetFilters).i(node).finish(); }},
        {"fixedCutOff", [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetMatrix).i(node).f(1).finish(); }},
        {"sourceCutOff", [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetBitmapDataSource).i(node).i(0).finish(); }},
        {"shaderWithoutNul",
         [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetFilterShaders).i(node).i(4).i(0x41414141).i(0x41414141).finish(); }},
        {"shaderMissingThird",
         [](int32_t node) { return StreamWriter().cmd(UpdateCmd::kSetFilterShaders).i(node).i(4).s("a").s("b").finish(); }},
    };
}

class MalformedStreamTest : public ::testing::TestWithParam<MalformedCase> {};

// Each stream gets a valid kSetX in front of its bad command. The 7 in x proves that the executor
// reached the bad command in order and that earlier effects are not rolled back.
TEST_P(MalformedStreamTest, EndsWithAnErrorAndNothingAfterRuns) {
    DisplayList list;
    DisplayNode* node = list.createNode(0);
    std::vector<int32_t> words = GetParam().words(node->id);
    // A command that would follow if the length were taken at its word.
    words.insert(words.begin() + 2, {static_cast<int32_t>(UpdateCmd::kSetX), node->id, std::bit_cast<int32_t>(7.0f)});
    // The total was written for the shorter stream. Left alone it would cut off the last three
    // words, so the bad command would not be tested as built.
    words[1] = static_cast<int32_t>(words.size());
    LogCapture log;
    EXPECT_EQ(executeCommands(list, words), UpdateStreamResult::kMalformed);
    EXPECT_EQ(node->x, 7);
    // A single message also shows that the executor stopped at the bad command and did not try to
    // pick up the stream further on.
    EXPECT_EQ(log.count("has a bad length or runs past the end"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedStreamTest, ::testing::ValuesIn(malformedCases()),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(UpdateStreamTest, ATotalPastTheBufferStopsAtTheBuffer) {
    DisplayList list;
    DisplayNode* node = list.createNode(0);
    // The kSetY at the end has no value word, so reading on would leave the buffer.
    std::vector<int32_t> words = StreamWriter().cmd(UpdateCmd::kSetX).i(node->id).f(4).cmd(UpdateCmd::kSetY).i(node->id).finish();
    // The total claims far more than the 7 words present, so the buffer's own size has to be the
    // limit.
    words[1] = 1 << 30;
    EXPECT_EQ(executeCommands(list, words), UpdateStreamResult::kMalformed);
    EXPECT_EQ(node->x, 4);
    EXPECT_EQ(node->y, 0);
    // The total cuts the buffer: the command after it is not read.
    words = StreamWriter().cmd(UpdateCmd::kSetX).i(node->id).f(5).cmd(UpdateCmd::kSetY).i(node->id).f(6).finish();
    // Two header words and the three of kSetX make 5, so the stream ends cleanly just before
    // kSetY. That is a completed stream, unlike one cut inside a command.
    words[1] = 5;
    EXPECT_EQ(executeCommands(list, words), UpdateStreamResult::kCompleted);
    EXPECT_EQ(node->x, 5);
    EXPECT_EQ(node->y, 0);
}

// Adding to a bitmap or adding a missing node is skipped and leaves the existing links as they
// are.
TEST(UpdateStreamTest, ChildListCommandsNeedAContainer) {
    DisplayList list;
    DisplayNode* parent = list.createNode(0);
    DisplayNode* bitmap = list.createNode(1);
    DisplayNode* a = list.createNode(0);
    DisplayNode* b = list.createNode(0);
    StreamWriter w;
    w.cmd(UpdateCmd::kAddChildAt).i(parent->id).i(a->id).i(0);
    // Index 9 is past the end of a one-child list, so b goes in last and the list is a, b. The
    // swap below takes indexes, not ids, and turns it into b, a.
    w.cmd(UpdateCmd::kAddChildAt).i(parent->id).i(b->id).i(9);
    w.cmd(UpdateCmd::kAddChildAt).i(bitmap->id).i(a->id).i(0);
    w.cmd(UpdateCmd::kAddChildAt).i(parent->id).i(kNoNode).i(0);
    w.cmd(UpdateCmd::kSwapChildren).i(parent->id).i(0).i(1);
    EXPECT_EQ(runStream(list, w), UpdateStreamResult::kCompleted);
    auto& container = static_cast<ContainerNode&>(*parent);
    ASSERT_EQ(container.children().size(), 2u);
    EXPECT_EQ(container.children()[0], b);
    StreamWriter w2;
    // The second removal names a node that holds no children, so a keeps its real parent.
    w2.cmd(UpdateCmd::kRemoveChild).i(parent->id).i(b->id).cmd(UpdateCmd::kRemoveChild).i(bitmap->id).i(a->id);
    runStream(list, w2);
    ASSERT_EQ(container.children().size(), 1u);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(a->parent, parent);
}

// A node stores filter ids, not pointers, and looks them up when it needs them.
TEST(UpdateStreamTest, FilterListKeepsEmptyEntries) {
    DisplayList list;
    DisplayNode* node = list.createNode(1);
    FilterRecord* filter = list.createFilter();
    StreamWriter w;
    w.cmd(UpdateCmd::kSetFilters).i(node->id).i(2).i(filter->id).i(kNoNode);
    runStream(list, w);
    // The missing filter leaves a 0 in its place, so the list keeps the length and positions that
    // were sent.
    EXPECT_EQ(node->filterIds, (std::vector<int32_t>{filter->id, 0}));
    // A filter released while listed is simply not found any more.
    StreamWriter w2;
    w2.cmd(UpdateCmd::kReleaseFilter).i(filter->id);
    runStream(list, w2);
    EXPECT_EQ(list.findFilter(node->filterIds[0]), nullptr);
    Rect bounds;
    // Neither entry resolves to a filter now, and measuring has to cope with that.
    node->measureBounds(bounds);
    EXPECT_EQ(bounds.size.width, 0);
}

// A mask is linked from both sides, maskId on the masked node and maskOwnerId on the mask. Every
// reassignment has to update both ends, or a node would point at a mask that belongs to another.
TEST(UpdateStreamTest, ReassigningAMaskFreesTheOldOne) {
    DisplayList list;
    DisplayNode* node = list.createNode(0);
    DisplayNode* maskA = list.createNode(1);
    DisplayNode* maskB = list.createNode(1);
    DisplayNode* other = list.createNode(0);
    StreamWriter w;
    w.cmd(UpdateCmd::kSetMask).i(node->id).i(maskA->id);
    runStream(list, w);
    EXPECT_EQ(node->maskId, maskA->id);
    EXPECT_EQ(maskA->maskOwnerId, node->id);
    StreamWriter w2;
    w2.cmd(UpdateCmd::kSetMask).i(node->id).i(maskB->id);
    runStream(list, w2);
    EXPECT_EQ(maskA->maskOwnerId, 0);
    EXPECT_EQ(maskB->maskOwnerId, node->id);
    // The same mask given to another node leaves the first without it.
    StreamWriter w3;
    w3.cmd(UpdateCmd::kSetMask).i(other->id).i(maskB->id);
    runStream(list, w3);
    EXPECT_EQ(node->maskId, 0);
    EXPECT_EQ(maskB->maskOwnerId, other->id);
    StreamWriter w4;
    // Both -1 and an id that names nothing end with no mask on the node.
    w4.cmd(UpdateCmd::kSetMask).i(other->id).i(-1).cmd(UpdateCmd::kSetMask).i(node->id).i(kNoNode);
    runStream(list, w4);
    EXPECT_EQ(other->maskId, 0);
    EXPECT_EQ(maskB->maskOwnerId, 0);
    EXPECT_EQ(node->maskId, 0);
}

// Follows one bitmap data through set, use and destroy. Holders share a handle whose record holds
// the content; destroying clears the record, while the handle lives on for those who hold it.
TEST(UpdateStreamTest, BitmapDataSourceContentAndHolders) {
    DisplayList list;
    auto* bitmap = static_cast<BitmapNode*>(list.createNode(1));
    auto* batch = static_cast<BitmapBatchNode*>(list.createNode(11));
    BitmapDataRef data = list.createBitmapData();
    // The id is copied because the record that carries it is gone after the destroy, yet later
    // commands still name it.
    const int32_t id = data->record->id;
    StreamWriter w;
    w.cmd(UpdateCmd::kSetBitmapDataSource).i(id).i(0).i(12);
    w.cmd(UpdateCmd::kSetBitmapData).i(bitmap->id).i(id);
    // One quad is ten floats, so values[4], the fifth, is the 3.
    w.cmd(UpdateCmd::kSetBatchQuads).i(batch->id).i(id).i(1).floats({0, 0, 8, 8, 3, 4, 8, 8, 64, 64});
    runStream(list, w);
    EXPECT_EQ(data->record->sourceKind, 0);
    EXPECT_EQ(data->record->sourceId, 12);
    EXPECT_EQ(bitmap->bitmapData, data);
    ASSERT_EQ(batch->quads.size(), 1u);
    EXPECT_EQ(batch->quads[0].values[4], 3);
    StreamWriter w2;
    w2.cmd(UpdateCmd::kSetBitmapDataSource).i(id).i(-1);
    // A count of 0 is valid and empties the batch.
    w2.cmd(UpdateCmd::kSetBatchQuads).i(batch->id).i(id).i(0);
    w2.cmd(UpdateCmd::kDestroyBitmapData).i(id);
    runStream(list, w2);
    EXPECT_TRUE(batch->quads.empty());
    EXPECT_EQ(data->record, nullptr);
    EXPECT_EQ(bitmap->bitmapData, data);  // the handle stays, empty
    EXPECT_EQ(list.findBitmapData(id), nullptr);
    StreamWriter w3;
    // Assigning the destroyed id finds nothing, so the bitmap drops its empty handle and holds
    // null.
    w3.cmd(UpdateCmd::kSetBitmapData).i(bitmap->id).i(id);
    runStream(list, w3);
    EXPECT_EQ(bitmap->bitmapData, nullptr);
}

// The -1 takes the place of the kind and no source id follows it, which makes this form one word
// shorter than the one that sets a source.
TEST(UpdateStreamTest, SourceResetGivesKindThreeAndNoId) {
    DisplayList list;
    BitmapDataRef data = list.createBitmapData();
    data->record->sourceKind = 1;
    data->record->sourceId = 4;
    StreamWriter w;
    w.cmd(UpdateCmd::kSetBitmapDataSource).i(data->record->id).i(-1);
    runStream(list, w);
    EXPECT_EQ(data->record->sourceKind, 3);
    EXPECT_EQ(data->record->sourceId, -1);
}

// The top byte 0x7F is dropped and the outer two of the remaining bytes change places: 01 02 03
// becomes 03 02 01.
TEST(UpdateStreamTest, TintSwapsRedAndBlue) {
    DisplayList list;
    DisplayNode* node = list.createNode(1);
    StreamWriter w;
    w.cmd(UpdateCmd::kSetTint).i(node->id).i(static_cast<int32_t>(0x7F010203));
    runStream(list, w);
    EXPECT_EQ(node->tint, 0x030201u);
}

TEST(UpdateStreamTest, NodeKindSpecificCommandsSkipOtherKinds) {
    DisplayList list;
    auto* bitmap = static_cast<BitmapNode*>(list.createNode(1));
    DisplayNode* container = list.createNode(0);
    auto* mesh = static_cast<MeshNode*>(list.createNode(12));
    auto* cached = static_cast<CachedBoundsContainerNode*>(list.createNode(14));
    cached->addChildAt(mesh, 0);
    // Adding the mesh may have marked the bounds already. Clearing the flag here means that a true
    // value afterwards comes from the stream's commands on the mesh.
    cached->boundsDirty = false;
    StreamWriter w;
    w.cmd(UpdateCmd::kSetScale9Grid).i(bitmap->id).floats({1, 2, 3, 4});
    w.cmd(UpdateCmd::kSetScale9Grid).i(container->id).floats({1, 2, 3, 4});
    w.cmd(UpdateCmd::kSetFillMode).i(bitmap->id).i(2);
    w.cmd(UpdateCmd::kSetFillMode).i(mesh->id).i(2);
    // The count is in floats, not points: 4 floats are the two points (0, 0) and (10, 5).
    w.cmd(UpdateCmd::kSetMeshVertices).i(mesh->id).i(4).floats({0, 0, 10, 5});
    w.cmd(UpdateCmd::kSetMeshVertices).i(bitmap->id).i(2).floats({0, 0});
    // region.width is the seventh float, 32, not the 30 in third place; textureWidth is the ninth.
    w.cmd(UpdateCmd::kSetTextureRegion).i(bitmap->id).floats({1, 2, 30, 40, 0, 0, 32, 48, 256, 256, 0});
    w.cmd(UpdateCmd::kSetTextureRegion).i(container->id).floats({1, 2, 30, 40, 0, 0, 32, 48, 256, 256, 0});
    runStream(list, w);
    EXPECT_TRUE(bitmap->scale9Enabled);
    EXPECT_EQ(bitmap->scale9Grid.size.width, 3);
    EXPECT_EQ(bitmap->fillMode, 2);
    EXPECT_EQ(mesh->vertices.size(), 4u);
    EXPECT_TRUE(cached->boundsDirty);
    EXPECT_EQ(bitmap->region.width, 32);
    EXPECT_EQ(bitmap->region.textureWidth, 256);
    StreamWriter w2;
    // A negative width turns the grid off again, so no separate command is needed for that.
    w2.cmd(UpdateCmd::kSetScale9Grid).i(bitmap->id).floats({1, 2, -1, 4});
    runStream(list, w2);
    EXPECT_FALSE(bitmap->scale9Enabled);
}

// Turning the cache off clears the node's target id at once, but the target itself reaches the
// releaser only with flushPendingReleases.
TEST(UpdateStreamTest, CacheAsBitmapGivesItsTargetBack) {
    DisplayList list;
    DisplayNode* node = list.createNode(0);
    std::vector<int32_t> released;
    list.setRenderTargetReleaser([&released](int32_t id) { released.push_back(id); });
    StreamWriter on;
    on.cmd(UpdateCmd::kSetCacheAsBitmap).i(node->id).i(1);
    runStream(list, on);
    EXPECT_TRUE(node->cacheAsBitmap);
    EXPECT_TRUE(node->cacheDirty);
    // Nothing is rendered in this test, so a target id is set by hand to have something to give
    // back.
    node->cacheTargetId = 31;
    StreamWriter off;
    off.cmd(UpdateCmd::kSetCacheAsBitmap).i(node->id).i(0);
    runStream(list, off);
    EXPECT_FALSE(node->cacheAsBitmap);
    EXPECT_EQ(node->cacheTargetId, 0);
    EXPECT_TRUE(released.empty());
    list.flushPendingReleases();
    EXPECT_EQ(released, std::vector<int32_t>{31});
}

// Releasing a node also takes it out of its parent's child list. The second release and the kSetX
// name an id that is already gone; they are skipped and the stream still completes.
TEST(UpdateStreamTest, ReleaseNodeByStream) {
    DisplayList list;
    auto* parent = static_cast<ContainerNode*>(list.createNode(0));
    DisplayNode* child = list.createNode(1);
    parent->addChildAt(child, 0);
    // The id is copied first because child must not be read once the stream has released the node.
    const int32_t id = child->id;
    StreamWriter w;
    w.cmd(UpdateCmd::kReleaseNode).i(id).cmd(UpdateCmd::kReleaseNode).i(id).cmd(UpdateCmd::kSetX).i(id).f(3);
    EXPECT_EQ(runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_EQ(list.findNode(id), nullptr);
    EXPECT_TRUE(parent->children().empty());
}

}  // namespace
}  // namespace larch
