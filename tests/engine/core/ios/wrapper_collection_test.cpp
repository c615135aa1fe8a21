// A game that makes offscreen WebGL contexts and textures every frame and drops them, never asking
// for a collection itself: the player's frames collect them, so memory stays bounded.
#include "engine/core/memory_usage.h"
#include "tests/engine/core/ios/larch_native_test_support.h"

#include <gtest/gtest.h>

namespace larch::playertest {
namespace {

using WrapperCollectionTest = LarchNativeFixture;

TEST_F(WrapperCollectionTest, ContextsAndTexturesDroppedEveryFrameKeepMemoryBounded) {
    startGame(1);
    js(R"JS(
      var N = larch_native, made = 0, pixels = new Uint8Array(64 * 64 * 4);
      function churn() {
        for (var i = 0; i < 4; ++i) {
          var gl = N.WebGLRenderingContext.create(false);
          gl.setCanvasWidth(128);
          gl.setCanvasHeight(128);
          var t = gl.createTexture();
          gl.bindTexture(0x0DE1, t);
          gl.texImage2D(0x0DE1, 0, 0x1908, 64, 64, 0, 0x1908, 0x1401, pixels);
          gl.clear(0x4000);
          t.owner = gl;
          gl.texture = t;
          ++made;
        }
        N.setOnUpdate(churn);
      }
      N.setOnUpdate(churn);
    )JS");
    const size_t boundBefore = ScriptObject::boundObjectCount();
    ASSERT_EQ(runFrames(10), 10);
    const double firstMiB = MemoryUsageInfo::usedMemory();
    ASSERT_GT(firstMiB, 0);

    ASSERT_EQ(runFrames(90), 90);
    EXPECT_EQ(js("made"), "400");
    // Each context holds megabytes in the driver and counts 2 MiB toward a collection: kept, the 360
    // made since would add most of a gigabyte and 720 bound objects.
    EXPECT_LT(MemoryUsageInfo::usedMemory(), firstMiB + 256);
    EXPECT_LT(ScriptObject::boundObjectCount(), boundBefore + 400);
    EXPECT_LT(ScriptObject::liveNativeMemory(), size_t{256} << 20);
}

}  // namespace
}  // namespace larch::playertest
