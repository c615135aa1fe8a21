// Image data of a 2D canvas as a browser gives it: rectangles with a negative width or height span
// the other way from their point, a put's dirty rectangle is cut to the image data and drawn where
// that part of the image data lies, and zero sizes are an IndexSizeError; on the screen canvas and
// an off-screen one, with the batch recorder on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using WebCanvasImageDataTest = WebCanvasPageTest;

// Red, green and blue squares of 10 around the point (20, 20); the report holds, per canvas, the
// lines of what the page read back.
constexpr const char* kImageDataPage = R"HTML(<html><body><script>
var report = null;
function rgba(image, x, y) {
  var i = (y * image.width + x) * 4, d = image.data;
  return d[i] + ',' + d[i + 1] + ',' + d[i + 2] + ',' + d[i + 3];
}
function thrown(f) {
  try { f(); return 'none'; } catch (e) { return e.name; }
}
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var off = document.createElement('canvas');
  off.width = 64; off.height = 48;
  var contexts = [screen.getContext('2d'), off.getContext('2d')];
  requestAnimationFrame(function () {
    report = contexts.map(function (ctx) {
      var lines = [];
      ctx.clearRect(0, 0, 64, 48);
      ctx.fillStyle = '#ff0000'; ctx.fillRect(10, 10, 10, 10);
      ctx.fillStyle = '#00ff00'; ctx.fillRect(20, 10, 10, 10);
      ctx.fillStyle = '#0000ff'; ctx.fillRect(10, 20, 10, 10);
      // Above and left of the point, above and right, below and left.
      var upLeft = ctx.getImageData(20, 20, -10, -10);
      lines.push('up-left ' + upLeft.width + 'x' + upLeft.height + ' ' + upLeft.data.length + ' ' +
                 rgba(upLeft, 0, 0) + ' ' + rgba(upLeft, 9, 9));
      var upRight = ctx.getImageData(20, 20, 10, -10);
      lines.push('up-right ' + upRight.width + 'x' + upRight.height + ' ' + rgba(upRight, 0, 0) + ' ' + rgba(upRight, 9, 9));
      var downLeft = ctx.getImageData(20, 20, -10, 10);
      lines.push('down-left ' + downLeft.width + 'x' + downLeft.height + ' ' + rgba(downLeft, 0, 0) + ' ' +
                 rgba(downLeft, 9, 9));
      // Image data made with negative sizes: 4 x 4, its left half yellow and its right half cyan.
      var made = ctx.createImageData(-4, -4);
      lines.push('made ' + made.width + 'x' + made.height + ' ' + made.data.length);
      for (var y = 0; y < 4; ++y)
        for (var x = 0; x < 4; ++x) made.data.set(x < 2 ? [255, 255, 0, 255] : [0, 255, 255, 255], (y * 4 + x) * 4);
      // The dirty rectangle (4, 4, -2, -2) is the part (2, 2, 2, 2): cyan, drawn at (42, 32).
      ctx.putImageData(made, 40, 30, 4, 4, -2, -2);
      var put = ctx.getImageData(40, 30, 4, 4);
      lines.push('dirty ' + rgba(put, 1, 1) + ' ' + rgba(put, 2, 2) + ' ' + rgba(put, 3, 3));
      // (-1, -1, 2, 2) cut to the image data is its pixel (0, 0) alone, drawn at (40, 40).
      ctx.putImageData(made, 40, 40, -1, -1, 2, 2);
      var cut = ctx.getImageData(39, 39, 3, 3);
      lines.push('cut ' + rgba(cut, 0, 0) + ' ' + rgba(cut, 1, 1) + ' ' + rgba(cut, 2, 2));
      // Outside the image data, or empty: nothing.
      ctx.putImageData(made, 50, 40, 4, 0, 2, 2);
      ctx.putImageData(made, 50, 40, 0, 0, 0, 2);
      lines.push('nothing ' + rgba(ctx.getImageData(50, 40, 1, 1), 0, 0));
      // The whole image data without a dirty rectangle.
      ctx.putImageData(made, 56, 30);
      var whole = ctx.getImageData(56, 30, 4, 4);
      lines.push('whole ' + rgba(whole, 0, 0) + ' ' + rgba(whole, 3, 3));
      lines.push('zero ' + thrown(function () { ctx.getImageData(0, 0, 0, 5); }) + ' ' +
                 thrown(function () { ctx.getImageData(0, 0, 5, NaN); }) + ' ' +
                 thrown(function () { ctx.createImageData(0, 3); }));
      return lines;
    });
  });
});
</script></body></html>)HTML";

