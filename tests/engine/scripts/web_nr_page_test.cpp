// The native display-list sample page in the player (runtime mode 0, option "nativeRender"): its
// stand-in game library builds a scene through NativeDisplayObject and nrRender draws it on the
// screen, whatever the order in which it makes its objects and starts the renderer; chosen pixels of
// the presented frame are checked and the frame kept as a picture.
#include "tests/engine/scripts/web_page_fixture.h"

#include "tests/support/file_bytes.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

constexpr int kNrPageWidth = 128;
constexpr int kNrPageHeight = 96;

class NrPageTest : public WebPageFixture {
protected:
    void SetUp() override {
        WebPageFixture::SetUp();
        environment.screen = {kNrPageWidth, kNrPageHeight, 1};
        const std::string folder = std::string(LARCH_SAMPLES_DIR) + "/nr-page/";
        sources["main.js"] = testing::readFileBytes(folder + "main.js");
        page = testing::readFileBytes(folder + "index.html");
    }

    // The sample's page parsed over the player's context as the entry-page load does, its script
    // answered from the sample folder.
    void startPage() {
        http.start();
        makeFacade();
        startGame(0, http.url("/game/index.html"));
        view->layer().sink().setKeepFrames(true);
        ASSERT_EQ(installPageDocument("nativeRender"), "true");
        parsePage(page);
    }

    // The RGBA of one pixel of the last presented frame, (0, 0) the top left.
    std::vector<int> pixel(int x, int y) const {
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        const size_t at = (static_cast<size_t>(y) * frame.width + x) * 4;
        if (frame.width != kNrPageWidth || frame.height != kNrPageHeight || at + 4 > frame.rgba.size()) return {};
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }
    static bool near(const std::vector<int>& got, const std::vector<int>& want) {
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > 2) return false;
        return true;
    }
    static std::string text(const std::vector<int>& colour) {
        std::string out;
        for (int c : colour) out += (out.empty() ? "" : ",") + std::to_string(c);
        return out;
    }

    std::string page;
};

// The sample's objects are made before the native renderer starts, as a game library makes its
// stage; the same scene must show whether the renderer starts first, after them (as shipped) or at
// the first command the writer is given.
struct StartOrder {
    const char* name;
    // The sample's text arranged in that order; empty when the sample no longer has the lines moved.
    std::string (*arrange)(std::string);
};
void PrintTo(const StartOrder& order, std::ostream* out) { *out << order.name; }

constexpr const char* kStart = "  native.initNativeRender();\n  native.nrResize(W, H);\n";
constexpr const char* kRootBuffer = "  native.rootWebGLBuffer = { width: W, height: H };\n";
constexpr const char* kFirstFrame = "  requestAnimationFrame(frame);\n})();";

// The text with `what` taken out and put in front of `before`; empty when either is missing.
std::string moved(std::string text, const std::string& what, const std::string& before) {
    const size_t at = text.find(what);
    if (at == std::string::npos || text.find(before) == std::string::npos) return {};
    text.erase(at, what.size());
    text.insert(text.find(before), what);
    return text;
}

const StartOrder kStartOrders[] = {
    {"ObjectsFirst", [](std::string text) { return text.find(kStart) != std::string::npos ? text : std::string(); }},
    {"RendererFirst", [](std::string text) { return moved(std::move(text), kStart, kRootBuffer + std::string("\n")); }},
    {"FirstCommandStartsIt", [](std::string text) { return moved(std::move(text), kStart, kFirstFrame); }},
};

class NrPageStartTest : public NrPageTest, public ::testing::WithParamInterface<StartOrder> {};

TEST_P(NrPageStartTest, TheSampleDrawsItsSceneThroughTheNativeDisplayList) {
    ASSERT_FALSE(page.empty());
    sources["main.js"] = GetParam().arrange(sources["main.js"]);
    ASSERT_FALSE(sources["main.js"].empty());
    startPage();
    ASSERT_TRUE(framesUntil("window.nrPage !== undefined && (nrPage.failure !== '' || nrPage.frames >= 3)"));
    EXPECT_EQ(js("nrPage.failure"), "");
    runFrames(1);
    // The frame written as a picture reads back whole.
    std::string error;
    const larch::testing::TempFolder pictures("nr-page");
    const std::filesystem::path picture = pictures.path() / "frame.png";
    EXPECT_TRUE(view->layer().sink().writeLastFrame(picture.string(), &error)) << error;
    larch::testing::RgbaImage written;
    EXPECT_TRUE(larch::testing::readPngFile(picture, written, &error)) << error;
    EXPECT_GT(written.width * written.height, 0u);

    const std::vector<int> background{0x20, 0x30, 0x40, 255};
    struct Spot {
        const char* what;
        int x, y;
        std::vector<int> colour;
    };
    const Spot spots[] = {
        {"background corner", 2, 2, background},
        {"background below the shapes", 124, 92, background},
        {"bitmap from the render surface", 24, 24, {0xE0, 0x40, 0x20, 255}},
        {"bitmap's top-left pixel", 8, 8, {0xE0, 0x40, 0x20, 255}},
        {"left of the bitmap", 6, 24, background},
        {"bitmap through the colour filter", 64, 24, {0x20, 0x40, 0xE0, 255}},
        {"circle's centre", 104, 24, {0x40, 0xC0, 0x60, 255}},
        {"outside the circle", 104, 42, background},
    };
    for (const Spot& spot : spots)
        EXPECT_TRUE(near(pixel(spot.x, spot.y), spot.colour)) << spot.what << ": " << text(pixel(spot.x, spot.y));

    // The text: light pixels in its box, none in the empty rows under it.
    int lit = 0;
    for (int y = 52; y < 80; ++y)
        for (int x = 8; x < 100; ++x) lit += pixel(x, y).size() == 4 && pixel(x, y)[0] > 0xA0 && pixel(x, y)[2] > 0xA0;
    EXPECT_GT(lit, 40);
    int below = 0;
    for (int x = 0; x < kNrPageWidth; ++x) below += !near(pixel(x, 90), background);
    EXPECT_EQ(below, 0);
}

