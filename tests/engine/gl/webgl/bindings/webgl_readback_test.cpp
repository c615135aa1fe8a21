// Read-back and export through the bindings: readPixels array rules and the size faults (64-bit
// products, pack-alignment padding, non-positive and oversized rectangles), toDataURL against
// readPixels on a secondary context and on the screen, the temporary-file export and its failure,
// and the copy into the current texture.
#include "engine/core/base64.h"
#include "engine/core/options.h"
#include "engine/gl/image_codec.h"
#include "engine/services/fs/file_system.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/webgl/bindings/webgl_binding_fixture.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gl_readback.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace larch {
namespace {

using webgltest::webglScriptPrelude;

class WebGLReadbackTest : public webgltest::WebGLScriptTest {
protected:
    void TearDown() override {
        WebGLScriptTest::TearDown();
        FileSystem::reset();
        folder_.reset();
    }

    // A 4 x 2 off-screen canvas: the bottom row red, the top row green, one blue pixel at (3, 1).
    void drawPattern() {
        eval(webglScriptPrelude(4, 2) +
             "gl.enable(0x0C11);"  // SCISSOR_TEST
             "gl.scissor(0, 0, 4, 1); gl.clearColor(1, 0, 0, 1); gl.clear(COLOR_BUFFER_BIT);"
             "gl.scissor(0, 1, 4, 1); gl.clearColor(0, 1, 0, 1); gl.clear(COLOR_BUFFER_BIT);"
             "gl.scissor(3, 1, 1, 1); gl.clearColor(0, 0, 1, 1); gl.clear(COLOR_BUFFER_BIT);"
             "gl.disable(0x0C11);");
    }

    int readCount(const std::string& script) {
        webgltest::startCallLog();
        eval(script);
        const std::vector<std::string> calls = webgltest::stopCallLog();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [](const std::string& call) { return call.starts_with("glReadPixels("); }));
    }

    // The engine's temporary area in a fresh folder.
    std::string useTempFolder() {
        folder_ = std::make_unique<testing::TempFolder>("webgl-readback");
        FileSystem::setWorkDirectory(folder_->path().string());
        FileSystem::createRoots();
        return FileSystem::tmpRoot();
    }

    static std::string fileBytes(const std::string& path) { return testing::readFileBytes(path); }

    // The RGBA pixels of a PNG data URL, rows top first.
    static std::vector<uint8_t> decodeDataUrl(const std::string& url, int* width, int* height) {
        const std::string png = Base64::decode(ImageCodec::extractDataUrlPayload(url));
        PixelBuffer pixels = ImageCodec::decodeFromMemory(
            std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), width, height, GL_UNSIGNED_BYTE, 4,
            false, false);
        if (!pixels) return {};
        return {pixels.get(), pixels.get() + static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4};
    }

    std::unique_ptr<testing::TempFolder> folder_;
};

TEST_F(WebGLReadbackTest, ReadPixelsNeedsAnArrayOfAtLeastWhatGLWrites) {
    startScript();
    drawPattern();
    // {array, reads}: the array must be of the type's kind and at least as long as the read.
    const std::pair<const char*, int> cases[] = {
        {"new Uint8Array(32)", 1},        {"new Uint8ClampedArray(32)", 1}, {"new Uint8Array(33)", 1},
        {"new Uint8Array(31)", 0},        {"new Float32Array(8)", 0},       {"new Int8Array(32)", 0},
        {"new ArrayBuffer(32)", 0},       {"null", 0},                      {"{}", 0},
    };
    for (const auto& [array, reads] : cases)
        EXPECT_EQ(readCount(std::string("gl.readPixels(0, 0, 4, 2, RGBA, UNSIGNED_BYTE, ") + array + ")"), reads)
            << array;
    // Of a byte drawing buffer only RGBA bytes are read: FLOAT and the packed types are refused
    // whatever the array.
    EXPECT_EQ(readCount("gl.readPixels(0, 0, 2, 2, RGBA, FLOAT, new Float32Array(16))"), 0);
    EXPECT_EQ(readCount("gl.readPixels(0, 0, 2, 2, RGBA, 0x8033, new Uint16Array(4))"), 0);

    EXPECT_EQ(evalString("var out = new Uint8Array(32); gl.readPixels(0, 0, 4, 2, RGBA, UNSIGNED_BYTE, out);"
                         "Array.prototype.slice.call(out, 0, 4).concat(Array.prototype.slice.call(out, 28)).join()"),
              "255,0,0,255,0,0,255,255");
    // A plain array gets its elements written when the call ends.
    EXPECT_EQ(evalString("var plain = [9, 9, 9, 9]; gl.readPixels(0, 1, 1, 1, RGBA, UNSIGNED_BYTE, plain);"
                         "plain.join()"),
              "0,255,0,255");
    // A refused read leaves a plain array as it was: one of the wrong length, or a type never read.
    EXPECT_EQ(evalString("var wrong = [9, 9, 9]; gl.readPixels(0, 1, 1, 1, RGBA, UNSIGNED_BYTE, wrong);"
                         "gl.readPixels(0, 1, 1, 1, RGBA, FLOAT, wrong); wrong.join()"),
              "9,9,9");
    EXPECT_EQ(evalString("var four = [9, 9, 9, 9]; gl.readPixels(0, 1, 1, 1, RGBA, FLOAT, four); four.join()"),
              "9,9,9,9");
}