TEST_F(WebCanvasImageDataTest, NegativeAndDirtyRectanglesAreTakenAsABrowserTakesThem) {
    const std::vector<std::string> expected = {
        "up-left 10x10 400 255,0,0,255 255,0,0,255",
        "up-right 10x10 0,255,0,255 0,255,0,255",
        "down-left 10x10 0,0,255,255 0,0,255,255",
        "made 4x4 64",
        "dirty 0,0,0,0 0,255,255,255 0,255,255,255",
        "cut 0,0,0,0 255,255,0,255 0,0,0,0",
        "nothing 0,0,0,0",
        "whole 255,255,0,255 0,255,255,255",
        "zero IndexSizeError IndexSizeError IndexSizeError",
    };
    for (int batching = 0; batching < 2; ++batching) {
        const std::string what = "batching " + std::to_string(batching);
        startPage(batching == 1, kImageDataPage);
        ASSERT_TRUE(framesUntil("report !== null")) << what;
        for (int canvas = 0; canvas < 2; ++canvas) {
            for (size_t line = 0; line < expected.size(); ++line) {
                EXPECT_EQ(js("report[" + std::to_string(canvas) + "][" + std::to_string(line) + "]"), expected[line])
                    << what << (canvas == 0 ? ", screen" : ", off-screen");
            }
        }
        // The screen shows the parts put where they belong.
        runFrames(1);
        const std::vector<uint8_t> pixels = screenPixels();
        ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4) << what;
        EXPECT_EQ(rgbAt(pixels, 43, 33), (std::array<int, 3>{0, 255, 255})) << what;
        EXPECT_EQ(rgbAt(pixels, 40, 40), (std::array<int, 3>{255, 255, 0})) << what;
        EXPECT_EQ(rgbAt(pixels, 15, 15), (std::array<int, 3>{255, 0, 0})) << what;
        closePage();
    }
}

// A put as a page writes it in the middle of its drawing: a transform, half alpha, 'xor' and a clip
// in force, over a grey ground. The put writes its bytes as they are (the alpha ones too, in
// place of the ground), and getImageData reads them back.
constexpr const char* kRawPutPage = R"HTML(<html><body><script>
var report = null;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var off = document.createElement('canvas');
  off.width = 64; off.height = 48;
  var contexts = [screen.getContext('2d'), off.getContext('2d')];
  var colours = [[200, 30, 60, 255], [10, 220, 90, 255], [255, 255, 255, 128], [40, 80, 160, 64], [0, 0, 0, 0]];
  requestAnimationFrame(function () {
    report = contexts.map(function (ctx) {
      ctx.fillStyle = 'rgb(128,128,128)';
      ctx.fillRect(0, 0, 64, 48);
      var image = ctx.createImageData(colours.length, 2);
      colours.forEach(function (c, i) { image.data.set(c, i * 4); image.data.set(c, (colours.length + i) * 4); });
      ctx.save();
      ctx.translate(7, 3);
      ctx.scale(2, 2);
      ctx.rotate(0.3);
      ctx.globalAlpha = 0.5;
      ctx.globalCompositeOperation = 'xor';
      ctx.beginPath();
      ctx.rect(0, 0, 1, 1);
      ctx.clip();
      ctx.putImageData(image, 20, 10);
      ctx.restore();
      var back = ctx.getImageData(20, 10, colours.length, 2), out = [];
      for (var i = 0; i < back.data.length; i++) out.push(back.data[i]);
      return out.join(',');
    });
  });
});
</script></body></html>)HTML";

