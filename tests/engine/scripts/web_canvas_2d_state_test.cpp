// A 2D context's state as a page reads and keeps it, with the batch recorder off and on: the font
// read back as a browser writes it, and save() and restore() bringing back every part of the
// state, whatever the page set in between.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/engine/scripts/web_canvas_probe_page.h"

#include <string>

namespace larch::playertest {
namespace {

class WebCanvas2DStateTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // A page with a 64 x 48 screen canvas whose context is `ctx`, and the frame loop of inFrame.
    void startStatePage() {
        startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + R"JS(
var ctx = null;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  ctx = screen.getContext('2d');
});
// The alpha of a pixel: full, half, none or the value.
function alphaAt(x, y) {
  var a = ctx.getImageData(x, y, 1, 1).data[3];
  return a === 255 ? 'full' : a >= 126 && a <= 129 ? 'half' : a === 0 ? 'none' : String(a);
}
// The alphas of pixels, each [x, y].
function alphas(points) {
  return points.map(function (p) { return alphaAt(p[0], p[1]); }).join();
}
// A pixel's colour by the channels it has, and its alpha: 'green half', 'blue full', 'none'.
var NAMES = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'yellow', 'white'];
function colourAt(x, y) {
  var d = ctx.getImageData(x, y, 1, 1).data, alpha = alphaAt(x, y);
  if (alpha === 'none') return alpha;
  return NAMES[(d[0] > 127 ? 4 : 0) + (d[1] > 127 ? 2 : 0) + (d[2] > 127 ? 1 : 0)] + ' ' + alpha;
}
// The leftmost column with ink in the rows y0 to y1, -1 for none.
function firstInked(y0, y1) {
  var data = ctx.getImageData(0, y0, 64, y1 - y0).data;
  for (var x = 0; x < 64; x++)
    for (var y = 0; y < y1 - y0; y++) if (data[(y * 64 + x) * 4 + 3] > 0) return x;
  return -1;
}
// The bounds of the pixels at least half covered, [left, top, right, bottom]; [] for none.
function inkBounds() {
  var d = ctx.getImageData(0, 0, 64, 48).data, b = [];
  for (var y = 0; y < 48; y++)
    for (var x = 0; x < 64; x++)
      if (d[(y * 64 + x) * 4 + 3] > 127)
        b = b.length ? [Math.min(b[0], x), Math.min(b[1], y), Math.max(b[2], x), Math.max(b[3], y)] : [x, y, x, y];
  return b;
}
// The highest alpha of the pixels where the channel (0 red, 2 blue) is the strongest, as a word.
function inkAlpha(channel) {
  var d = ctx.getImageData(0, 0, 64, 48).data, m = 0;
  for (var i = 0; i < d.length; i += 4) if (d[i + channel] > d[i + 2 - channel]) m = Math.max(m, d[i + 3]);
  return m === 255 ? 'full' : m >= 126 && m <= 129 ? 'half' : String(m);
}
</script></body></html>)JS");
        ASSERT_TRUE(framesUntil("ctx !== null"));
    }
};

TEST_P(WebCanvas2DStateTest, TheFontReadsBackAsABrowserWritesItAndAnInvalidOneIsIgnored) {
    startStatePage();
    EXPECT_EQ(js("ctx.font"), "10px sans-serif");
    struct Case {
        const char* font;  // a script literal
        const char* read;
    };
    const Case cases[] = {
        {"'bold 24px Arial'", "bold 24px Arial"},
        {"'normal 16px Arial'", "16px Arial"},
        {"'italic bold 12px/30px Georgia, serif'", "italic bold 12px Georgia, serif"},
        {"\"16px 'Microsoft YaHei', sans-serif\"", "16px \"Microsoft YaHei\", sans-serif"},
        // Ignored: no family, no size, a word that is no style.
        {"'24px'", "16px \"Microsoft YaHei\", sans-serif"},
        {"'Arial'", "16px \"Microsoft YaHei\", sans-serif"},
        {"'huge 12px Arial'", "16px \"Microsoft YaHei\", sans-serif"},
        {"undefined", "16px \"Microsoft YaHei\", sans-serif"},
    };
    for (const Case& c : cases) EXPECT_EQ(js(std::string("ctx.font = ") + c.font + ", ctx.font"), c.read) << c.font;
    // The usual keeping of a font around other text: the text measures as before.
    EXPECT_EQ(inFrame("ctx.font = '20px sans-serif', [ctx.measureText('Hello').width,"
                      " (function () { var f = ctx.font; ctx.font = '40px serif'; ctx.font = f;"
                      " return ctx.measureText('Hello').width; })()].join()"),
              inFrame("ctx.font = '20px sans-serif', [ctx.measureText('Hello').width, ctx.measureText('Hello').width]"
                      ".join()"));
}

// Text measures as a browser on this machine measures it: the generic families are served by the
// faces a browser here names for them, a family the machine does not have gives way to the next one
// and at the end to the standard (serif) font, and italic text is measured in the italic face. A
// browser here shapes each word alone, so a serif face's kerning of a space into "W" is not in its
// numbers: those fonts are compared with the face they must be served by instead.
TEST_P(WebCanvas2DStateTest, TextMeasuresAsABrowserHereMeasuresIt) {
    startStatePage();
    const auto width = [this](const std::string& font) {
        return inFrame("ctx.font = '" + font + "', ctx.measureText('Hello World').width.toFixed(3)");
    };
    struct Case {
        const char* font;
        const char* expected;  // the browser's width, or a font it must measure as
    };
    const Case measured[] = {
        {"20px sans-serif", "102.998"},         {"bold 20px sans-serif", "110.742"},
        {"20px SANS-SERIF", "102.998"},         {"20px Foo, sans-serif", "102.998"},
        {"italic 20px Arial", "103.359"},       {"bold italic 20px Arial", "110.742"},
        {"italic 20px sans-serif", "103.359"},  {"italic 20px Times New Roman", "97.598"},
        {"italic 20px serif", "97.598"},        {"italic 20px Verdana", "97.598"},
        {"20px monospace", "132.451"},          {"20px Verdana, monospace", "132.451"},
        {"20px Courier", "132.021"},            {"20px system-ui", "114.365"},
        {"600 20px Arial", "110.742"},          {"900 20px Arial", "110.742"},
        {"500 20px Arial", "102.998"},          {"20px \"Not bold\", Arial", "102.998"},
        {"20px Arial, \"bolder\"", "102.998"},  {"20px \"my italic font\", Arial", "102.998"},
    };
    for (const Case& c : measured) EXPECT_EQ(width(c.font), c.expected) << c.font;
    const Case served[] = {
        {"20px serif", "20px Times New Roman"},          {"bold 20px serif", "bold 20px Times New Roman"},
        {"20px Verdana", "20px Times New Roman"},        {"bold 20px Georgia", "bold 20px Times New Roman"},
        {"20px Tahoma", "20px Times New Roman"},         {"20px cursive", "20px Times New Roman"},
        {"20px fantasy", "20px Times New Roman"},        {"20px Times", "20px Times New Roman"},
        {"20px Foo, serif", "20px Times New Roman"},     {"20px Foo, \"Courier New\", serif", "20px Courier New"},
    };
    for (const Case& c : served) EXPECT_EQ(width(c.font), width(c.expected)) << c.font;
}

