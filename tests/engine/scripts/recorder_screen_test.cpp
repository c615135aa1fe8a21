// The screen canvas's ties to the stage: which canvas becomes the screen canvas, its style
// reaching the stage (transform texts included), sizes, and the FPS panel's lines.
#include "tests/engine/scripts/recorder_test_support.h"
#include "tests/support/script_fixture.h"

#include <string>

namespace larch::recordertest {
namespace {

// A fake larch_native recording the stage calls.
constexpr const char* kScreenPrelude = R"JS(
var stage = [];
var fakeNative = {};
['setCanvasWidth', 'setCanvasHeight', 'setCanvasStyleWidth', 'setCanvasStyleHeight', 'setCanvasCssWidth',
 'setCanvasCssHeight', 'setCanvasCssTop', 'setCanvasCssLeft', 'setCanvasStyleTransform', 'setCanvasCssTransform',
 'setCanvasTransformOrigin', 'sendFpsLog'].forEach(function (name) {
  fakeNative[name] = function () { stage.push(name + '(' + Array.prototype.slice.call(arguments).join() + ')'); };
});
fakeNative.getCanvasStyleWidth = function () { return 375; };
fakeNative.getCanvasStyleHeight = function () { return 667; };
fakeNative.getCanvasStyleTop = function () { return 4; };
fakeNative.getCanvasStyleLeft = function () { return 2; };
fakeNative.getCanvasBoxWidth = function () { return 375; };
fakeNative.getCanvasBoxHeight = function () { return 667; };
fakeNative.getCanvasShownWidth = function () { return 375; };
fakeNative.getCanvasShownHeight = function () { return 667; };
fakeNative.getCanvasShownTop = function () { return 4; };
fakeNative.getCanvasShownLeft = function () { return 2; };
var fakeWindow = { larch_native: fakeNative };
var screen = requireModule('web/canvas_screen'), contexts = requireModule('web/canvas_contexts');
// A canvas as the element hands it over: its element style asks the canvas for the stage's ties.
function fakeCanvas(log) {
  var canvas = { $context: fakeContext(log) };
  canvas.style = new (requireModule('web/document').ElementStyle)(canvas);
  return canvas;
}
function fakeContext(log) {
  return { drawToDrawingBuffer: function () { log.push('drawToDrawingBuffer'); },
           setCanvasWidth: function (v) { log.push('width ' + v); }, setCanvasHeight: function (v) { log.push('height ' + v); } };
}
)JS";

class RecorderScreenTest : public testing::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        eval(moduleLoader({"shared/oop", "shared/utf8", "shared/gl_batch_recorder", "shared/color_parser",
                           "shared/css_units", "shared/font_parser", "web/dom_exception", "web/image_data", "web/canvas_pattern", "web/canvas_2d", "web/webgl_constants", "shared/events", "shared/context_setup", "web/canvas_contexts",
                           "web/css_transform", "web/css_calc", "web/canvas_screen", "shared/events", "web/element_members",
                           "web/selectors", "web/style_sheets", "web/document"}));
        eval(kScreenPrelude);
    }
};