TEST_F(WebGLReadbackTest, ReadSizesAreCheckedIn64BitsWithThePackAlignment) {
    startScript();
    drawPattern();
    // 65536 x 65536 x 4 wraps to 0 in 32 bits: an empty array must not pass for it.
    EXPECT_EQ(readCount("gl.readPixels(0, 0, 65536, 65536, RGBA, UNSIGNED_BYTE, new Uint8Array(0))"), 0);
    EXPECT_EQ(readCount("gl.readPixels(0, 0, 1073741824, 4, RGBA, UNSIGNED_BYTE, new Uint8Array(0))"), 0);
    // Non-positive sizes read nothing; a size past the maximum viewport reads what lies inside the
    // drawing buffer.
    for (const char* size : {"0, 2", "4, 0", "-1, 2", "4, -8"})
        EXPECT_EQ(readCount(std::string("gl.readPixels(0, 0, ") + size + ", RGBA, UNSIGNED_BYTE, new Uint8Array(0))"), 0)
            << size;
    const int maxWidth = static_cast<int>(evalNumber("gl.getParameter(0x0D3A)[0]"));
    ASSERT_GT(maxWidth, 0);
    EXPECT_EQ(readCount("gl.readPixels(0, 0, " + std::to_string(maxWidth + 1) +
                        ", 1, RGBA, UNSIGNED_BYTE, new Uint8Array(" + std::to_string((maxWidth + 1) * 4) + "))"),
              1);

    // With PACK_ALIGNMENT 8 a 3-pixel RGBA row (12 bytes) is padded to 16: 3 x 2 needs 28 bytes.
    eval("gl.pixelStorei(0x0D05, 8)");
    EXPECT_EQ(readCount("gl.readPixels(0, 0, 3, 2, RGBA, UNSIGNED_BYTE, new Uint8Array(24))"), 0);
    EXPECT_EQ(evalString("var padded = new Uint8Array(28); padded.fill(7);"
                         "gl.readPixels(1, 0, 3, 2, RGBA, UNSIGNED_BYTE, padded);"
                         "[padded[0], padded[12], padded[16], padded[24], padded[27]].join()"),
              "255,7,0,0,255");
    eval("gl.pixelStorei(0x0D05, 4)");
}