// The stroke and fill settings read back as a browser writes them; a value a browser rejects leaves
// the one before it. Each case follows the ones above it.
TEST_P(WebCanvas2DStateTest, StrokeAndFillSettingsReadBackAsABrowserWritesThem) {
    startStatePage();
    const std::string read = "[ctx.fillStyle, ctx.strokeStyle, ctx.lineWidth, ctx.lineCap].join('|')";
    EXPECT_EQ(js(read), "#000000|#000000|1|butt");
    struct Case {
        const char* set;
        const char* read;
    };
    const Case cases[] = {
        {"ctx.fillStyle = 'red'", "#ff0000|#000000|1|butt"},
        {"ctx.fillStyle = 'rgba(0,0,255,0.5)'", "rgba(0, 0, 255, 0.5)|#000000|1|butt"},
        {"ctx.fillStyle = 'not a colour'", "rgba(0, 0, 255, 0.5)|#000000|1|butt"},
        {"ctx.fillStyle = 42", "rgba(0, 0, 255, 0.5)|#000000|1|butt"},
        {"ctx.strokeStyle = '#ABC'", "rgba(0, 0, 255, 0.5)|#aabbcc|1|butt"},
        {"ctx.strokeStyle = 'hsla(120, 100%, 50%, 0)'", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|1|butt"},
        {"ctx.strokeStyle = null", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|1|butt"},
        {"ctx.lineWidth = 2.5", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|2.5|butt"},
        {"ctx.lineWidth = -1", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|2.5|butt"},
        {"ctx.lineWidth = 0", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|2.5|butt"},
        {"ctx.lineWidth = Infinity", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|2.5|butt"},
        {"ctx.lineWidth = '3'", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|3|butt"},
        {"ctx.lineCap = 'round'", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|3|round"},
        {"ctx.lineCap = 'wide'", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|3|round"},
        {"ctx.lineCap = 'square'", "rgba(0, 0, 255, 0.5)|rgba(0, 255, 0, 0)|3|square"},
        // An alpha byte reads back in the fewest decimals that give it again: two where they do.
        {"ctx.fillStyle = '#ff000080'", "rgba(255, 0, 0, 0.5)|rgba(0, 255, 0, 0)|3|square"},
        {"ctx.fillStyle = '#ff00001a'", "rgba(255, 0, 0, 0.1)|rgba(0, 255, 0, 0)|3|square"},
        {"ctx.fillStyle = '#ff000081'", "rgba(255, 0, 0, 0.506)|rgba(0, 255, 0, 0)|3|square"},
        {"ctx.fillStyle = '#ff000001'", "rgba(255, 0, 0, 0.004)|rgba(0, 255, 0, 0)|3|square"},
    };
    for (const Case& c : cases) EXPECT_EQ(inFrame(std::string(c.set) + ", " + read), c.read) << c.set;
    // A gradient reads back as itself, and restore() brings back what was set before the save.
    EXPECT_EQ(inFrame("(function () { var g = ctx.createLinearGradient(0, 0, 10, 0); ctx.fillStyle = g;"
                      " return ctx.fillStyle === g; })()"),
              "true");
    EXPECT_EQ(inFrame("ctx.fillStyle = '#00ff00', ctx.save(), ctx.fillStyle = 'blue', ctx.strokeStyle = 'red',"
                      " ctx.lineWidth = 7, ctx.lineCap = 'butt', ctx.restore(), " +
                      read),
              "#00ff00|rgba(0, 255, 0, 0)|3|square");
    // What is drawn after the restore is drawn with the settings read back.
    EXPECT_EQ(inFrame("ctx.clearRect(0, 0, 64, 48), ctx.save(), ctx.fillStyle = '#ff0000', ctx.restore(),"
                      " ctx.fillRect(0, 0, 8, 8), colourAt(4, 4)"),
              "green full");
}

// A line of a fractional width covers the pixels a browser's does: for 2.5, two rows and a quarter
// of each beside them.
TEST_P(WebCanvas2DStateTest, AFractionalLineWidthIsDrawnAtItsWidth) {
    startStatePage();
    const std::string rows = "(function () { var out = []; for (var y = 17; y < 24; y++) {"
                             " var a = ctx.getImageData(30, y, 1, 1).data[3];"
                             " out.push(a >= 250 ? 'full' : a >= 100 && a <= 155 ? 'half'"
                             " : a >= 40 && a <= 90 ? 'quarter' : a === 0 ? 'none' : String(a)); }"
                             " return out.join(); })()";
    struct Case {
        const char* width;
        const char* y;
        const char* expected;  // rows 17 to 23
    };
    const Case cases[] = {
        {"2.5", "20", "none,quarter,full,full,quarter,none,none"},
        {"2", "20", "none,none,full,full,none,none,none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inFrame(std::string("ctx.clearRect(0, 0, 64, 48), ctx.strokeStyle = '#ff0000', ctx.lineWidth = ") +
                          c.width + ", ctx.beginPath(), ctx.moveTo(0, " + c.y + "), ctx.lineTo(64, " + c.y +
                          "), ctx.stroke(), " + rows),
                  c.expected)
            << c.width;
}

// A context whose styles were never set fills and strokes black, as it reads back.
TEST_P(WebCanvas2DStateTest, AContextFillsAndStrokesBlackBeforeAnyStyleIsSet) {
    startStatePage();
    EXPECT_EQ(inFrame("ctx.fillRect(0, 0, 10, 10), ctx.lineWidth = 4, ctx.beginPath(), ctx.moveTo(20, 5),"
                      " ctx.lineTo(40, 5), ctx.stroke(),"
                      " [ctx.getImageData(5, 5, 1, 1).data, ctx.getImageData(30, 5, 1, 1).data]"
                      ".map(function (d) { return d.join(' '); }).join() + ' ' + ctx.fillStyle + ' ' +"
                      " ctx.strokeStyle"),
              "0 0 0 255,0 0 0 255 #000000 #000000");
}

// The join of a thick V's two lines, at two points above its apex: a miter reaches both, a round
// join the lower, a bevel neither, nor does a miter past its limit. Read back, and kept by save().
TEST_P(WebCanvas2DStateTest, LineJoinAndMiterLimitShapeTheCornerAndReadBack) {
    startStatePage();
    EXPECT_EQ(js("ctx.lineJoin + ' ' + ctx.miterLimit"), "miter 10");
    struct Case {
        const char* set;
        const char* expected;  // the pixels, then lineJoin and miterLimit read back
    };
    const Case cases[] = {
        {"ctx.lineJoin = 'round'", "none,full round 10"},
        {"ctx.lineJoin = 'bevel'", "none,none bevel 10"},
        {"ctx.lineJoin = 'pointed'", "none,none bevel 10"},
        {"ctx.lineJoin = 'miter'", "full,full miter 10"},
        {"ctx.miterLimit = 1", "none,none miter 1"},
        {"ctx.miterLimit = 0, ctx.miterLimit = -3, ctx.miterLimit = NaN, ctx.miterLimit = Infinity",
         "none,none miter 1"},
        {"ctx.miterLimit = '4'", "full,full miter 4"},
        {"ctx.save(), ctx.lineJoin = 'round', ctx.miterLimit = 1, ctx.restore()", "full,full miter 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inFrame(std::string("ctx.clearRect(0, 0, 64, 48), ") + c.set +
                          ", ctx.lineWidth = 10, ctx.strokeStyle = '#ff0000', ctx.beginPath(), ctx.moveTo(10, 40),"
                          " ctx.lineTo(32, 10), ctx.lineTo(54, 40), ctx.stroke(),"
                          " alphas([[32, 4], [32, 6]]) + ' ' + ctx.lineJoin + ' ' + ctx.miterLimit"),
                  c.expected)
            << c.set;
}

// Rounded corners, ellipses and a reset of the transform fill what a browser's do; a negative radius
// throws as a browser's does.
TEST_P(WebCanvas2DStateTest, ArcToEllipseAndResetTransformDrawAsABrowserDoes) {
    startStatePage();
    struct Case {
        const char* draw;
        const char* points;
        const char* expected;
    };
    const Case cases[] = {
        // The corner at (40, 0) rounded by 20: the corner itself is outside, the rest inside.
        {"ctx.moveTo(0, 0), ctx.arcTo(40, 0, 40, 40, 20), ctx.lineTo(40, 40), ctx.lineTo(0, 40), ctx.fill()",
         "[[10, 10], [38, 2], [30, 10], [38, 30]]", "full,none,full,full"},
        // A radius of 0 and points in a line are lines to the first point.
        {"ctx.moveTo(0, 0), ctx.arcTo(40, 0, 40, 40, 0), ctx.lineTo(40, 40), ctx.lineTo(0, 40), ctx.fill()",
         "[[10, 10], [38, 2], [50, 2]]", "full,full,none"},
        {"ctx.moveTo(0, 10), ctx.arcTo(20, 10, 40, 10, 5), ctx.lineTo(20, 30), ctx.lineTo(0, 30), ctx.fill()",
         "[[10, 20], [30, 20], [10, 5]]", "full,none,none"},
        // Without a point before it, arcTo starts at its first point.
        {"ctx.arcTo(40, 0, 40, 40, 20), ctx.lineTo(40, 40), ctx.lineTo(0, 40), ctx.fill()",
         "[[38, 30], [10, 36], [10, 10], [28, 2]]", "full,full,none,none"},
        {"ctx.ellipse(32, 24, 30, 10, 0, 0, 2 * Math.PI), ctx.fill()",
         "[[32, 24], [4, 24], [60, 24], [32, 16], [32, 10]]", "full,full,full,full,none"},
        {"ctx.ellipse(32, 24, 30, 10, Math.PI / 2, 0, 2 * Math.PI), ctx.fill()",
         "[[32, 24], [4, 24], [32, 4], [40, 24]]", "full,none,full,full"},
        // Half of it, anticlockwise from the right: the upper half; joined by a line from the point before.
        {"ctx.ellipse(32, 24, 30, 10, 0, 0, Math.PI, true), ctx.fill()",
         "[[32, 20], [32, 28]]", "full,none"},
        {"ctx.moveTo(32, 46), ctx.ellipse(32, 24, 30, 10, 0, 0, Math.PI, true), ctx.fill()",
         "[[32, 20], [32, 28], [32, 40]]", "full,full,full"},
        {"ctx.translate(30, 30), ctx.resetTransform(), ctx.fillRect(0, 0, 4, 4)", "[[1, 1], [31, 31]]", "full,none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inFrame(std::string("ctx.setTransform(1, 0, 0, 1, 0, 0), ctx.clearRect(0, 0, 64, 48),"
                                      " ctx.fillStyle = '#ff0000', ctx.beginPath(), ") +
                          c.draw + ", alphas(" + c.points + ")"),
                  c.expected)
            << c.draw;
    for (const char* call : {"ctx.arcTo(0, 0, 10, 10, -1)", "ctx.ellipse(0, 0, -1, 1, 0, 0, 1)",
                             "ctx.ellipse(0, 0, 1, -1, 0, 0, 1)"})
        EXPECT_EQ(inFrame(std::string("(function () { try { ") + call + "; return 'drawn'; } catch (e) { return e.name; } })()"),
                  "IndexSizeError")
            << call;
    EXPECT_EQ(inFrame("ctx.arcTo(0, 0, NaN, 10, -1), ctx.ellipse(0, 0, -1, 1, Infinity, 0, 1), 'ignored'"), "ignored");
}

// A framework draws a panel's children inside save() and restore() with their own alpha, then a
// title with alpha 1: each draws at the alpha it was given.
TEST_P(WebCanvas2DStateTest, RestoreBringsBackTheAlphaSoTheNextAlphaIsDrawnAsGiven) {
    startStatePage();
    EXPECT_EQ(inFrame("ctx.clearRect(0, 0, 64, 48), ctx.fillStyle = '#ff0000',"
                      " ctx.globalAlpha = 0.5,"
                      " ctx.save(), ctx.globalAlpha = 1, ctx.fillRect(0, 0, 8, 8), ctx.restore(),"
                      " ctx.fillRect(8, 0, 8, 8),"
                      " ctx.globalAlpha = 1, ctx.fillRect(16, 0, 8, 8),"
                      " ctx.save(), ctx.globalAlpha = 0.5, ctx.restore(), ctx.fillRect(24, 0, 8, 8),"
                      " alphas([[4, 4], [12, 4], [20, 4], [28, 4]])"),
              "full,half,full,full");
}

// What the context keeps beside the engine's state comes back with restore(): read back, and in
// what it draws (text after a restore is aligned as before the save).
TEST_P(WebCanvas2DStateTest, RestoreBringsBackTheTextSettingsFontAndLineDash) {
    startStatePage();
    const std::string before = "[ctx.font, ctx.textAlign, ctx.textBaseline, ctx.getLineDash().join(' ')].join()";
    EXPECT_EQ(inFrame("ctx.font = '12px serif', ctx.textAlign = 'left', ctx.textBaseline = 'top',"
                      " ctx.setLineDash([4, 2]), ctx.save(),"
                      " ctx.font = 'bold 20px sans-serif', ctx.textAlign = 'center', ctx.textBaseline = 'bottom',"
                      " ctx.setLineDash([1]), ctx.save(), ctx.restore(), ctx.restore(), " +
                      before),
              "12px serif,left,top,4 2");
    // Unbalanced restores leave the state alone.
    EXPECT_EQ(inFrame("ctx.restore(), ctx.restore(), " + before), "12px serif,left,top,4 2");
    EXPECT_GE(std::stoi(inFrame("ctx.clearRect(0, 0, 64, 48), ctx.fillStyle = '#000000',"
                                " ctx.save(), ctx.textAlign = 'center', ctx.restore(),"
                                " ctx.fillText('MMMM', 32, 20), firstInked(20, 36)")),
              31);
}

// Styles set in one frame draw in the next as they were set, as a browser's canvas keeps them; an
// alpha set again to what it was is drawn with.
TEST_P(WebCanvas2DStateTest, TheDrawingStateLastsFromFrameToFrame) {
    startStatePage();
    inFrame("ctx.fillStyle = '#00ff00', ctx.globalAlpha = 0.5, ctx.lineWidth = 4, ctx.strokeStyle = '#0000ff', 1");
    EXPECT_EQ(inFrame("ctx.clearRect(0, 0, 64, 48), ctx.fillRect(0, 0, 8, 8),"
                      " ctx.globalAlpha = 0.5, ctx.fillRect(8, 0, 8, 8), ctx.globalAlpha = 1,"
                      " ctx.beginPath(), ctx.moveTo(0, 20), ctx.lineTo(40, 20), ctx.stroke(),"
                      " [colourAt(4, 4), colourAt(12, 4), colourAt(20, 19), colourAt(20, 20), colourAt(20, 24)].join()"),
              "green half,green half,blue full,blue full,none");
    // A gradient too: red through red.
    inFrame("ctx.globalAlpha = 1, ctx.fillStyle = (function () { var g = ctx.createLinearGradient(0, 0, 64, 0);"
            " g.addColorStop(0, '#ff0000'); g.addColorStop(1, '#ff0000'); return g; })(), 1");
    EXPECT_EQ(inFrame("ctx.clearRect(0, 0, 64, 48), ctx.fillRect(0, 0, 8, 8), colourAt(4, 4)"), "red full");
}

// A clip set in one frame holds in the frames after it until the restore of its level, as the
// rest of the state does: clips of two levels hold together, and a restore in a later frame
// brings back the clip of the level below.
TEST_P(WebCanvas2DStateTest, AClipLastsFromFrameToFrameUntilItsRestore) {
    startStatePage();
    const std::string read = "[colourAt(16, 12), colourAt(16, 36), colourAt(48, 12)].join()";
    inFrame("ctx.clearRect(0, 0, 64, 48), ctx.save(), ctx.beginPath(), ctx.rect(0, 0, 32, 48), ctx.clip(), 1");
    EXPECT_EQ(inFrame("ctx.fillStyle = '#ff0000', ctx.fillRect(0, 0, 64, 48), " + read), "red full,red full,none");
    inFrame("ctx.save(), ctx.beginPath(), ctx.rect(0, 0, 64, 24), ctx.clip(), 1");
    EXPECT_EQ(inFrame("ctx.fillStyle = '#00ff00', ctx.fillRect(0, 0, 64, 48), " + read), "green full,red full,none");
    EXPECT_EQ(inFrame("ctx.restore(), ctx.fillStyle = '#0000ff', ctx.fillRect(0, 0, 64, 48), " + read),
              "blue full,blue full,none");
    inFrame("ctx.restore(), 1");
    EXPECT_EQ(inFrame("ctx.fillStyle = '#ffff00', ctx.fillRect(0, 0, 64, 48), " + read),
              "yellow full,yellow full,yellow full");
}

// Text after a restore takes the colour from before the save; transforms, saves and restores after
// a read of the pixels in the middle of a frame still reach what is drawn next.
TEST_P(WebCanvas2DStateTest, RestoreAndTransformsDrawAsSetAroundAReadOfThePixels) {
    startStatePage();
    EXPECT_EQ(inFrame("ctx.clearRect(0, 0, 64, 48), ctx.font = '20px sans-serif', ctx.textBaseline = 'top',"
                      " ctx.fillStyle = '#ff0000', ctx.save(), ctx.fillStyle = '#0000ff', ctx.restore(),"
                      " ctx.fillText('MMMM', 2, 2), (function () {"
                      "   for (var y = 2; y < 24; y++) for (var x = 2; x < 62; x++)"
                      "     if (alphaAt(x, y) === 'full') return colourAt(x, y);"
                      "   return 'no ink'; })()"),
              "red full");
    EXPECT_EQ(inFrame("ctx.clearRect(0, 0, 64, 48), ctx.fillStyle = '#ff0000', ctx.fillRect(0, 0, 4, 4),"
                      " ctx.getImageData(0, 0, 1, 1), ctx.translate(10, 0), ctx.fillRect(0, 0, 4, 4),"
                      " ctx.setTransform(1, 0, 0, 1, 0, 0),"
                      " ctx.getImageData(0, 0, 1, 1), ctx.save(), ctx.fillStyle = '#00ff00', ctx.fillRect(20, 0, 4, 4),"
                      " ctx.restore(), ctx.fillRect(30, 0, 4, 4),"
                      " [colourAt(12, 2), colourAt(22, 2), colourAt(32, 2)].join()"),
              "red full,green full,red full");
}

// Outlined text over a translucent panel: a text stroke is drawn with the stroke style's alpha and a
// text fill with the fill style's, whatever the other style's alpha, and the global alpha applies
// to both.
TEST_P(WebCanvas2DStateTest, TextStrokesAndFillsDrawWithTheirOwnStylesAlpha) {
    startStatePage();
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.font = '40px sans-serif', ctx.lineWidth = 4,";
    for (const char* alpha : {"1", "0.5", "0.01", "0"}) {
        EXPECT_EQ(inFrame(setUp + " ctx.strokeStyle = '#0000ff', ctx.fillStyle = 'rgba(255, 0, 0, " + alpha + ")',"
                                  " ctx.fillRect(0, 0, 4, 4), ctx.strokeText('W', 8, 40), inkAlpha(2)"),
                  "full")
            << "stroked text after a fill of alpha " << alpha;
        EXPECT_EQ(inFrame(setUp + " ctx.fillStyle = '#ff0000', ctx.strokeStyle = 'rgba(0, 0, 255, " + alpha + ")',"
                                  " ctx.beginPath(), ctx.rect(0, 0, 4, 4), ctx.stroke(),"
                                  " ctx.fillText('W', 8, 40), inkAlpha(0)"),
                  "full")
            << "filled text after a stroke of alpha " << alpha;
    }
    EXPECT_EQ(inFrame(setUp + " ctx.fillStyle = '#ff0000', ctx.strokeStyle = 'rgba(0, 0, 255, 0.5)',"
                              " ctx.strokeText('W', 8, 40), inkAlpha(2)"),
              "half");
    EXPECT_EQ(inFrame(setUp + " ctx.fillStyle = '#ff0000', ctx.strokeStyle = '#0000ff', ctx.globalAlpha = 0.5,"
                              " ctx.strokeText('W', 8, 40), [inkAlpha(2), (ctx.clearRect(0, 0, 64, 48),"
                              " ctx.fillText('W', 8, 40), inkAlpha(0))].join()"),
              "half,half");
}

// A browser ignores a path, rectangle, text or transform call given a number that is not finite,
// and draws the rest of the path as if the call had not been made.
TEST_P(WebCanvas2DStateTest, CallsGivenANumberThatIsNotFiniteAreIgnored) {
    startStatePage();
    const std::string clear = "ctx.setTransform(1, 0, 0, 1, 0, 0), ctx.clearRect(0, 0, 64, 48), ctx.fillStyle = '#ff0000', ";
    struct Case {
        const char* draw;
        const char* read;
        const char* expected;
    };
    const Case cases[] = {
        {"ctx.fillRect(NaN, 0, 8, 8), ctx.fillRect(0, 0, Infinity, 8), ctx.fillRect(0, 0, 8, -Infinity)",
         "colourAt(4, 4)", "none"},
        {"ctx.beginPath(), ctx.moveTo(0, 0), ctx.lineTo(NaN, 40), ctx.lineTo(40, 0), ctx.lineTo(Infinity, 5),"
         " ctx.lineTo(0, 40), ctx.closePath(), ctx.fill()",
         "[colourAt(8, 8), colourAt(36, 36), colourAt(1, 30)].join()", "red full,none,red full"},
        {"ctx.beginPath(), ctx.moveTo(NaN, 0), ctx.quadraticCurveTo(0, NaN, 40, 40),"
         " ctx.bezierCurveTo(1, 1, 1, 1, 'x', 0), ctx.arc(NaN, 20, 10, 0, 7), ctx.arc(20, 20, 10, 0, Infinity),"
         " ctx.rect(0, 0, 4, NaN), ctx.rect(0, 0, 4, 4), ctx.fill()",
         "[colourAt(2, 2), colourAt(2, 20), colourAt(20, 20)].join()", "red full,none,none"},
        {"ctx.translate(NaN, 10), ctx.scale(NaN, 2), ctx.rotate(NaN), ctx.transform(1, 0, 0, 1, NaN, 10),"
         " ctx.setTransform(2, 0, 0, 2, 0, NaN), ctx.fillRect(0, 0, 4, 4)",
         "[colourAt(2, 2), colourAt(2, 12), colourAt(6, 2)].join()", "red full,none,none"},
        {"ctx.font = '20px sans-serif', ctx.fillText('W', NaN, 30), ctx.strokeText('W', 8, Infinity)",
         "firstInked(0, 48)", "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(inFrame(clear + c.draw + ", " + c.read), c.expected) << c.draw;
}

// Text written left to right: "end" aligns its right edge to x as "right" does, "start" its left as
// "left" does; the ideographic baseline lies at the bottom of the text, as "bottom" does.
TEST_P(WebCanvas2DStateTest, TextEndsAtXWhenAlignedToEndAndSitsOnAnIdeographicBaseline) {
    startStatePage();
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.font = '20px sans-serif', ctx.fillStyle = '#ff0000', ";
    for (const char* align : {"end", "right"})
        EXPECT_EQ(inFrame(setUp + "ctx.textAlign = '" + align + "', ctx.fillText('WW', 40, 30), ctx.textAlign = 'left',"
                                  " [firstInked(0, 48) < 30, firstInked(0, 48) >= 0, "
                                  "  (ctx.clearRect(40, 0, 24, 48), firstInked(0, 48) >= 0)].join()"),
                  "true,true,true")
            << align;
    EXPECT_EQ(inFrame(setUp + "ctx.textAlign = 'start', ctx.fillText('W', 40, 30), ctx.textAlign = 'left', firstInked(0, 48)"),
              inFrame(setUp + "ctx.fillText('W', 40, 30), firstInked(0, 48)"));
    for (const char* baseline : {"ideographic", "bottom"})
        EXPECT_EQ(inFrame(setUp + "ctx.textBaseline = '" + baseline + "', ctx.fillText('W', 8, 30),"
                                  " ctx.textBaseline = 'alphabetic', [firstInked(0, 30) >= 0, firstInked(31, 48)].join()"),
                  "true,-1")
            << baseline;
}

// HUD text laid out by its top (or middle, or bottom) sits where a browser puts it: 'top' and
// 'middle' and 'bottom' by the em box, 'hanging' at four fifths of the ascent; the rows of ink are
// those a browser gives for each baseline.
TEST_P(WebCanvas2DStateTest, EachTextBaselinePlacesTheGlyphsAsABrowserDoes) {
    startStatePage();
    EXPECT_EQ(inFrame("['alphabetic', 'top', 'hanging', 'middle', 'ideographic', 'bottom'].map(function (b) {"
                      "  ctx.clearRect(0, 0, 64, 48); ctx.font = '20px sans-serif'; ctx.fillStyle = '#000000';"
                      "  ctx.textBaseline = b; ctx.fillText('H', 10, 24); var box = inkBounds();"
                      "  return b + ':' + box[1] + '..' + box[3];"
                      "}).join(' ')"),
              "alphabetic:10..23 top:26..39 hanging:24..37 middle:16..29 ideographic:6..19 bottom:6..19");
}

// Labels drawn after a wide stroke sit where they would after a thin one, whatever the alignment and
// baseline; a stroked label's outline reaches half the line width out from the filled glyph.
TEST_P(WebCanvas2DStateTest, TextIsPlacedTheSameWhateverTheLineWidth) {
    startStatePage();
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.font = '20px sans-serif', ctx.fillStyle = '#000000',"
                              " ctx.strokeStyle = '#000000', ";
    for (const char* placing : {"ctx.fillText('H', 10, 30)", "ctx.textAlign = 'right', ctx.fillText('H', 50, 30)",
                                "ctx.textBaseline = 'top', ctx.fillText('H', 10, 10)",
                                "ctx.textBaseline = 'bottom', ctx.textAlign = 'center', ctx.fillText('H', 30, 40)"}) {
        const std::string draw = setUp + "ctx.save(), " + placing + ", ctx.restore(), inkBounds().join()";
        const std::string thin = inFrame("ctx.lineWidth = 1, " + draw);
        EXPECT_NE(thin, "");
        for (const char* width : {"10", "20", "40"})
            EXPECT_EQ(inFrame(std::string("ctx.lineWidth = ") + width + ", " + draw), thin)
                << placing << " after lineWidth " << width;
    }
    EXPECT_EQ(inFrame(setUp + "ctx.lineWidth = 8, ctx.fillText('H', 20, 30), [inkBounds()[0],"
                              " (ctx.clearRect(0, 0, 64, 48), ctx.strokeText('H', 20, 30), inkBounds()[0])].join()"),
              inFrame(setUp + "ctx.lineWidth = 8, ctx.fillText('H', 20, 30), [inkBounds()[0], inkBounds()[0] - 4].join()"));
}

// A rectangle or path that encloses no area paints nothing, as in a browser, whether it lies on
// whole pixels or not; a sliver of a fifth of a pixel still paints faintly.
TEST_P(WebCanvas2DStateTest, AShapeThatEnclosesNoAreaPaintsNothing) {
    startStatePage();
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.fillStyle = '#000000', ";
    for (const char* shape : {"ctx.fillRect(10, 10, 0, 10)", "ctx.fillRect(10, 10, 10, 0)", "ctx.fillRect(10.5, 10, 0, 10)",
                              "ctx.beginPath(), ctx.rect(10, 10, 0, 10), ctx.fill()",
                              "ctx.beginPath(), ctx.moveTo(5, 5), ctx.lineTo(20, 20), ctx.lineTo(35, 35), ctx.fill()",
                              "ctx.beginPath(), ctx.rect(10, 10, 0, 10), ctx.rect(30, 10, 0, 10), ctx.fill('evenodd')"})
        EXPECT_EQ(inFrame(setUp + shape + ", inkBounds().join() + '|' + alphaAt(10, 15)"), "|none") << shape;
    EXPECT_EQ(inFrame(setUp + "ctx.beginPath(), ctx.rect(10, 10, 0, 10), ctx.rect(30, 10, 4, 4), ctx.fill(),"
                              " [alphaAt(10, 15), alphaAt(32, 12)].join()"),
              "none,full");
    EXPECT_EQ(inFrame(setUp + "ctx.fillRect(10, 10, 0.2, 10), alphaAt(10, 15) !== 'none' && alphaAt(10, 15) !== 'full'"),
              "true");
}

// A curve that begins a path, with no moveTo before it, starts at its (first) control point, as in a
// browser: the triangle it closes is filled and its outline stroked.
TEST_P(WebCanvas2DStateTest, ACurveThatBeginsAPathStartsAtItsControlPoint) {
    startStatePage();
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.fillStyle = '#000000', ctx.strokeStyle = '#000000',"
                              " ctx.lineWidth = 2, ctx.moveTo(1, 1), ctx.lineTo(2, 2), ctx.beginPath(), ";
    for (const char* curve : {"ctx.quadraticCurveTo(10, 10, 40, 10)", "ctx.bezierCurveTo(10, 10, 10, 10, 40, 10)"}) {
        EXPECT_EQ(inFrame(setUp + curve + ", ctx.lineTo(40, 40), ctx.closePath(), ctx.fill(),"
                                  " [alphaAt(35, 20), alphaAt(20, 30), alphaAt(2, 2)].join()"),
                  "full,none,none")
            << curve;
        EXPECT_EQ(inFrame(setUp + curve + ", ctx.stroke(), [alphaAt(25, 10), alphaAt(10, 10) !== 'none',"
                                  " alphaAt(5, 5)].join()"),
                  "full,true,none")
            << curve;
    }
}

// A font size in any unit a browser knows is taken in pixels; em, percentages and larger and
// smaller are of a browser's 10px for a canvas outside the page and of its 16px for one in it, rem
// of the root's 16px for both.
TEST_P(WebCanvas2DStateTest, FontSizesInOtherUnitsAndKeywordsAreTakenInPixels) {
    startStatePage();
    struct Case {
        const char* font;
        const char* outside;  // read back on a canvas outside the page
        const char* inside;   // on the page's canvas
    };
    const Case cases[] = {
        {"12pt Arial", "16px Arial", "16px Arial"},
        {"1.5em sans-serif", "15px sans-serif", "24px sans-serif"},
        {"150% serif", "15px serif", "24px serif"},
        {"2rem serif", "32px serif", "32px serif"},
        {"bold 1.5rem Arial", "bold 24px Arial", "bold 24px Arial"},
        {"larger serif", "12px serif", "19.2px serif"},
        {"smaller serif", "8.33333px serif", "13.3333px serif"},
        {"medium serif", "16px serif", "16px serif"},
        {"xx-small serif", "9px serif", "9px serif"},
        {"x-large serif", "24px serif", "24px serif"},
        {"10pt serif", "13.3333px serif", "13.3333px serif"},
        {"1in serif", "96px serif", "96px serif"},
        {"10mm serif", "37.7953px serif", "37.7953px serif"},
        {"1pc serif", "16px serif", "16px serif"},
        {"1e1px serif", "10px serif", "10px serif"},
        {"12PX serif", "12px serif", "12px serif"},
        {"bold 20px/1.2 Arial", "bold 20px Arial", "bold 20px Arial"},
        {"20px / 1.5 serif", "20px serif", "20px serif"},
        {"italic small-caps 12px serif", "italic small-caps 12px serif", "italic small-caps 12px serif"},
        {"small-caps oblique bolder 1em serif", "italic bold small-caps 10px serif", "italic bold small-caps 16px serif"},
        {"lighter condensed 12px serif", "100 12px serif", "100 12px serif"},
        // Ignored, as a browser ignores them: the font before stays.
        {"12px/ serif", "13px monospace", "13px monospace"},
        {"-5px serif", "13px monospace", "13px monospace"},
        {"12.px serif", "13px monospace", "13px monospace"},
        {"bold bold 12px serif", "13px monospace", "13px monospace"},
        {"12 serif", "13px monospace", "13px monospace"},
        {"1e400px serif", "13px monospace", "13px monospace"},
    };
    for (const Case& c : cases) {
        const std::string set = std::string("c.font = '13px monospace', c.font = '") + c.font + "', c.font";
        EXPECT_EQ(js("var c = document.createElement('canvas').getContext('2d'); " + set), c.outside) << c.font;
        EXPECT_EQ(js("var c = ctx; " + set), c.inside) << c.font;
    }
    // The text is drawn at the size read back.
    EXPECT_EQ(inFrame("ctx.font = '12pt sans-serif', ctx.measureText('WWWW').width"),
              inFrame("ctx.font = '16px sans-serif', ctx.measureText('WWWW').width"));
}

// em and rem follow the font sizes the page's styles give, as a browser computes them: rem the
// root's, em the canvas's own, inherited down the page (a canvas outside it keeps its 10px).
TEST_P(WebCanvas2DStateTest, EmAndRemAreOfTheFontSizesThePagesStylesGive) {
    startStatePage();
    js("var wrap = document.createElement('div'); document.body.appendChild(wrap);"
       "var inner = document.createElement('canvas'); wrap.appendChild(inner);"
       "var fonts = { page: inner.getContext('2d'), outside: document.createElement('canvas').getContext('2d') };"
       "function sized(which, font) { fonts[which].font = '13px monospace'; fonts[which].font = font;"
       " return fonts[which].font; }");
    struct Case {
        const char* styles;   // written before the fonts, after those of the cases above
        const char* page;     // '2rem serif' and '1.5em serif' on the canvas in the page
        const char* outside;  // and on one outside it
    };
    const Case cases[] = {
        {"document.documentElement.style.fontSize = '20px'", "40px serif 30px serif", "40px serif 15px serif"},
        {"wrap.style.fontSize = '50%'", "40px serif 15px serif", "40px serif 15px serif"},
        {"inner.style.fontSize = '3rem'", "40px serif 90px serif", "40px serif 15px serif"},
        {"document.documentElement.style.fontSize = 'large'", "36px serif 81px serif", "36px serif 15px serif"},
        {"inner.style.fontSize = ''; wrap.style.fontSize = '2em'", "36px serif 54px serif", "36px serif 15px serif"},
    };
    for (const Case& c : cases) {
        js(c.styles);
        EXPECT_EQ(js("sized('page', '2rem serif') + ' ' + sized('page', '1.5em serif')"), c.page) << c.styles;
        EXPECT_EQ(js("sized('outside', '2rem serif') + ' ' + sized('outside', '1.5em serif')"), c.outside) << c.styles;
    }
}

// globalAlpha takes a number from 0 to 1; any other value leaves the alpha as it was, as a browser's.
TEST_P(WebCanvas2DStateTest, AGlobalAlphaOutsideZeroToOneOrNotANumberIsIgnored) {
    startStatePage();
    struct Case {
        const char* value;  // a script literal, written after 0.5
        const char* read;   // globalAlpha, then the alpha of a red square filled with it
    };
    const Case cases[] = {
        {"2", "0.5|half"},         {"-1", "0.5|half"},    {"1.5", "0.5|half"},       {"NaN", "0.5|half"},
        {"Infinity", "0.5|half"},  {"'abc'", "0.5|half"}, {"undefined", "0.5|half"}, {"'1'", "1|full"},
        {"true", "1|full"},        {"null", "0|none"},    {"0", "0|none"},           {"[1]", "1|full"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inFrame(std::string("ctx.clearRect(0, 0, 64, 48), ctx.globalAlpha = 0.5, ctx.globalAlpha = ") +
                          c.value + ", ctx.fillStyle = '#ff0000', ctx.fillRect(0, 0, 4, 4), ctx.globalAlpha + '|' +"
                          " alphaAt(1, 1)"),
                  c.read)
            << c.value;
    }
}

// Each keyword setting takes only the keywords a browser knows, as written; any other value leaves
// the setting as it was, and what is drawn follows what is read back.
TEST_P(WebCanvas2DStateTest, AnUnknownKeywordLeavesEachKeywordSettingAsItWas) {
    startStatePage();
    struct Case {
        const char* member;
        const char* before;
        const char* value;  // a script literal
        const char* read;
    };
    const Case cases[] = {
        {"textAlign", "center", "'bogus'", "center"},
        {"textAlign", "center", "'CENTER'", "center"},
        {"textAlign", "right", "'justify'", "right"},
        {"textAlign", "right", "null", "right"},
        {"textAlign", "left", "'end'", "end"},
        {"textAlign", "right", "'start'", "start"},
        {"textBaseline", "top", "'bogus'", "top"},
        {"textBaseline", "top", "'BOTTOM'", "top"},
        {"lineCap", "round", "'bogus'", "round"},
        {"lineCap", "square", "'ROUND'", "square"},
        {"lineJoin", "bevel", "'bogus'", "bevel"},
        {"lineJoin", "round", "'BEVEL'", "round"},
        {"globalCompositeOperation", "lighter", "'bogus'", "lighter"},
        {"globalCompositeOperation", "copy", "'LIGHTER'", "copy"},
        {"globalCompositeOperation", "source-over", "'darker'", "source-over"},
    };
    for (const Case& c : cases) {
        const std::string member = std::string("ctx.") + c.member;
        EXPECT_EQ(js(member + " = '" + c.before + "', " + member + " = " + c.value + ", " + member), c.read)
            << c.member << " = " << c.value << " after " << c.before;
    }
    js("ctx.textAlign = 'left', ctx.globalCompositeOperation = 'source-over'");
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.font = '20px sans-serif', ctx.fillStyle = '#000000', ";
    const std::string centred = inFrame(setUp + "ctx.textAlign = 'center', ctx.fillText('II', 32, 24), inkBounds().join()");
    EXPECT_EQ(inFrame(setUp + "ctx.textAlign = 'center', ctx.textAlign = 'bogus', ctx.fillText('II', 32, 24),"
                              " inkBounds().join()"),
              centred);
}

// A baseline name a browser does not know is ignored: the baseline set before stays, read back and
// drawn.
TEST_P(WebCanvas2DStateTest, AnUnknownTextBaselineIsIgnored) {
    startStatePage();
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.font = '20px sans-serif', ctx.fillStyle = '#000000', ";
    for (const char* kept : {"alphabetic", "top"}) {
        const std::string set = setUp + "ctx.textBaseline = '" + kept + "', ";
        const std::string drawn = inFrame(set + "ctx.fillText('H', 10, 24), inkBounds().join()");
        for (const char* unknown : {"bogus", "Top", "", "middle "})
            EXPECT_EQ(inFrame(set + "ctx.textBaseline = '" + unknown + "', ctx.fillText('H', 10, 24),"
                                    " ctx.textBaseline + '|' + inkBounds().join()"),
                      std::string(kept) + "|" + drawn)
                << unknown << " after " << kept;
    }
}

// A line feed, tab, form feed or carriage return in drawn or measured text is a space, as in a
// browser, not a glyph of its own.
TEST_P(WebCanvas2DStateTest, WhiteSpaceInTextIsDrawnAndMeasuredAsASpace) {
    startStatePage();
    const std::string setUp = "ctx.clearRect(0, 0, 64, 48), ctx.font = '20px sans-serif', ctx.fillStyle = '#000000',"
                              " ctx.strokeStyle = '#000000', ";
    const auto drawn = [&](const std::string& text) {
        return inFrame(setUp + "[ctx.fillText(" + text + ", 4, 30), inkBounds().join(), ctx.measureText(" + text +
                       ").width, (ctx.clearRect(0, 0, 64, 48), ctx.strokeText(" + text + ", 4, 30), inkBounds().join())"
                       "].join('|')");
    };
    const std::string spaced = drawn("'a b'");
    for (const char* text : {"'a\\nb'", "'a\\tb'", "'a\\rb'", "'a\\fb'"})
        EXPECT_EQ(drawn(text), spaced) << text;
}

// Text under a transform that mirrors it (a name facing left, a board turned over) is drawn
// mirrored, as an image is, not dropped.
TEST_P(WebCanvas2DStateTest, MirroredTextIsDrawnAsAnImageIs) {
    startStatePage();
    const std::string setUp = "ctx.setTransform(1, 0, 0, 1, 0, 0), ctx.clearRect(0, 0, 64, 48),"
                              " ctx.font = '20px sans-serif', ctx.fillStyle = '#ff0000', ";
    for (const char* mirror : {"ctx.setTransform(-1, 0, 0, 1, 64, 0)", "ctx.setTransform(1, 0, 0, -1, 0, 48)",
                               "ctx.setTransform(-1, 0, 0, -1, 64, 48)"})
        EXPECT_EQ(inFrame(setUp + mirror + ", ctx.fillText('WW', 8, 30), ctx.setTransform(1, 0, 0, 1, 0, 0),"
                                           " firstInked(0, 48) >= 0"),
                  "true")
            << mirror;
}

// drawImage takes its rectangles as a browser does: a negative size spans the other way without
// mirroring, and a source reaching past the image is cut to it, the destination with it.
TEST_P(WebCanvas2DStateTest, ImageRectanglesWithNegativeSizesOrPastTheImageAreTakenAsABrowserTakesThem) {
    startStatePage();
    // A 32 x 32 green image whose top-left quarter is red.
    js("var tile = document.createElement('canvas'); tile.width = 32; tile.height = 32;"
       "var t = tile.getContext('2d'); t.fillStyle = '#00ff00'; t.fillRect(0, 0, 32, 32);"
       "t.fillStyle = '#ff0000'; t.fillRect(0, 0, 16, 16);"
       "var img = new Image(), imgReady = false; img.onload = function () { imgReady = true; };"
       "img.src = tile.toDataURL();");
    ASSERT_TRUE(framesUntil("imgReady"));
    const std::string clear = "ctx.clearRect(0, 0, 64, 48), ";
    const std::string corners = ", [colourAt(4, 4), colourAt(10, 10), colourAt(20, 20), colourAt(28, 28)].join()";
    struct Case {
        const char* draw;
        const char* expected;
    };
    const Case cases[] = {
        {"ctx.drawImage(img, 0, 0, 32, 32, 0, 0, 32, 32)", "red full,red full,green full,green full"},
        {"ctx.drawImage(img, 0, 0, 32, 32, 32, 32, -32, -32)", "red full,red full,green full,green full"},
        {"ctx.drawImage(img, 32, 32, -32, -32, 0, 0, 32, 32)", "red full,red full,green full,green full"},
        {"ctx.drawImage(img, -16, -16, 64, 64, 0, 0, 32, 32)", "none,red full,green full,none"},
        {"ctx.drawImage(img, 40, 0, 8, 8, 0, 0, 32, 32)", "none,none,none,none"},
    };
    for (const Case& c : cases) EXPECT_EQ(inFrame(clear + c.draw + corners), c.expected) << c.draw;
}

// img.decode() settles as a browser's: after the load for a picture (and at once for one loaded),
// with an EncodingError DOMException for bytes that are no picture or for no source at all.
TEST_P(WebCanvas2DStateTest, ImageDecodeResolvesWhenLoadedAndRejectsABrokenImage) {
    startStatePage();
    js("var tile = document.createElement('canvas'); tile.width = 8; tile.height = 6;"
       "tile.getContext('2d').fillRect(0, 0, 8, 6); var decoded = [];"
       "function note(what) { decoded.push(what); }"
       "var good = new Image(); good.src = tile.toDataURL();"
       "good.decode().then(function () { note('good ' + good.naturalWidth + ' ' + good.complete);"
       "  return good.decode(); }).then(function () { note('again'); }, function (e) { note('good ' + e.name); });"
       "var bad = new Image(); bad.src = 'data:image/png;base64,AAAA';"
       "bad.decode().then(function () { note('bad resolved'); },"
       "  function (e) { note('bad ' + e.name + ' ' + (e instanceof DOMException) + ' ' + bad.complete); });"
       "new Image().decode().then(function () { note('none resolved'); }, function (e) { note('none ' + e.name); });"
       // A loader that reuses one element: the first picture's decode is not the second's.
       "var reused = new Image(); reused.src = 'missing-first.png';"
       "reused.decode().then(function () { note('reused resolved'); }, function (e) { note('reused ' + e.name); });"
       "reused.src = tile.toDataURL();");
    ASSERT_TRUE(framesUntil("decoded.length === 5"));
    EXPECT_EQ(js("decoded.slice().sort().join('|')"),
              "again|bad EncodingError true true|good 8 true|none EncodingError|reused EncodingError");
}

// A decode waiting for its picture fails with an EncodingError when the page takes the source away
// or gives the element a srcset, as a browser's: the picture that loads is no longer the one asked
// for. A srcset's candidate is the picture then; a removed source leaves no picture and no event.
TEST_P(WebCanvas2DStateTest, ImageDecodeFailsWhenTheSourceIsRemovedOrASrcsetGivenWhileItWaits) {
    startStatePage();
    js("function tileOf(w, h) { var t = document.createElement('canvas'); t.width = w; t.height = h;"
       "  t.getContext('2d').fillRect(0, 0, w, h); return t.toDataURL(); }"
       "var small = tileOf(8, 6), large = tileOf(30, 20), settled = {}, heard = [];"
       "function outcome(name, image, promise) { promise.then(function () { return 'resolved'; },"
       "  function (e) { return e.name; }).then(function (how) { settled[name] = how + ' ' + image.naturalWidth; }); }"
       "function listen(name, image) { image.onload = function () { heard.push(name + ' load'); };"
       "  image.onerror = function () { heard.push(name + ' error'); }; return image; }"
       "var removed = listen('removed', new Image()); removed.src = small; outcome('removed', removed, removed.decode());"
       "removed.removeAttribute('src');"
       "var given = listen('given', new Image()); given.src = small; outcome('given', given, given.decode());"
       "given.srcset = large + ' 1x'; outcome('given again', given, given.decode());"
       "var later = listen('later', new Image()); later.src = small;"
       "later.decode().then(function () { later.removeAttribute('src'); settled.later = later.naturalWidth + ' ' + later.complete; });");
    ASSERT_TRUE(framesUntil("Object.keys(settled).length === 4 && heard.indexOf('given load') >= 0"));
    // The picture a rejected decode reads depends on whether the srcset's candidate arrived before
    // the promise's callback ran, so only how it failed is compared.
    EXPECT_EQ(js("[settled.removed, removed.complete, removed.src === '', settled.given.split(' ')[0],"
                 " settled['given again'], settled.later].join('|')"),
              "EncodingError 0|true|true|EncodingError|resolved 30|0 true");
    EXPECT_EQ(js("heard.slice().sort().join()"), "given load,later load");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvas2DStateTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// Text of full blocks (U+2588) far wider than the largest texture, or in a font far larger than
// the largest font made, under transforms: the part that falls on the canvas is drawn, white, as a
// browser draws it; next to it the canvas stays blue.
constexpr ProbeCase kHugeTextCases[] = {
    {"var t = '\u2588'; while (t.length < 8192) t += t; c.font = '40px sans-serif'; c.fillStyle = '#ffffff';"
     " c.fillText(t, 0, 20);",
     "[[20, 10], [35, 10], [20, 36]]", "255,255,255,255 255,255,255,255 0,0,255,255"},
    {"var t = '\u2588'; while (t.length < 8192) t += t; c.font = '40px sans-serif'; c.fillStyle = '#ffffff';"
     " c.textAlign = 'right'; c.fillText(t, 40, 20);",
     "[[5, 10], [35, 10], [20, 36]]", "255,255,255,255 255,255,255,255 0,0,255,255"},
    {"var t = '\u2588'; while (t.length < 8192) t += t; c.font = '40px sans-serif'; c.fillStyle = '#ffffff';"
     " c.translate(20, 20); c.rotate(Math.PI / 2); c.fillText(t, -10000, 30);",
     "[[5, 5], [5, 35], [36, 20]]", "255,255,255,255 255,255,255,255 0,0,255,255"},
    {"c.font = '3000px sans-serif'; c.fillStyle = '#ffffff'; c.fillText('\u2588', -100, 1500);",
     "[[5, 5], [35, 35]]", "255,255,255,255 255,255,255,255"},
    {"c.font = '100px sans-serif'; c.fillStyle = '#ffffff'; c.scale(40, 40); c.fillText('\u2588', -0.2, 0.6);",
     "[[5, 5], [35, 35]]", "255,255,255,255 255,255,255,255"},
};

using WebCanvasHugeTextTest = WebCanvasProbeTest;

TEST_P(WebCanvasHugeTextTest, ThePartOfHugeTextOnTheCanvasIsDrawn) { expectProbes(kHugeTextCases); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasHugeTextTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest

namespace larch::playertest {
namespace {

// Strokes wider than 200 on a 1200 x 1200 canvas, across its middle: each reaches half its width
// from the line, and no further, set directly or through a scale, as a browser draws them.
constexpr ProbeCase kWideStrokeCases[] = {
    {"c.strokeStyle = '#ff0000'; c.lineWidth = 300; c.beginPath(); c.moveTo(0, 600); c.lineTo(1200, 600); c.stroke();",
     "[[600, 455], [600, 445]]", "255,0,0,255 0,0,255,255"},
    {"c.strokeStyle = '#ff0000'; c.lineWidth = 500; c.beginPath(); c.moveTo(0, 600); c.lineTo(1200, 600); c.stroke();",
     "[[600, 355], [600, 345]]", "255,0,0,255 0,0,255,255"},
    {"c.strokeStyle = '#ff0000'; c.lineWidth = 1000; c.beginPath(); c.moveTo(0, 600); c.lineTo(1200, 600); c.stroke();",
     "[[600, 105], [600, 95]]", "255,0,0,255 0,0,255,255"},
    {"c.strokeStyle = '#ff0000'; c.scale(10, 10); c.lineWidth = 50; c.beginPath(); c.moveTo(0, 60); c.lineTo(120, 60);"
     " c.stroke();",
     "[[600, 355], [600, 345]]", "255,0,0,255 0,0,255,255"},
    {"c.strokeStyle = '#ff0000'; c.lineWidth = 400; c.lineCap = 'round'; c.beginPath(); c.moveTo(600, 600);"
     " c.lineTo(600.5, 600); c.stroke();",
     "[[600, 405], [600, 395], [795, 600], [805, 600]]", "255,0,0,255 0,0,255,255 255,0,0,255 0,0,255,255"},
};

using WebCanvasWideStrokeTest = WebCanvasProbeTest;

TEST_P(WebCanvasWideStrokeTest, AStrokeWiderThan200IsDrawnAtItsWidth) { expectProbes(kWideStrokeCases, 1200); }

INSTANTIATE_TEST_SUITE_P(Batching, WebCanvasWideStrokeTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
