// A scene written as one update stream decodes to the tree in fixtures/scene_dump.txt.
#include "engine/render2d/displaylist/display_list.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace larch {
namespace {

using testing::StreamWriter;

// Builds a scene of ten nodes, one bitmap data and one filter through a single stream of update
// commands, and compares the text dump of the result with a stored file. The test creates the
// objects first, because the commands refer to them by id; writeScene then queues the commands,
// runStream executes them and dumpDisplayList gives the text to compare. A fixture that cannot be
// opened reads as an empty string, so it shows up as a mismatch.
std::string readFixture(const char* name) {
    std::ifstream in(std::string(LARCH_DISPLAYLIST_FIXTURES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ids are handed out in creation order: root 1, layer 2, hero 3, label 4, badge 5, sparks 6,
// ground 7, tiles 8, line 9, stray 10; bitmap data 1; filter 1.
void writeScene(StreamWriter& w) {
    w.cmd(UpdateCmd::kAddChildAt).i(1).i(2).i(0);
    w.cmd(UpdateCmd::kAddChildAt).i(2).i(3).i(0);
    w.cmd(UpdateCmd::kAddChildAt).i(2).i(4).i(1);
    // Index 5 here and -3 two lines down lie outside the root's child list, so the dump also
    // records where such children land.
    w.cmd(UpdateCmd::kAddChildAt).i(1).i(5).i(5);
    w.cmd(UpdateCmd::kAddChildAt).i(5).i(6).i(0);
    w.cmd(UpdateCmd::kAddChildAt).i(1).i(7).i(-3);
    w.cmd(UpdateCmd::kAddChildAt).i(2).i(8).i(0);
    w.cmd(UpdateCmd::kAddChildAt).i(5).i(9).i(1);
    w.cmd(UpdateCmd::kSetSortMode).i(2).i(1);
    // By the insert indexes the layer holds 8, 3, 4, with y 25, 40 and 10, so an order by y
    // differs from the order of insertion.
    w.cmd(UpdateCmd::kSetY).i(3).f(40);
    w.cmd(UpdateCmd::kSetY).i(4).f(10);
    w.cmd(UpdateCmd::kSetY).i(8).f(25);
    w.cmd(UpdateCmd::kSetX).i(3).f(12.5f);
    w.cmd(UpdateCmd::kSetRotation).i(3).f(45);
    w.cmd(UpdateCmd::kSetAlpha).i(3).f(0.5f);
    w.cmd(UpdateCmd::kSetBitmapDataSource).i(1).i(0).i(3);
    w.cmd(UpdateCmd::kSetBitmapData).i(3).i(1);
    w.cmd(UpdateCmd::kSetTextureRegion).i(3).floats({0, 0, 64, 32, 0, 0, 64, 32, 256, 256, 0});
    w.cmd(UpdateCmd::kSetScale9Grid).i(3).floats({4, 4, 56, 24});
    w.cmd(UpdateCmd::kSetFilterPadding).i(1).floats({2, 2, 2, 2});
    // Two entries follow: filter 1, and 77, which was never created.
    w.cmd(UpdateCmd::kSetFilters).i(3).i(2).i(1).i(77);
    // Red and blue are swapped on the way in: 0xFF8000 becomes 0x0080FF on the node.
    w.cmd(UpdateCmd::kSetTint).i(3).i(0xFF8000);
    // The 2 counts the value words after the property key 10: "Score" with its NUL is six bytes,
    // padded to two words.
    w.cmd(UpdateCmd::kSetTextProperty).i(4).i(2).i(10).s("Score");
    w.cmd(UpdateCmd::kSetTextProperty).i(4).i(1).i(2).i(0xFFFF00);
    w.cmd(UpdateCmd::kSetTextProperty).i(4).i(1).i(0).f(18);
    w.cmd(UpdateCmd::kSetMatrix).i(5).floats({2, 0, 0, 2, 100, 50});
    w.cmd(UpdateCmd::kBeginFill).i(5).i(0x336699).f(1);
    w.cmd(UpdateCmd::kDrawCircle).i(5).floats({0, 0, 10});
    w.cmd(UpdateCmd::kLineStyle).i(5).i(3).i(0).f(1);
    w.cmd(UpdateCmd::kDrawRect).i(5).floats({-20, -20, 40, 40});
    w.cmd(UpdateCmd::kBeginFill).i(5).i(0xFFFFFF).f(0.25f);
    w.cmd(UpdateCmd::kSetParticleParameters).i(6).i(6).floats({10, 1000, 3, 50, 35, 4});
    w.cmd(UpdateCmd::kSetParticleBitmapData).i(6).i(1);
    w.cmd(UpdateCmd::kStartParticles).i(6).i(0);
    w.cmd(UpdateCmd::kSetMeshVertices).i(7).i(6).floats({0, 0, 10, 0, 0, 10});
    w.cmd(UpdateCmd::kSetMeshBitmapData).i(7).i(1);
    w.cmd(UpdateCmd::kSetBatchQuads).i(8).i(1).i(2).floats({0, 0, 8, 8, 0, 0, 8, 8, 256, 256}).floats({8, 0, 8, 8, 8, 0, 8, 8, 256, 256});
    w.cmd(UpdateCmd::kMoveTo).i(9).floats({0, 0});
    w.cmd(UpdateCmd::kLineTo).i(9).floats({30, 5});
    w.cmd(UpdateCmd::kSetMask).i(2).i(9);
    w.cmd(UpdateCmd::kSetVisible).i(7).i(0);
    w.cmd(UpdateCmd::kSetZIndex).i(5).f(3);
    w.cmd(UpdateCmd::kSetScrollRect).i(2).floats({0, 0, 320, 200});
    w.cmd(UpdateCmd::kSetCacheAsBitmap).i(5).i(1);
    w.cmd(UpdateCmd::kSetAnchorOffsetX).i(4).f(3);
    w.cmd(UpdateCmd::kSetBlendMode).i(6).i(1);
    // Node 10 exists but was never added to the root.
    w.cmd(UpdateCmd::kRemoveChild).i(1).i(10);
}

TEST(UpdateStreamGoldenTest, SceneDecodesToTheDump) {
    DisplayList list;
    // The order of the kinds fixes the ids that writeScene uses, so a new node belongs at the end.
    for (int32_t kind : {13, 0, 1, 7, 9, 10, 12, 11, 8, 0}) ASSERT_NE(list.createNode(kind), nullptr);
    ASSERT_EQ(list.createBitmapData()->record->id, 1);
    ASSERT_EQ(list.createFilter()->id, 1);
    // A constant source keeps the particles the same in every run, which a fixed dump needs.
    list.setParticleRandom([] { return 1073741823; });
    StreamWriter w;
    writeScene(w);
    ASSERT_EQ(testing::runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_EQ(testing::dumpDisplayList(list), readFixture("scene_dump.txt"));
}

}  // namespace
}  // namespace larch