TEST_F(WebGLReadbackTest, ReadPixelsToBufferChecksItsBuffer) {
    startScript();
    drawPattern();
    WebGLRenderingContextBase* gl = nativeContext("gl");
    ASSERT_NE(gl, nullptr);
    std::vector<uint8_t> buffer(32, 0);
    EXPECT_FALSE(gl->readPixelsToBuffer(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, {}, 1));
    EXPECT_FALSE(gl->readPixelsToBuffer(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, buffer, 4));
    EXPECT_FALSE(gl->readPixelsToBuffer(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, std::span(buffer).first(31), 1));
    EXPECT_FALSE(gl->readPixelsToBuffer(0, 0, -4, 2, GL_RGBA, GL_UNSIGNED_BYTE, buffer, 1));
    ASSERT_TRUE(gl->readPixelsToBuffer(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, buffer, 1));
    EXPECT_EQ(std::vector<uint8_t>(buffer.end() - 4, buffer.end()), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(WebGLRenderingContextBase::bytesPerElement(GL_FLOAT), 4u);
    EXPECT_EQ(WebGLRenderingContextBase::bytesPerElement(0x8D61), 2u);
    EXPECT_EQ(WebGLRenderingContextBase::bytesPerElement(GL_UNSIGNED_SHORT_5_6_5), 2u);
    EXPECT_EQ(WebGLRenderingContextBase::bytesPerElement(GL_UNSIGNED_BYTE), 1u);
}

TEST_F(WebGLReadbackTest, DataUrlOfAnOffscreenCanvasHoldsTheReadPixelsTopRowFirst) {
    startScript();
    drawPattern();
    const std::string url = evalString("gl.toDataURL()");
    ASSERT_TRUE(url.starts_with("data:image/png;base64,")) << url.substr(0, 40);
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> decoded = decodeDataUrl(url, &width, &height);
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 2);
    eval("var read = new Uint8Array(32); gl.readPixels(0, 0, 4, 2, RGBA, UNSIGNED_BYTE, read);");
    std::vector<uint8_t> read(32);
    for (size_t i = 0; i < read.size(); ++i) read[i] = static_cast<uint8_t>(evalNumber("read[" + std::to_string(i) + "]"));
    // The picture's top row is GL's last row.
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(std::equal(decoded.begin() + row * 16, decoded.begin() + row * 16 + 16, read.begin() + (1 - row) * 16))
            << "row " << row;
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + 12, decoded.begin() + 16), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(WebGLReadbackTest, DataUrlOfTheScreenCanvasIsItsDrawingBufferWhateverTheScreenScale) {
    // A screen of 100 x 50 points at ratio 2 (200 x 100 pixels) showing a canvas of 100 x 50.
    StageMetrics::setScreen(100, 50, 2);
    StageMetrics::setCanvasWidth(100);
    StageMetrics::setCanvasHeight(50);
    ASSERT_FLOAT_EQ(StageMetrics::getScaleX(), 2.0f);
    platform::GLDrawable layer;
    layer.setSize(200, 100);
    primary()->makeCurrent();
    primary()->attachDrawable(layer);
    startScript(0);
    eval("var N = larch_native; var gl = N.WebGLRenderingContext.create(true);"
         "gl.setCanvasWidth(100); gl.setCanvasHeight(50); gl.viewport(0, 0, 100, 50);"
         "gl.clearColor(0, 0, 1, 1); gl.clear(0x4000);"
         "gl.enable(0x0C11); gl.scissor(0, 25, 100, 25); gl.clearColor(1, 0, 0, 1); gl.clear(0x4000);"
         "gl.disable(0x0C11);");
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> decoded = decodeDataUrl(evalString("gl.toDataURL()"), &width, &height);
    ASSERT_EQ(width, 100);
    ASSERT_EQ(height, 50);
    // Red (GL's upper half) is the picture's top.
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    const size_t last = decoded.size() - 4;
    EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + static_cast<long>(last), decoded.end()),
              (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(WebGLReadbackTest, TempFileExportWritesPngAndJpegAndReportsFailure) {
    const std::string tmp = useTempFolder();
    startScript();
    drawPattern();
    const std::string png = evalString("gl.toTempFilePathSync(0, 0, 4, 2, 8, 4, false, 90)");
    const std::string again = evalString("gl.toTempFilePathSync(0, 0, 4, 2, 4, 2, false, 90)");
    const std::string jpeg = evalString("gl.toTempFilePathSync(0, 0, 4, 2, 4, 2, true, 80)");
    ASSERT_TRUE(png.starts_with("user://tmp/tmp_") && png.ends_with(".png")) << png;
    ASSERT_TRUE(jpeg.starts_with("user://tmp/tmp_") && jpeg.ends_with(".jpg")) << jpeg;
    EXPECT_NE(png, again);
    const std::string pngBytes = fileBytes(tmp + png.substr(std::string("user://tmp/").size()));
    ASSERT_GT(pngBytes.size(), 8u);
    EXPECT_EQ(pngBytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ImageCodec::decodeFromMemory(std::span(reinterpret_cast<const uint8_t*>(pngBytes.data()), pngBytes.size()),
                                             &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(fileBytes(tmp + jpeg.substr(std::string("user://tmp/").size())).substr(0, 3), "\xFF\xD8\xFF");

    // Sizes that cannot be read or written fail with an ERROR line and no path.
    for (const char* call : {"gl.toTempFilePathSync(0, 0, 4, 2, -4, 2, false, 90)",
                             "gl.toTempFilePathSync(0, 0, 0, 2, 4, 2, false, 90)",
                             "gl.toTempFilePathSync(0, 0, 4, 2, 1e9, 1e9, true, 90)",
                             // More than an export encodes quickly, though GL could read it.
                             "gl.toTempFilePathSync(0, 0, 4, 2, 4097, 4096, false, 90)"}) {
        log.clear();
        EXPECT_EQ(evalString(call), "") << call;
        EXPECT_TRUE(loggedTag("ERROR")) << call;
    }

    // The temporary folder is gone: the write fails, which is reported, not returned as a path.
    std::filesystem::remove_all(tmp);
    log.clear();
    EXPECT_EQ(evalString("gl.toTempFilePathSync(0, 0, 4, 2, 4, 2, false, 90)"), "");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("ERROR|toTempFilePathSync: writing ") && line.ends_with(".png failed");
    }));
}