TEST_F(RecorderScreenTest, TransformTexts) {
    const std::pair<const char*, const char*> rows[] = {
        // Turns either way, as a browser's matrix holds them.
        {"rotate(90deg)", "0,1,-1,0,0,0"},
        {"rotate(-90deg)", "0,-1,1,0,0,0"},
        {"rotate(270deg)", "0,-1,1,0,0,0"},
        {"rotate(0.25turn)", "0,1,-1,0,0,0"},
        {"rotate(180deg)", "-1,0,0,-1,0,0"},
        {"rotate(-180deg)", "-1,0,0,-1,0,0"},
        {"rotate(0)", "1,0,0,1,0,0"},
        // A list composes left to right; a percentage is the box's, handed over apart.
        {"translate(10px, 20px) scale(0.5)", "0.5,0,0,0.5,10,20"},
        {"scale(0.5) translate(10px, 20px)", "0.5,0,0,0.5,5,10"},
        {"rotate(90deg) scale(0.5)", "0,0.5,-0.5,0,0,0"},
        {"translate(-50%, -50%)", "1,0,0,1,0,0"},
        {"translateX(5px) translateY(-7px)", "1,0,0,1,5,-7"},
        {"skewX(45deg)", "1,0,1,1,0,0"},
        {"matrix(0,1,-1,0,10,20)", "0,1,-1,0,10,20"},
        {"scale(2)", "2,0,0,2,0,0"},
        {"scale(50%, 2)", "0.5,0,0,2,0,0"},
        // Mirroring, one side at a time, and names in any case.
        {"scale(-1, 1)", "-1,0,0,1,0,0"},
        {"scaleX(-1)", "-1,0,0,1,0,0"},
        {"scaleY(50%)", "1,0,0,0.5,0,0"},
        {"SCALE(.5)", "0.5,0,0,0.5,0,0"},
        {"none", "1,0,0,1,0,0"},
        // A text a browser refuses shows nothing.
        {"scale(abc)", "null"},
        {"scaleX(1, 2)", "null"},
        {"matrix(1, 0, 0, 1)", "null"},
        {"translate(10)", "null"},
        {"rotate(90)", "null"},
        {"translate(1px) scale(abc)", "null"},
        // A function the stage cannot show leaves the whole list unshown.
        {"translate3d(1px, 2px, 3px)", "null"},
        {"perspective(10px) scale(2)", "null"},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(evalString(std::string("String(screen.transformArguments('") + text + "'))"), expected) << text;
    // The translation's fractions of the box: x of its width, x of its height, y of each.
    const std::pair<const char*, const char*> fractions[] = {
        {"translate(-50%, -50%)", "-0.5,0,0,-0.5"},
        {"scale(0.5) translate(-50%, 10%)", "-0.25,0,0,0.05"},
        {"rotate(90deg) translateX(100%)", "0,0,1,0"},
        {"translate(10px, 20px)", "0,0,0,0"},
    };
    for (const auto& [text, expected] : fractions)
        EXPECT_EQ(evalString(std::string("String(requireModule('web/css_transform').parse('") + text + "').fractions)"),
                  expected)
            << text;
}

TEST_F(RecorderScreenTest, TheFirstCanvasPutIntoTheDocumentIsTheScreenCanvas) {
    eval("var log = [], first = fakeCanvas(log), second = fakeCanvas(log);"
         "first.parentNode = { getBoundingClientRect: function () { return { width: 375, height: 667 }; } };"
         "screen.addToDocument(fakeWindow, first); screen.addToDocument(fakeWindow, second);"
         "first.style.top = '12px'; first.style.left = 3; first.style.transform = 'rotate(-90deg)';"
         "first.style.transform = 'rotate(180deg)'; first.style.transform = ''; second.style.top = 5;"
         "screen.setSize(fakeWindow, first, 'width', 320); screen.setSize(fakeWindow, second, 'height', 10);");
    EXPECT_EQ(evalString("(contexts.screenCanvas() === first) + ' ' + first.style.width + 'x' + first.style.height + ' ' +"
                         " first.parentElement.clientWidth + 'x' + first.parentElement.clientHeight"),
              "true 375pxx667px 375x667");
    // An emptied offset reads empty and is left out of cssText; the stage has it back at 0.
    EXPECT_EQ(evalString("second.style.left = '7px'; second.style.left = ''; second.style.top = null;"
                         " JSON.stringify([second.style.left, second.style.top, second.style.cssText])"),
              "[\"\",\"\",\"\"]");
    // The first, never sized, hands a browser's 300 x 150 to the stage when it is put in; an empty
    // transform hands the identity, so the turns written before are undone. The page's transform
    // is a CSS one: the stage keeps the page's style size under it.
    // The stage hears the page's origin, a browser's centre until one is written.
    EXPECT_EQ(evalString("stage.join(' ')"),
              "setCanvasWidth(300) setCanvasHeight(150) setCanvasTransformOrigin(0,0.5,0,0.5) setCanvasCssTop(12)"
              " setCanvasCssLeft(3) setCanvasCssTransform(0,-1,1,0,0,0,0,0,0,0)"
              " setCanvasCssTransform(-1,0,0,-1,0,0,0,0,0,0) setCanvasCssTransform(1,0,0,1,0,0,0,0,0,0)"
              " setCanvasWidth(320)");
    // A canvas sized before it is put in hands that size to the stage then.
    eval("stage = []; contexts.setScreenCanvas(null);"
         "var sized = fakeCanvas([]); sized.$width = 200; sized.$height = 100; screen.addToDocument(fakeWindow, sized);");
    EXPECT_EQ(evalString("stage.join(' ')"),
              "setCanvasWidth(200) setCanvasHeight(100) setCanvasTransformOrigin(0,0.5,0,0.5)");
    // Only the screen canvas's context was made the screen context; both contexts follow their sizes.
    EXPECT_EQ(evalString("log.join(' ')"), "drawToDrawingBuffer width 320 height 10");
    // Any canvas's box is the stage's; a picture comes from the context, none without one.
    EXPECT_EQ(evalString("JSON.stringify(screen.boundingClientRect(fakeWindow)) + ' ' +"
                         " screen.toDataURL({ $context: { toDataURL: function () { return 'data:x'; } } }) + '|' +"
                         " screen.toDataURL({})"),
              "{\"x\":2,\"y\":4,\"width\":375,\"height\":667,\"top\":4,\"right\":377,\"bottom\":671,\"left\":2}"
              " data:x|");
    // A style the stage holds free stays free after the default size, so a later size shows at
    // its own size; a style already set is kept.
    eval("stage = []; contexts.setScreenCanvas(null); fakeNative.getCanvasStyleWidth = function () { return 0; };"
         "screen.addToDocument(fakeWindow, fakeCanvas([]));");
    EXPECT_EQ(evalString("stage.join(' ')"),
              "setCanvasWidth(300) setCanvasStyleWidth(0) setCanvasHeight(150) setCanvasTransformOrigin(0,0.5,0,0.5)");
    // A side written 0 is no free one: the stage keeps it a box of none.
    eval("stage = []; contexts.setScreenCanvas(null); var collapsed = fakeCanvas([]); collapsed.style.width = '0px';"
         "screen.addToDocument(fakeWindow, collapsed);");
    EXPECT_EQ(evalString("stage.join(' ')"),
              "setCanvasWidth(300) setCanvasHeight(150) setCanvasCssWidth(0) setCanvasTransformOrigin(0,0.5,0,0.5)");
}

// What a style reads back, as a browser's reads it: transforms and origins in a browser's form,
// offsets with their fractions, a size of 0 that is not auto; a text a browser refuses changes nothing.
TEST_F(RecorderScreenTest, AStyleReadsBackAsABrowsersDoes) {
    const struct {
        const char* script;  // on `s`, a fresh style
        const char* read;    // transform | origin | left | top | width | cssText
    } rows[] = {
        {"s.transform = 'scale(50%)';", "scale(0.5)|||||transform: scale(0.5);"},
        {"s.transform = 'scale(50%, 200%)';", "scale(0.5, 2)|||||transform: scale(0.5, 2);"},
        {"s.transform = 'SCALE( .5 )';", "scale(0.5)|||||transform: scale(0.5);"},
        {"s.transform = 'scaleX(-1)';", "scaleX(-1)|||||transform: scaleX(-1);"},
        {"s.transform = 'matrix(0.5,0,0,0.5,10,20)';",
         "matrix(0.5, 0, 0, 0.5, 10, 20)|||||transform: matrix(0.5, 0, 0, 0.5, 10, 20);"},
        {"s.transform = 'scale(0.5)'; s.transform = 'scale(abc)';", "scale(0.5)|||||transform: scale(0.5);"},
        {"s.transform = 'scale(0.5)'; s.transform = 'none';", "none|||||transform: none;"},
        {"s.transform = 'translate(-50%,-50%)';", "translate(-50%, -50%)|||||transform: translate(-50%, -50%);"},
        {"s.transform = 'translate(10px,20px)  SCALE(.5)';",
         "translate(10px, 20px) scale(0.5)|||||transform: translate(10px, 20px) scale(0.5);"},
        {"s.transform = 'rotate(90deg)'; s.transform = 'rotate(90)';", "rotate(90deg)|||||transform: rotate(90deg);"},
        {"s.transformOrigin = '0 0';", "|0px 0px||||transform-origin: 0px 0px;"},
        {"s.transformOrigin = 'top left';", "|left top||||transform-origin: left top;"},
        {"s.transformOrigin = 'center';", "|center center||||transform-origin: center center;"},
        {"s.transformOrigin = '10px';", "|10px center||||transform-origin: 10px center;"},
        {"s.transformOrigin = 'top';", "|center top||||transform-origin: center top;"},
        {"s.transformOrigin = '0% 0% 0px';", "|0% 0% 0px||||transform-origin: 0% 0% 0px;"},
        {"s.transformOrigin = '10px 20px'; s.transformOrigin = 'abc';", "|10px 20px||||transform-origin: 10px 20px;"},
        {"s.left = '10.5px'; s.top = '-20.25px';", "||10.5px|-20.25px||left: 10.5px; top: -20.25px;"},
        {"s.left = '10px'; s.left = 'abc';", "||10px|||left: 10px;"},
        {"s.width = '0px';", "||||0px|width: 0px;"},
        {"s.width = '0';", "||||0px|width: 0px;"},
        {"s.width = '200px'; s.width = '0px';", "||||0px|width: 0px;"},
        {"s.width = '0px'; s.width = '';", "|||||"},
        {"s.width = '200px'; s.width = 'abc';", "||||200px|width: 200px;"},
        // calc(): folded to one amount per unit, absolute units as pixels, a percentage first and
        // the rest in the alphabet's order; a + or - without spaces, or a division by 0, refused.
        {"s.width = 'calc(10px + 5px)';", "||||calc(15px)|width: calc(15px);"},
        {"s.width = 'CALC(1in + 10px)';", "||||calc(106px)|width: calc(106px);"},
        {"s.width = 'calc(2 * (10px + 1em))';", "||||calc(2em + 20px)|width: calc(2em + 20px);"},
        {"s.width = 'calc(-5px)';", "||||calc(-5px)|width: calc(-5px);"},
        {"s.left = 'calc(-10.5px)';", "||calc(-10.5px)|||left: calc(-10.5px);"},
        {"s.width = '200px'; s.width = 'calc(10px+5px)';", "||||200px|width: 200px;"},
        {"s.width = '200px'; s.width = 'calc(10px / 0)';", "||||200px|width: 200px;"},
        {"s.width = '200px'; s.width = 'calc(10px * 2px)';", "||||200px|width: 200px;"},
        {"s.width = '200px'; s.width = 'calc(10)';", "||||200px|width: 200px;"},
        // Brackets deeper than a page writes are refused, not followed.
        {"s.width = '200px'; s.width = 'calc(((((((((((((((((((((((((((((((((((((((((1px)))))))))))))))))))))))))))))))))))))))))';", "||||200px|width: 200px;"},
        {"s.width = 'calc(((((((((1px)))))))))';", "||||calc(1px)|width: calc(1px);"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(evalString(std::string("var s = new (requireModule('web/document').ElementStyle)({}); ") + row.script +
                             " [s.transform, s.transformOrigin, s.left, s.top, s.width, s.cssText].join('|')"),
                  row.read)
            << row.script;
}

TEST_F(RecorderScreenTest, TheFpsPanelSendsItsLinesToTheBoard) {
    eval("function DisplayObject() { this.made = true; } DisplayObject.prototype.kept = function () { return 1; };"
         "fakeWindow.larch = { DisplayObject: DisplayObject, FPSDisplay: function () {} };"
         "screen.replaceFpsPanel(fakeWindow); var panel = new fakeWindow.larch.FPSDisplay();"
         "panel.updateInfo('fps 60'); panel.updateWarn('slow'); panel.updateError('bad'); panel.update(); panel.addFps();");
    EXPECT_EQ(evalString("stage.join(' ') + ' ' + panel.fpsValue + ' ' + panel.made + ' ' + panel.kept() + ' ' +"
                         " panel.$hitTest() + ' ' + panel.$hasFlags()"),
              "sendFpsLog(fps 60,0) sendFpsLog(slow,1) sendFpsLog(bad,2) 0 true 1 null false");
    // Once per script context.
    EXPECT_EQ(evalString("var again = fakeWindow.larch.FPSDisplay; fakeWindow.larch.FPSDisplay = 7;"
                         "screen.replaceFpsPanel(fakeWindow); fakeWindow.larch.FPSDisplay"),
              "7");
}

TEST_F(RecorderScreenTest, RegisterFontMappingNeedsTheGameLibrarysMapping) {
    eval("fakeNative.nrSetCustomFont = function (n, p) { stage.push('nrSetCustomFont(' + n + ',' + p + ')'); };"
         "fakeWindow.larch = { kept: 1 }; contexts.install(fakeWindow);"
         "fakeWindow.larch.registerFontMapping('A', 'a.ttf');"
         "fakeWindow.larch.fontMapping = {}; fakeWindow.larch.registerFontMapping('B', 'b.ttf');"
         "fakeWindow.larch.nativeRender = true; fakeWindow.larch.registerFontMapping('C', 'c.ttf');");
    EXPECT_EQ(evalString("fakeWindow.larch.kept + ' ' + JSON.stringify(fakeWindow.larch.fontMapping) + ' ' + stage.join()"),
              "1 {\"B\":\"b.ttf\",\"C\":\"c.ttf\"} nrSetCustomFont(C,c.ttf)");
    // Without the game's namespace, an empty one is made.
    EXPECT_EQ(evalString("var bare = { larch_native: fakeNative }; contexts.install(bare); typeof bare.larch.registerFontMapping"),
              "function");
}

}  // namespace
}  // namespace larch::recordertest
