// The 2D screen canvas keeps its own picture at its own size whatever the screen shows of it:
// wider or taller than the screen, shown smaller or larger by its style, or the style taken away
// again, its reads, its data URL and a canvas it is drawn into give its own pixels, batching on and
// off; a size set clears it, on the screen too.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include "engine/core/base64.h"
#include "tests/support/png_reader.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace larch::playertest {
namespace {

struct ShownCase {
    const char* name;
    int width, height;
    // Applied after the canvas is in the document; "" for none.
    const char* style;
    // Applied before the second read; "" for none.
    const char* restyle;
    // A pixel far from the top left, inside the canvas.
    int probeX, probeY;
};

// The screen is 64 x 48; only the first case shows the canvas one-to-one.
constexpr ShownCase kShownCases[] = {
    {"shown one-to-one", 60, 40, "", "", 50, 30},
    {"wider than the screen", 200, 40, "", "", 150, 20},
    {"taller than the screen", 40, 200, "", "", 20, 150},
    {"styled smaller", 200, 100, "c.style.width = '56px'; c.style.height = '36px';", "", 150, 80},
    {"styled much smaller", 200, 100, "c.style.width = '20px'; c.style.height = '10px';", "", 150, 80},
    {"styled larger", 200, 100, "c.style.width = '400px'; c.style.height = '200px';", "", 150, 80},
    {"styled a little smaller", 200, 100, "c.style.width = '380px'; c.style.height = '190px';", "", 150, 80},
    {"style taken away again", 200, 100, "c.style.width = '56px'; c.style.height = '36px';",
     "c.style.width = ''; c.style.height = '';", 150, 80},
};

// Filled green as it loads; read then (its pixels, a copy drawn into another canvas) and again in
// the next frame, with its data URL.
std::string shownPage(const ShownCase& shown) {
    const std::string w = std::to_string(shown.width);
    const std::string h = std::to_string(shown.height);
    const std::string probe = std::to_string(shown.probeX) + ", " + std::to_string(shown.probeY);
    return "<html><body><script>\nvar reads = [], url = '';\n"
           "var c = document.createElement('canvas'); c.width = " + w + "; c.height = " + h +
           "; document.body.appendChild(c);\n" + shown.style +
           "\nvar o = c.getContext('2d'); o.fillStyle = '#00ff00'; o.fillRect(0, 0, " + w + ", " + h + ");\n"
           "function px(ctx, x, y) { return Array.prototype.join.call(ctx.getImageData(x, y, 1, 1).data, ','); }\n"
           "function read() {\n"
           "  var d = document.createElement('canvas'); d.width = " + w + "; d.height = " + h + ";\n"
           "  var q = d.getContext('2d'); q.drawImage(c, 0, 0);\n"
           "  reads.push(px(o, 1, 1) + ' ' + px(o, " + probe + ") + ' ' + px(q, " + probe + "));\n"
           "}\n"
           "read();\n"
           "requestAnimationFrame(function () { " + shown.restyle + " read(); url = c.toDataURL(); });\n"
           "</script></body></html>";
}

class WebScreenCanvasOwnPictureTest : public WebCanvasPageTest {
protected:
    // The colour at (x, y) of a PNG data URL as r,g,b,a, with its size first.
    static std::string dataUrlPixel(const std::string& url, int x, int y) {
        const std::string prefix = "data:image/png;base64,";
        if (url.rfind(prefix, 0) != 0) return "no data URL";
        const std::string png = Base64::decode(std::string_view(url).substr(prefix.size()));
        testing::RgbaImage image;
        if (!testing::readPngBytes({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, image)) return "no PNG";
        if (static_cast<unsigned>(x) >= image.width || static_cast<unsigned>(y) >= image.height) return "too small";
        const uint8_t* p = image.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
        return std::to_string(image.width) + "x" + std::to_string(image.height) + " " + std::to_string(p[0]) + "," +
               std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
    }
};

TEST_F(WebScreenCanvasOwnPictureTest, ReadsComeFromTheCanvasPixelsWhateverTheScreenShows) {
    const std::string green = "0,255,0,255";
    for (const ShownCase& shown : kShownCases)
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string(shown.name) + ", batching " + std::to_string(batching);
            startPage(batching == 1, shownPage(shown));
            ASSERT_TRUE(framesUntil("url !== ''")) << what;
            const std::string all = green + " " + green + " " + green;
            EXPECT_EQ(js("reads.join(' | ')"), all + " | " + all) << what;
            EXPECT_EQ(dataUrlPixel(js("url"), shown.probeX, shown.probeY),
                      std::to_string(shown.width) + "x" + std::to_string(shown.height) + " " + green)
                << what;
            // The screen shows the canvas from its top left.
            const std::vector<uint8_t> pixels = screenPixels();
            EXPECT_EQ(rgbAt(pixels, 1, 1), (std::array<int, 3>{0, 255, 0})) << what;
            closePage();
        }
}

// Shown at 20 x 10 by its style, the canvas is drawn smaller on the screen, and nothing beside it.
TEST_F(WebScreenCanvasOwnPictureTest, TheScreenShowsTheCanvasScaledToItsStyle) {
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, shownPage(kShownCases[4]));
        ASSERT_TRUE(framesUntil("url !== ''")) << batching;
        const std::vector<uint8_t> pixels = screenPixels();
        EXPECT_EQ(rgbAt(pixels, 18, 8), (std::array<int, 3>{0, 255, 0})) << batching;
        EXPECT_EQ(rgbAt(pixels, 30, 8), (std::array<int, 3>{0, 0, 0})) << batching;
        EXPECT_EQ(rgbAt(pixels, 8, 20), (std::array<int, 3>{0, 0, 0})) << batching;
        closePage();
    }
}

// Green in the first frames; in the third, a frame that draws nothing else, its size is set. Reads
// in that frame and the next answer transparent pixels, and the screen no longer shows green.
constexpr const char* kClearedBySizePage = R"HTML(<html><body><script>
var reads = [], frames = 0;
var c = document.createElement('canvas'); c.width = 50; c.height = 30; document.body.appendChild(c);
var o = c.getContext('2d');
function px() { return Array.prototype.join.call(o.getImageData(10, 10, 1, 1).data, ','); }
requestAnimationFrame(function frame() {
  ++frames;
  if (frames === 1) { o.fillStyle = '#00ff00'; o.fillRect(0, 0, 50, 30); }
  if (frames === 3) { SIZE; reads.push(px()); }
  if (frames === 4) reads.push(px());
  requestAnimationFrame(frame);
});
</script></body></html>)HTML";

TEST_F(WebScreenCanvasOwnPictureTest, ASizeSetClearsTheCanvasAndTheScreen) {
    for (const char* size : {"c.width = c.width", "c.height = c.height", "c.width = 40; c.height = 20"})
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string(size) + ", batching " + std::to_string(batching);
            std::string page = kClearedBySizePage;
            page.replace(page.find("SIZE"), 4, size);
            startPage(batching == 1, page);
            ASSERT_TRUE(framesUntil("frames >= 2")) << what;
            EXPECT_EQ(rgbAt(screenPixels(), 10, 10), (std::array<int, 3>{0, 255, 0})) << what;
            ASSERT_TRUE(framesUntil("frames >= 6")) << what;
            EXPECT_EQ(js("reads.join(' ')"), "0,0,0,0 0,0,0,0") << what;
            EXPECT_EQ(rgbAt(screenPixels(), 10, 10), (std::array<int, 3>{0, 0, 0})) << what;
            closePage();
        }
}

}  // namespace
}  // namespace larch::playertest
