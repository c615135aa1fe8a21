// Pages whose display lists ask for more texture memory than the engine holds: large filled
// sprites added frame after frame, siblings cached as bitmaps, sprites masked inside one another,
// a text field far taller than a texture.
// Every texture the native renderer makes counts in the engine's texture budget: past it a node
// is left out with one warning, and the process holds little more than the budget. The budget is
// made small, and the shapes are the smallest that pass it several times over.
#include "engine/gl/webgl/webgl_budget.h"
#include "tests/engine/scripts/hostile_arguments_sweep.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace larch::playertest {
namespace {

constexpr size_t kLimit = size_t{64} << 20;
// What the process may hold past the budget: the renderer's canvas drawing one node's texture, and
// the driver's and allocator's own.
constexpr size_t kMargin = size_t{96} << 20;

// sprite(parent, side, colour): a sprite filled with a side x side square, added to the parent.
constexpr const char* kNodesScript = R"JS(
var nr = larch_native;
nr.nrInit();
var words = [0, 0], floatWord = new Float32Array(1), asWord = new Int32Array(floatWord.buffer);
function f(v) { floatWord[0] = v; return asWord[0]; }
function send() { words[1] = words.length; nr.nrUpdate(new Int32Array(words)); words = [0, 0]; }
var root = new nr.NrNode(13), kept = [root], childCount = {}, rendered = 0;
function add(parent, node) {
  var index = childCount[parent.nativeId] || 0;
  childCount[parent.nativeId] = index + 1;
  words.push(3, parent.nativeId, node.nativeId, index);
}
function sprite(parent, side, colour) {
  var node = new nr.NrNode(9);
  kept.push(node);
  add(parent, node);
  words.push(152, node.nativeId, colour, f(1), 156, node.nativeId, f(0), f(0), f(side), f(side), 154, node.nativeId,
             148, node.nativeId);
  send();
  return node;
}
function draw() { nr.nrRender(); ++rendered; }
)JS";

class WebDisplayListMemoryTest : public WebCanvasPageTest {
protected:
    void startNodesPage() {
        startPage(false, std::string("<html><body><script>") + kFrameJobScript + "</script></body></html>");
        runFrames(2);
        budget = WebGLBudget::of(&context());
        budget->setByteLimit(kLimit);
        js(kNodesScript);
        // The renderer, its canvas and their programs are made before the peak starts.
        EXPECT_EQ(inFrame("sprite(root, 8, 0x102030), draw(), rendered"), "1");
        resetResidentPeak();
        before = residentBytes("VmRSS");
    }

    // Checks the peak since startNodesPage, the budget, the one warning and that the page answers.
    void checkBounded(const char* shape) {
        const size_t peak = residentBytes("VmHWM");
        std::printf("%s: before %zu MiB, peak %zu MiB, budget holds %zu MiB\n", shape, before >> 20, peak >> 20,
                    budget->heldBytes() >> 20);
        EXPECT_LE(budget->heldBytes(), kLimit);
        EXPECT_GT(budget->heldBytes(), kLimit / 2);
        EXPECT_LT(residentGrowth(before, peak), kLimit + kMargin) << "before " << before << " peak " << peak;
        EXPECT_EQ(warnings(), 1);
        EXPECT_EQ(js("1 + 1"), "2");
    }

    int warnings() {
        std::lock_guard guard(logLock);
        int count = 0;
        for (const std::string& line : logLines)
            count += line.find("would pass what the engine's textures may hold") != std::string::npos;
        return count;
    }

    std::shared_ptr<WebGLBudget> budget;
    size_t before = 0;
};

// Sprites of 1024 x 1024, no cache, no mask, four added and drawn each frame: each is drawn into a
// texture of its size, 4 MiB, and 96 of them would hold six times the budget.
TEST_F(WebDisplayListMemoryTest, PlainFilledSpritesStopAtTheTextureBudget) {
    startNodesPage();
    for (int frame = 0; frame < 24; ++frame) {
        EXPECT_EQ(inFrame("[0, 1, 2, 3].forEach(function (k) { sprite(root, 1024, 0x3060C0 + k); }), draw(), rendered"),
                  std::to_string(frame + 2));
    }
    checkBounded("plain sprites");
}