// A region is counted from the canvas's top, as every canvas coordinate and the whole export are.
TEST_F(WebGLReadbackTest, TempFileRegionIsCountedFromTheTopOfTheCanvas) {
    const std::string tmp = useTempFolder();
    startScript();
    drawPattern();
    struct Case {
        const char* call;
        std::vector<uint8_t> rows;  // RGBA, top row first
    };
    const std::vector<uint8_t> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    auto join = [](std::initializer_list<std::vector<uint8_t>> pixels) {
        std::vector<uint8_t> all;
        for (const std::vector<uint8_t>& pixel : pixels) all.insert(all.end(), pixel.begin(), pixel.end());
        return all;
    };
    const Case cases[] = {
        {"gl.toTempFilePathSync(0, 0, 4, 1, 4, 1, false, 90)", join({green, green, green, blue})},
        {"gl.toTempFilePathSync(0, 1, 4, 1, 4, 1, false, 90)", join({red, red, red, red})},
        {"gl.toTempFilePathSync(2, 0, 2, 2, 2, 2, false, 90)", join({green, blue, red, red})},
    };
    for (const Case& c : cases) {
        const std::string path = evalString(c.call);
        ASSERT_TRUE(path.starts_with("user://tmp/tmp_")) << c.call << " " << path;
        const std::string png = fileBytes(tmp + path.substr(std::string("user://tmp/").size()));
        int width = 0;
        int height = 0;
        PixelBuffer pixels = ImageCodec::decodeFromMemory(
            std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), &width, &height, GL_UNSIGNED_BYTE, 4,
            false, false);
        ASSERT_TRUE(pixels) << c.call;
        ASSERT_EQ(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, c.rows.size()) << c.call;
        EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + c.rows.size()), c.rows) << c.call;
    }
}

// An export holds no more pixels than the engine takes pictures in (the option lowers the limit
// here): past it the call is refused at once, with a line saying so, rather than encoding for
// many seconds. A canvas too large to export gives the empty data URL, as a browser's.
TEST_F(WebGLReadbackTest, ExportsPastThePictureLimitAreRefused) {
    useTempFolder();
    struct OptionsCleared {
        ~OptionsCleared() { Options::clear(); }
    } cleared;
    Options::set(kMaxPicturePixelsOption, "16");
    startScript();
    drawPattern();
    EXPECT_TRUE(evalString("gl.toTempFilePathSync(0, 0, 4, 2, 4, 4, false, 90)").starts_with("user://tmp/tmp_"));
    for (const char* call : {"gl.toTempFilePathSync(0, 0, 4, 2, 8, 4, false, 90)",
                             "gl.toTempFilePathSync(0, 0, 4, 2, 17, 1, true, 90)"}) {
        log.clear();
        EXPECT_EQ(evalString(call), "") << call;
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.starts_with("ERROR|toTempFilePathSync: refused size");
        })) << call;
    }
    EXPECT_TRUE(evalString("gl.toDataURL()").starts_with("data:image/png;base64,"));
    eval("gl.setCanvasWidth(8); gl.setCanvasHeight(4);");
    EXPECT_EQ(evalString("gl.toDataURL()"), "data:,");
}

TEST_F(WebGLReadbackTest, CopyIntoTheCurrentTextureFlipsRowsAndKeepsTheBinding) {
    startScript();
    drawPattern();
    WebGLRenderingContextBase* gl = nativeContext("gl");
    ASSERT_NE(gl, nullptr);
    const GLuint before = gl->glContext->state()->texture;
    // The destination: a texture bound in the primary GL context.
    primary()->makeCurrent();
    GLuint destination = 0;
    glGenTextures(1, &destination);
    GLState::bindTexture(GL_TEXTURE_2D, destination);
    eval("gl.copyTexImage2DToCurrentTexture(1, 2, 3)");
    EXPECT_EQ(gl->glContext->state()->texture, before);

    // Read the copy back through a framebuffer in the primary GL context.
    primary()->makeCurrent();
    const std::vector<uint8_t> read = testing::readTexturePixels(destination, 4, 2);
    ASSERT_EQ(read.size(), 32u);
    const uint8_t* rows = read.data();
    glDeleteTextures(1, &destination);
    // The canvas's top row (green, blue at the end) is the texture's first row.
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(rows + 12, rows + 16), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(rows + 16, rows + 20), (std::vector<uint8_t>{255, 0, 0, 255}));
}

}  // namespace
}  // namespace larch
