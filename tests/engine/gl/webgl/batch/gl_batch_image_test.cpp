// Image-id operands of the GL batch stream: texImage2D and texSubImage2D from an image make the
// same GL calls as the operations given the image, and an id naming no image passes none.
#include "engine/core/async_task_system.h"
#include "engine/gl/image.h"
#include "engine/gl/image_system.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/gl/webgl/batch/gl_batch_test_support.h"
#include "tests/support/async_barrier.h"
#include "tests/support/temp_folder.h"

namespace larch {
namespace {

using namespace glbatchtest;

class GLBatchImageTest : public GLBatchTest {
protected:
    void SetUp() override {
        GLBatchTest::SetUp();
        engine->tasks = std::make_unique<AsyncTaskSystem>(engine.get());
        ASSERT_TRUE(engine->tasks->start());
        engine->imageSystem = makeSystem<ImageSystem>();
    }

    // A 4 x 4 picture of four colours, loaded through the asynchronous loader.
    NativeRef<Image> loadedImage() {
        const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        const std::string path = (folder.path() / "four.png").string();
        imagetest::writeFile(path, imagetest::writePng(imagetest::quadrants(4, 4, 4, colours), 4, 4, 4));
        NativeRef<Image> image = makeScriptObject<Image>();
        image->loadByPath(path);
        EXPECT_TRUE(testing::pumpUntil(*engine->tasks, [&] { return image->complete(); }));
        return image;
    }

    testing::TempFolder folder{"glbatch-image"};
};

TEST_F(GLBatchImageTest, ImageIdsNameTheImagesOfTheImageTable) {
    NativeRef<WebGLRenderingContext> context = offscreenContext(8, 8);
    WebGLRenderingContextBase& gl = *context.get();
    startBatch(gl);
    NativeRef<Image> image = loadedImage();
    ASSERT_EQ(engine->imageSystem->findImage(image->imageId()), image.get());
    const uint32_t missing = image->imageId() + 1000;
    ASSERT_EQ(engine->imageSystem->findImage(missing), nullptr);
    StreamWriter w;
    flush(w.op(kSelectContext, contextId).op(kCreateTexture, slot(0)).op(kBindTexture, GL_TEXTURE_2D, slot(0)));

    const std::vector<std::string> direct = callsOf([&] {
        gl.texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
        gl.texSubImage2DWithImage(GL_TEXTURE_2D, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.get());
        gl.texImage2DWithImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    });
    const std::vector<std::string> batched = callsOf([&] {
        w.op(kTexImage2DImage, GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, image->imageId());
        w.op(kTexSubImage2DImage, GL_TEXTURE_2D, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->imageId());
        w.op(kTexImage2DImage, GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, missing);
        flush(w);
    });
    EXPECT_EQ(batched, direct);
    // The image went up at its own size, and the missing one as GL's one-pixel stand-in.
    ASSERT_GE(direct.size(), 3u);
    EXPECT_EQ(direct.front(), gltest::glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA,
                                                              GL_UNSIGNED_BYTE, 1}));
    EXPECT_EQ(direct.back(), gltest::glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA,
                                                             GL_UNSIGNED_BYTE, 1}));
}

}  // namespace
}  // namespace larch