TEST_F(WebCanvasImageDataTest, APutWritesItsBytesWhateverTheDrawingStateIs) {
    const std::vector<std::array<int, 4>> colours = {
        {200, 30, 60, 255}, {10, 220, 90, 255}, {255, 255, 255, 128}, {40, 80, 160, 64}, {0, 0, 0, 0}};
    for (const bool batching : {false, true}) {
        startPage(batching, kRawPutPage);
        ASSERT_TRUE(framesUntil("report !== null"));
        for (const char* canvas : {"0", "1"}) {
            const std::string what = std::string(batching ? "batching, " : "") + (canvas[0] == '0' ? "screen" : "off-screen");
            const std::string read = js(std::string("report[") + canvas + "]");
            std::vector<int> bytes;
            for (size_t at = 0; at < read.size();) {
                const size_t comma = read.find(',', at);
                bytes.push_back(std::stoi(read.substr(at, comma - at)));
                at = comma == std::string::npos ? read.size() : comma + 1;
            }
            ASSERT_EQ(bytes.size(), colours.size() * 2 * 4) << what << ": " << read;
            for (size_t i = 0; i < bytes.size() / 4; ++i) {
                const std::array<int, 4>& wanted = colours[i % colours.size()];
                // Opaque pixels come back exactly; the others within the rounding of premultiplying.
                const int slack = wanted[3] == 255 ? 0 : wanted[3] == 0 ? 0 : 255 / wanted[3] + 1;
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(bytes[i * 4 + k], wanted[k], k == 3 ? 0 : slack) << what << ", pixel " << i << ": " << read;
            }
        }
        closePage();
    }
}

// A put after a fill under a clip: what was drawn under the clip goes on first, then the put's
// bytes, on the screen canvas and off it. The player crashed reading the pixels back.
constexpr const char* kPutAfterClippedFillPage = R"HTML(<html><body><script>
var report = null;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var off = document.createElement('canvas');
  off.width = 64; off.height = 48;
  requestAnimationFrame(function () {
    report = [screen, off].map(function (canvas) {
      var ctx = canvas.getContext('2d');
      ctx.save();
      ctx.beginPath();
      ctx.rect(10, 10, 20, 20);
      ctx.clip();
      ctx.fillStyle = 'rgb(255,0,0)';
      ctx.fillRect(0, 0, 64, 48);
      ctx.putImageData(ctx.createImageData(4, 4), 0, 0);
      var blue = ctx.createImageData(2, 2);
      for (var i = 0; i < 16; i += 4) blue.data.set([0, 0, 255, 255], i);
      ctx.putImageData(blue, 12, 12);
      ctx.restore();
      var d = ctx.getImageData(0, 0, 64, 48).data, opaque = 0;
      for (var k = 3; k < d.length; k += 4) if (d[k] === 255) opaque++;
      var at = (12 * 64 + 12) * 4, red = (20 * 64 + 20) * 4;
      return [opaque, d[at], d[at + 1], d[at + 2], d[red], d[red + 2]].join(',');
    });
  });
});
</script></body></html>)HTML";

TEST_F(WebCanvasImageDataTest, APutAfterAClippedFillKeepsTheFillAndWritesItsBytes) {
    for (const bool batching : {false, true}) {
        startPage(batching, kPutAfterClippedFillPage);
        ASSERT_TRUE(framesUntil("report !== null"));
        EXPECT_EQ(js("report.join(' ')"), "400,0,0,255,255,0 400,0,0,255,255,0") << (batching ? "batching" : "");
        closePage();
    }
}

