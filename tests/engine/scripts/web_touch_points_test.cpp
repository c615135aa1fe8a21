// Touches reach a page in CSS pixels, as a browser gives them, whatever size in pixels its canvas
// has: a high-density canvas, one shown at its own size, and a small one stretched by its style;
// they bubble through the page as a browser's do.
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

// As in a browser, a touch and its tap bubble from the canvas to its ancestors, the document and the
// window (whose ontouchstart is heard too), each hearing it once; the canvas may stop them; with no
// canvas listening, the screen canvas is their target. Each step adds to the page as it stands.
constexpr const char* kBubblingPage = R"HTML(<html><body><div id='d'></div><script>
var heard = [];
function nm(o) { return o === window ? 'win' : o === document ? 'doc' : o.id || o.tagName; }
function rec(tag) {
  return function (e) {
    heard.push(tag + ':' + nm(e.currentTarget) + '/' + nm(e.target) + '/' + e.eventPhase);
    if (window.stopAt === tag) e.stopPropagation();
  };
}
window.addEventListener('load', function () {
  window.canvas = document.createElement('canvas');
  canvas.id = 'c1';
  document.getElementById('d').appendChild(canvas);
  canvas.getContext('2d');
  document.getElementById('d').addEventListener('touchstart', rec('d'));
  document.body.addEventListener('touchstart', rec('b'));
  document.addEventListener('touchstart', rec('doc'));
  window.addEventListener('touchstart', rec('w'));
  window.addEventListener('touchstart', rec('wc'), true);
  document.addEventListener('touchstart', rec('docc'), true);
  document.addEventListener('click', rec('click'));
  window.ontouchstart = function () { heard.push('w.on'); };
  window.ready = true;
});
</script></body></html>)HTML";

TEST_F(WebTouchPointsTest, TouchesAndTapsBubbleFromTheCanvasAsInABrowser) {
    startPage(false, kBubblingPage);
    ASSERT_TRUE(framesUntil("window.ready === true"));
    struct Step {
        const char* name;
        const char* script;
        const char* expected;
    };
    const Step steps[] = {
        {"no canvas listens", "",
         "wc:win/c1/1|docc:doc/c1/1|d:d/c1/3|b:BODY/c1/3|doc:doc/c1/3|w:win/c1/3|w.on|click:doc/c1/3"},
        {"the canvas listens", "canvas.addEventListener('touchstart', rec('c'))",
         "wc:win/c1/1|docc:doc/c1/1|c:c1/c1/2|d:d/c1/3|b:BODY/c1/3|doc:doc/c1/3|w:win/c1/3|w.on|click:doc/c1/3"},
        {"a second canvas listens",
         "var c2 = document.createElement('canvas'), c2Heard = rec('c'); c2.id = 'c2'; document.body.appendChild(c2);"
         "c2.addEventListener('touchstart', c2Heard)",
         "wc:win/c1/1|docc:doc/c1/1|c:c1/c1/2|d:d/c1/3|b:BODY/c1/3|doc:doc/c1/3|w:win/c1/3|w.on|c:c2/c2/2|"
         "click:doc/c1/3"},
        {"the canvas stops it", "c2.removeEventListener('touchstart', c2Heard); window.stopAt = 'c'",
         "wc:win/c1/1|docc:doc/c1/1|c:c1/c1/2|click:doc/c1/3"},
    };
    double time = 1.0;
    for (const Step& step : steps) {
        js(step.script);
        const std::vector<TouchPoint> down = {{7, 30, 20, time}};
        const std::vector<TouchPoint> up = {{7, 30, 20, time + 0.1}};
        view->touchesBegan(down);
        view->touchesEnded(up);
        time += 1.0;
        EXPECT_EQ(js("heard.splice(0).join('|')"), step.expected) << step.name;
    }
}

}  // namespace
}  // namespace larch::playertest
