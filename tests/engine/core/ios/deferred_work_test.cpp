// What the script engine puts off to its run loop runs between the player's frames, as the
// platform's own loop runs it, and never inside a script call: here the cleanup callbacks of a
// finalization registry for objects the game dropped.
#include "tests/engine/core/ios/larch_native_test_support.h"

#include <gtest/gtest.h>

namespace larch::playertest {
namespace {

using DeferredWorkTest = LarchNativeFixture;

TEST_F(DeferredWorkTest, FinalizationRegistryCallbacksRunBetweenFrames) {
    startGame(1);
    js(R"JS(
      var N = larch_native, called = 0, held = 0, inside = 0, frames = 0, updating = false, refs = [];
      var registry = new FinalizationRegistry(function (token) { called++; held += token; if (updating) inside++; });
      (function () {
        for (var i = 0; i < 1000; i++) { var o = { i: i }; registry.register(o, 2); refs.push(new WeakRef(o)); }
      })();
      function update() {
        updating = true;
        if (++frames % 10 === 0) N.gc();
        updating = false;
        N.setOnUpdate(update);
      }
      N.setOnUpdate(update);
    )JS");
    ASSERT_TRUE(framesUntil("called === 1000"));
    EXPECT_EQ(js("held"), "2000");
    EXPECT_EQ(js("refs.filter(function (r) { return r.deref() !== undefined; }).length"), "0");
    EXPECT_EQ(js("inside"), "0");
}

}  // namespace
}  // namespace larch::playertest