// Image data made as pages make it: from other image data (its size), and over an array of bytes
// whose length gives the height, put as it is; sizes that do not fit the array, and arrays of
// another type, are errors.
TEST_F(WebCanvasImageDataTest, ImageDataIsMadeLikeOtherImageDataAndOverAnArray) {
    startPage(false, std::string("<html><body><script>") + kFrameJobScript + R"JS(
var ctx;
function thrown(f) {
  try { f(); return 'none'; } catch (e) { return e.name; }
}
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  ctx = screen.getContext('2d');
});
</script></body></html>)JS");
    ASSERT_TRUE(framesUntil("ctx !== undefined"));
    EXPECT_EQ(inFrame("(function () { var d = ctx.createImageData(ctx.createImageData(3, 2));"
                      " return [d.width, d.height, d.data.length].join(' '); })()"),
              "3 2 24");
    EXPECT_EQ(inFrame("(function () { var a = new Uint8ClampedArray(16), d = new ImageData(a, 2), e = new ImageData(a, 2, 2);"
                      " return [d.width, d.height, d.data === a, e.height].join(' '); })()"),
              "2 2 true 2");
    EXPECT_EQ(inFrame("(function () { var a = new Uint8ClampedArray(8); a.set([255, 0, 0, 255, 0, 0, 255, 255]);"
                      " ctx.putImageData(new ImageData(a, 1), 5, 5);"
                      " return Array.prototype.join.call(ctx.getImageData(5, 5, 1, 2).data); })()"),
              "255,0,0,255,0,0,255,255");
    EXPECT_EQ(inFrame("[thrown(function () { new ImageData(new Uint8ClampedArray(16), 3); }),"
                      " thrown(function () { new ImageData(new Uint8ClampedArray(16), 2, 3); }),"
                      " thrown(function () { new ImageData(new Uint8ClampedArray(16), 0); }),"
                      " thrown(function () { new ImageData(new Uint8ClampedArray(15), 1); }),"
                      " thrown(function () { new ImageData(new Uint8ClampedArray(0), 1); })].join(' ')"),
              "IndexSizeError IndexSizeError IndexSizeError InvalidStateError InvalidStateError");
    // Every image data is an ImageData whose members a page cannot replace; only a
    // Uint8ClampedArray makes one.
    EXPECT_EQ(inFrame("[ctx.createImageData(1, 1), ctx.getImageData(0, 0, 1, 1), new ImageData(1, 1),"
                      " new ImageData(new Uint8ClampedArray(4), 1)].map(function (d) {"
                      "   var data = d.data; d.data = new Uint8ClampedArray(4); d.width = 9; d.height = 9;"
                      "   return [d instanceof ImageData, d.data === data, d.width, d.height].join(); }).join(' ')"),
              "true,true,1,1 true,true,1,1 true,true,1,1 true,true,1,1");
    // Any other array is a size, as a browser converts it (of 0 here); float pixels need a pixel
    // format; a height is no settings.
    EXPECT_EQ(inFrame("[thrown(function () { new ImageData(new Uint8Array(4), 1, 1); }),"
                      " thrown(function () { new ImageData(new Uint8Array(8), 2); }),"
                      " thrown(function () { new ImageData(new Float32Array(4), 1); }),"
                      " thrown(function () { return ImageData(1, 1); })].join(' ')"),
              "TypeError IndexSizeError InvalidStateError TypeError");
}