// Sixty-four sibling sprites of 1024 x 1024 cached as bitmaps, drawn in one frame: caches past the
// budget are refused and the sprites drawn uncached, whose own textures count as well.
TEST_F(WebDisplayListMemoryTest, CachedSiblingSpritesStopAtTheTextureBudget) {
    startNodesPage();
    EXPECT_EQ(inFrame("(function () {"
                      "  for (var s = 0; s < 64; ++s) {"
                      "    var node = sprite(root, 1024, 0x40A040);"
                      "    words.push(135, node.nativeId, 1); send();"
                      "  }"
                      "  draw(); return rendered;"
                      "})()"),
              "2");
    checkBounded("cached siblings");
}

// Sprites nested 64 deep, each over 1024 x 1024 content of its own and masked by a small square:
// every level is drawn offscreen with its mask while the levels around it wait for it.
TEST_F(WebDisplayListMemoryTest, NestedMaskedSpritesStopAtTheTextureBudget) {
    startNodesPage();
    EXPECT_EQ(inFrame("(function () {"
                      "  var parent = root;"
                      "  for (var level = 0; level < 64; ++level) {"
                      "    var node = sprite(parent, 1024, 0xC04020), mask = sprite(node, 16, 0xFFFFFF);"
                      "    words.push(131, node.nativeId, mask.nativeId); send();"
                      "    parent = node;"
                      "  }"
                      "  draw(); return rendered;"
                      "})()"),
              "2");
    checkBounded("nested masks");
}

// A text field of font size 1000, 2048 wide, of 200 and then 2000 lines, far taller than a texture
// may be: what its texture holds is drawn, the lines past it are not drawn at all (told once), so
// the process holds little more than that texture however many lines there are.
TEST_F(WebDisplayListMemoryTest, ATextFieldTallerThanATextureDrawsOnlyWhatItsTextureHolds) {
    startNodesPage();
    constexpr size_t kTextLimit = size_t{256} << 20;
    budget->setByteLimit(kTextLimit);
    js(R"JS(
var field = new nr.NrNode(7);
kept.push(field);
add(root, field);
function textProp(prop, values) {
  words.push(151, field.nativeId, values.length, prop);
  words.push.apply(words, values);
}
function setLines(count) {
  var text = new Array(count).fill('lines').join('\n'), bytes = new Uint8Array((Math.floor(text.length / 4) + 1) * 4);
  for (var k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);
  textProp(10, Array.prototype.slice.call(new Int32Array(bytes.buffer)));
  send();
}
textProp(0, [f(1000)]); textProp(2, [0xFF0000]); textProp(3, [f(2048)]); textProp(21, [1]);
)JS");
    const auto cutWarnings = [this] {
        std::lock_guard guard(logLock);
        int count = 0;
        for (const std::string& line : logLines)
            count += line.find("its lines below that are left out") != std::string::npos;
        return count;
    };
    for (const int lines : {200, 2000}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        resetResidentPeak();
        before = residentBytes("VmRSS");
        EXPECT_EQ(inFrame("setLines(" + std::to_string(lines) + "), draw(), draw(), draw(), rendered"),
                  std::to_string(lines == 200 ? 4 : 7));
        const size_t peak = residentBytes("VmHWM");
        std::printf("%d lines: before %zu MiB, peak %zu MiB, budget holds %zu MiB\n", lines, before >> 20, peak >> 20,
                    budget->heldBytes() >> 20);
        // Its texture was made and drawn into.
        EXPECT_GT(budget->heldBytes(), size_t{32} << 20);
        ASSERT_LT(residentGrowth(before, peak), kTextLimit + kMargin) << "before " << before << " peak " << peak;
    }
    EXPECT_EQ(cutWarnings(), 1);
    EXPECT_EQ(warnings(), 0);
    EXPECT_EQ(js("1 + 1"), "2");
}

}  // namespace
}  // namespace larch::playertest
