// Touches reach a page in CSS pixels, as a browser gives them, whatever size in pixels its canvas
// has: a high-density canvas, one shown at its own size, and a small one stretched by its style.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include "engine/core/touch_system.h"

#include <string>
#include <vector>

namespace larch::playertest {
namespace {

struct CanvasLayout {
    const char* name;
    const char* sizing;  // sets the canvas's size and style
};

constexpr CanvasLayout kLayouts[] = {
    {"high density", "canvas.width = innerWidth * devicePixelRatio; canvas.height = innerHeight * devicePixelRatio;"
                     " canvas.style.width = innerWidth; canvas.style.height = innerHeight;"},
    {"own size", "canvas.width = innerWidth; canvas.height = innerHeight;"},
    {"stretched", "canvas.width = 32; canvas.height = 24; canvas.style.width = 64; canvas.style.height = 48;"},
};

std::string touchPage(const CanvasLayout& layout) {
    return std::string(R"HTML(<html><body><script>
var seen = [];
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  )HTML") + layout.sizing + R"HTML(
  canvas.getContext('2d');
  canvas.addEventListener('touchstart', function (e) {
    var t = e.changedTouches[0];
    seen.push('start ' + t.clientX + ',' + t.clientY + ' ' + t.pageX + ',' + t.pageY);
  });
  canvas.addEventListener('touchend', function (e) {
    seen.push('end ' + e.changedTouches[0].clientX + ',' + e.changedTouches[0].clientY);
  });
  canvas.addEventListener('click', function (e) { seen.push('click ' + e.clientX + ',' + e.clientY); });
});
</script></body></html>)HTML";
}

class WebTouchPointsTest : public WebCanvasPageTest {};

TEST_F(WebTouchPointsTest, ATapReachesThePageInCssPixelsWhateverTheCanvasPixels) {
    environment.screen = {kWidth, kHeight, 2};
    for (const CanvasLayout& layout : kLayouts) {
        startPage(false, touchPage(layout));
        runFrames(1);
        const std::vector<TouchPoint> down = {{7, 30, 20, 1.0}};
        const std::vector<TouchPoint> up = {{7, 30, 20, 1.1}};
        view->touchesBegan(down);
        view->touchesEnded(up);
        EXPECT_EQ(js("seen.join(' / ')"), "start 30,20 30,20 / end 30,20 / click 30,20") << layout.name;
        closePage();
    }
}

// A canvas with two listeners for each touch type calls each once per touch; removing one leaves
// the other listening, and removing the last silences the type.
constexpr const char* kTwoListenersPage = R"HTML(<html><body><script>
var heard = [];
function first(e) { heard.push('first ' + e.type); }
function second(e) { heard.push('second ' + e.type); }
window.addEventListener('load', function () {
  window.canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.getContext('2d');
  ['touchstart', 'touchend', 'click'].forEach(function (type) {
    canvas.addEventListener(type, first);
    canvas.addEventListener(type, second);
  });
});
</script></body></html>)HTML";

TEST_F(WebTouchPointsTest, EachListenerHearsATouchOnceAndRemovingOneLeavesTheOther) {
    startPage(false, kTwoListenersPage);
    ASSERT_TRUE(framesUntil("window.canvas !== undefined"));
    double time = 1.0;
    const auto tap = [&] {
        const std::vector<TouchPoint> down = {{7, 30, 20, time}};
        const std::vector<TouchPoint> up = {{7, 30, 20, time + 0.1}};
        view->touchesBegan(down);
        view->touchesEnded(up);
        time += 1.0;
        const std::string heard = js("heard.join(', ')");
        js("heard = []");
        return heard;
    };
    EXPECT_EQ(tap(), "first touchstart, second touchstart, first touchend, second touchend, first click, second click");
    js("['touchstart', 'touchend', 'click'].forEach(function (type) { canvas.removeEventListener(type, first); })");
    EXPECT_EQ(tap(), "second touchstart, second touchend, second click");
    // Removing a listener the canvas never had changes nothing.
    js("canvas.removeEventListener('touchstart', function () {})");
    EXPECT_EQ(tap(), "second touchstart, second touchend, second click");
    js("canvas.removeEventListener('touchstart', second)");
    EXPECT_EQ(tap(), "second touchend, second click");
}

// A listener that throws is reported as an uncaught error and the touch goes on to the next
// canvas that listens, as a browser goes on to the next listener.
constexpr const char* kThrowingListenerPage = R"HTML(<html><body><script>
var heard = [];
window.onerror = function (message) { heard.push('onerror ' + message); };
window.addEventListener('load', function () {
  ['a', 'b'].forEach(function (name) {
    var canvas = document.createElement('canvas');
    document.body.appendChild(canvas);
    canvas.addEventListener('touchstart', function (e) {
      heard.push(name + ' ' + e.type);
      if (name === 'a') throw new Error('bug in a');
    });
  });
  window.ready = true;
});
</script></body></html>)HTML";

TEST_F(WebTouchPointsTest, AListenerThatThrowsIsReportedAndTheNextCanvasStillHearsTheTouch) {
    startPage(false, kThrowingListenerPage);
    ASSERT_TRUE(framesUntil("window.ready === true"));
    const std::vector<TouchPoint> down = {{7, 30, 20, 1.0}};
    view->touchesBegan(down);
    EXPECT_EQ(js("heard.join(', ')"), "a touchstart, onerror bug in a, b touchstart");
}

}  // namespace
}  // namespace larch::playertest