// Sizes and sources as a browser checks them: a size is made a whole number (1.7 is 1, a text that
// is no number 0), a zero size or one too large is an IndexSizeError, a missing height a TypeError;
// putImageData, createImageData(one) and the uploads take image data alone (an object that only
// looks like it, or null, is a TypeError), with the batch recorder on and off.
TEST_F(WebCanvasImageDataTest, ImageDataSizesAndSourcesAreCheckedAsABrowserChecksThem) {
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"size(new ImageData(1.7, 2.2))", "1,2,8"},
        {"size(new ImageData(2.9, 2.9))", "2,2,16"},
        {"size(new ImageData('3', 1))", "3,1,12"},
        {"thrown(function () { new ImageData('abc', 1); })", "IndexSizeError"},
        {"thrown(function () { new ImageData(0, 1); })", "IndexSizeError"},
        {"thrown(function () { new ImageData(1, 0.5); })", "IndexSizeError"},
        {"thrown(function () { new ImageData(-1, 1); })", "IndexSizeError"},
        {"thrown(function () { new ImageData(1e6, 1e6); })", "IndexSizeError"},
        {"thrown(function () { new ImageData([0, 0, 0, 0], 1); })", "IndexSizeError"},
        {"thrown(function () { new ImageData(1); })", "TypeError"},
        {"thrown(function () { new ImageData(new Uint8ClampedArray(4)); })", "TypeError"},
        {"thrown(function () { ctx.putImageData({width: 1, height: 1, data: new Uint8ClampedArray(4)}, 0, 0); })",
         "TypeError"},
        {"thrown(function () { ctx.putImageData(null, 0, 0); })", "TypeError"},
        {"thrown(function () { ctx.putImageData(new ImageData(1, 1)); })", "TypeError"},
        {"thrown(function () { ctx.putImageData(new ImageData(1, 1), 0); })", "TypeError"},
        {"thrown(function () { ctx.putImageData(new ImageData(1, 1), 0, 0, 0); })", "TypeError"},
        {"thrown(function () { ctx.putImageData(new ImageData(1, 1), NaN, 0); })", "TypeError"},
        {"thrown(function () { ctx.putImageData(new ImageData(1, 1), 0, Infinity); })", "TypeError"},
        {"thrown(function () { ctx.putImageData(new ImageData(1, 1), 0, 0, 0, 0, NaN, 1); })", "TypeError"},
        {"thrown(function () { ctx.putImageData(new ImageData(1, 1), '1', 0, 0, 0, 1, 1, 9); })", "none"},
        {"thrown(function () { ctx.createImageData(null); })", "TypeError"},
        {"thrown(function () { ctx.createImageData({width: 2, height: 2, data: new Uint8ClampedArray(16)}); })",
         "TypeError"},
        {"upload({width: 100, height: 100, data: new Uint8Array(4)})", "TypeError"},
        {"upload(new ImageData(2.9, 2.9))", "0"},
        {"upload(new ImageData(2, 2), 0x1234)", "1280"},
        {"upload(new ImageData(2, 2), gl.UNSIGNED_BYTE, 0x1234)", "1281"},
        {"upload(new ImageData(2, 2), gl.UNSIGNED_SHORT_4_4_4_4, gl.RGB)", "1282"},
        {"uploadPart(new ImageData(2, 2), 0x1234)", "1280"},
        {"uploadPart(new ImageData(2, 2), gl.UNSIGNED_BYTE, 0x1234)", "1280"},
        {"(function () { ctx.putImageData(new ImageData(new Uint8ClampedArray([9, 8, 7, 255]), 1), 3, 3);"
         " return Array.prototype.join.call(ctx.getImageData(3, 3, 1, 1).data); })()",
         "9,8,7,255"},
    };
    for (const bool batching : {false, true}) {
        startPage(batching, std::string("<html><body><script>") + kFrameJobScript + R"JS(
var ctx, gl;
function thrown(f) {
  try { f(); return 'none'; } catch (e) { return e.name; }
}
function size(d) { return [d.width, d.height, d.data.length].join(); }
function upload(source, type, format) {
  format = format || gl.RGBA;
  try { gl.texImage2D(gl.TEXTURE_2D, 0, format, format, type || gl.UNSIGNED_BYTE, source); } catch (e) { return e.name; }
  return String(gl.getError());
}
function uploadPart(source, type, format) {
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, format || gl.RGBA, type, source);
  return String(gl.getError());
}
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  ctx = screen.getContext('2d');
  var off = document.createElement('canvas');
  gl = off.getContext('webgl');
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
});
</script></body></html>)JS");
        ASSERT_TRUE(framesUntil("ctx !== undefined"));
        for (const auto& c : cases) {
            EXPECT_EQ(inFrame(c.expression), c.expected) << c.expression << (batching ? ", batching" : "");
        }
        closePage();
    }
}

// As in a browser, every image data holds a Uint8ClampedArray, so what a page writes is clamped and
// rounded (300, -5, 127.5 are 255, 0, 128), and a put of it draws those bytes.
constexpr const char* kClampedPage = R"HTML(<html><body><script>
var report = null;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 8; canvas.height = 8;
  var ctx = canvas.getContext('2d');
  requestAnimationFrame(function () {
    var made = [ctx.createImageData(1, 1), ctx.getImageData(0, 0, 1, 1), new ImageData(1, 1),
                new ImageData(new Uint8ClampedArray(4), 1)];
    report = made.map(function (image, i) {
      var d = image.data;
      d[0] = 300; d[1] = -5; d[2] = 127.5; d[3] = 255;
      ctx.putImageData(image, i, 0);
      return Object.prototype.toString.call(d) + ' ' + Array.prototype.join.call(d) + ' ' +
             Array.prototype.join.call(ctx.getImageData(i, 0, 1, 1).data);
    });
  });
});
</script></body></html>)HTML";

TEST_F(WebCanvasImageDataTest, ImageDataBytesAreClampedAsABrowserClampsThem) {
    for (const bool batching : {false, true}) {
        startPage(batching, kClampedPage);
        ASSERT_TRUE(framesUntil("report !== null"));
        const std::string each = "[object Uint8ClampedArray] 255,0,128,255 255,0,128,255";
        EXPECT_EQ(js("report.join(' | ')"), each + " | " + each + " | " + each + " | " + each)
            << (batching ? "batching" : "");
        closePage();
    }
}

}  // namespace
}  // namespace larch::playertest