// A page whose very first command puts a child under the stage by the child's id, read before the
// renderer has started: the child is drawn, and no command names an id that does not exist.
TEST_F(NrPageTest, AChildAddedByItsIdAsTheFirstCommandIsDrawn) {
    sources["main.js"] = R"JS(
var native = larch_native, Node = native.NativeDisplayObject;
window.larch = { getTimer: function () { return 0; }, startTick: function () {} };
native.rootWebGLBuffer = { width: 128, height: 96 };
var stage = new Node(13);
var box = new Node(8);
stage.addChildAt(box.id, 0);
box.setBeginFill(0x40C060, 1);
box.setDrawRect(0, 0, 64, 96);
box.setEndFill();
native.initNativeRender();
native.nrResize(128, 96);
var frames = 0;
requestAnimationFrame(function frame() {
  native.updateNativeRender();
  native.nrRender();
  ++frames;
  requestAnimationFrame(frame);
});
)JS";
    startPage();
    ASSERT_TRUE(framesUntil("frames >= 2"));
    runFrames(1);
    EXPECT_TRUE(near(pixel(20, 40), {0x40, 0xC0, 0x60, 255})) << text(pixel(20, 40));
    EXPECT_EQ(loggedStartingWith("WARNING:display list: command"), "");
}

// A page that draws its display list in its first frames only, as a game skips drawing when
// nothing changed: the frames that draw nothing are not shown, and the screen keeps the picture.
TEST_F(NrPageTest, FramesThatDrawNothingKeepTheLastPicture) {
    sources["main.js"] = R"JS(
var native = larch_native, Node = native.NativeDisplayObject;
window.larch = { getTimer: function () { return 0; }, startTick: function () {} };
native.rootWebGLBuffer = { width: 128, height: 96 };
var stage = new Node(13);
native.initNativeRender();
native.nrResize(128, 96);
var box = new Node(8);
box.setBeginFill(0x00FF00, 1);
box.setDrawRect(0, 0, 100, 100);
box.setEndFill();
stage.addChildAt(box.id, 0);
var frames = 0;
requestAnimationFrame(function frame() {
  if (++frames <= 5) {
    native.updateNativeRender();
    native.nrRender();
  }
  requestAnimationFrame(frame);
});
)JS";
    startPage();
    ASSERT_TRUE(framesUntil("frames >= 4"));
    EXPECT_TRUE(near(pixel(50, 50), {0, 255, 0, 255})) << text(pixel(50, 50));
    ASSERT_TRUE(framesUntil("frames >= 10"));
    EXPECT_TRUE(near(pixel(50, 50), {0, 255, 0, 255})) << text(pixel(50, 50));
    EXPECT_TRUE(near(pixel(110, 80), {0, 0, 0, 0})) << text(pixel(110, 80));
}

// Text fields made through the writer answer their own size at once, as they will be drawn: an
// automatic field its laid-out text (before any frame, and before its text size was asked for), a
// spaced field its lines with the spacing between them, a one-line input field its font size.
TEST_F(NrPageTest, TextFieldsAnswerTheirOwnSizeBeforeTheyAreDrawn) {
    sources["main.js"] = R"JS(
var native = larch_native, Node = native.NativeDisplayObject;
window.larch = { getTimer: function () { return 0; }, startTick: function () {} };
native.rootWebGLBuffer = { width: 128, height: 96 };
var stage = new Node(13);
native.initNativeRender();
native.nrResize(128, 96);
function field(text) {
  var t = new Node(7);
  stage.addChildAt(t.id, 0);
  t.setFontSize(20);
  t.setText(text);
  return t;
}
var auto = field('auto sized text');
var spaced = field('a\nb\nc');
spaced.setTextFieldWidth(100);
spaced.setLineSpacing(5);
var input = field('in1\nin2');
input.setType('input');
native.updateNativeRender();
function size(t) { return [native.nrGetTextFieldWidth(t.id), native.nrGetTextFieldHeight(t.id)]; }
var before = { auto: size(auto), spaced: size(spaced), input: size(input) };
var measured = { autoWidth: native.nrGetTextWidth(auto.id), spacedHeight: native.nrGetTextHeight(spaced.id) };
var frames = 0;
requestAnimationFrame(function frame() {
  native.updateNativeRender();
  native.nrRender();
  ++frames;
  requestAnimationFrame(frame);
});
)JS";
    startPage();
    ASSERT_TRUE(framesUntil("frames >= 2"));
    const double autoWidth = std::stod(js("measured.autoWidth"));
    EXPECT_GT(autoWidth, 100);
    EXPECT_EQ(js("measured.spacedHeight"), "70");  // three lines of 20 and two gaps of 5
    const std::string expected = "{\"auto\":[" + js("measured.autoWidth") + ",20],\"spaced\":[100,70],\"input\":[" +
                                 js("native.nrGetTextWidth(input.id)") + ",20]}";
    EXPECT_EQ(js("JSON.stringify(before)"), expected);
    EXPECT_EQ(js("JSON.stringify({auto: size(auto), spaced: size(spaced), input: size(input)})"), expected)
        << "the same once drawn";
}

INSTANTIATE_TEST_SUITE_P(StartOrders, NrPageStartTest, ::testing::ValuesIn(kStartOrders),
                         [](const ::testing::TestParamInfo<StartOrder>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larch::playertest
