// The GL stand-in: strict ES 2.0 contexts and share groups, current scopes, pbuffers, drawable
// storage, present and the PNG of a kept frame.
#include "platform/gles/gles.h"
#include "tests/support/gl_readback.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform {
namespace {

class GlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        display = GLDisplay::open(&error);
        ASSERT_TRUE(display) << error;
    }
    // Leaves no context current for the next test, since the current context belongs to the thread
    // and not to the fixture.
    void TearDown() override { GLContextHandle::clearCurrent(); }

    // A fatal ASSERT works only in functions that return void, so a failure is recorded with
    // EXPECT and the result may be null: callers check it before use.
    std::unique_ptr<GLContextHandle> makeContext(const GLContextConfig& config = {}) {
        std::string error;
        auto context = GLContextHandle::create(display, config, &error);
        EXPECT_TRUE(context) << error;
        return context;
    }

    std::shared_ptr<GLDisplay> display;
};

// A framebuffer with an RGBA4 colour renderbuffer of the given size, bound.
struct ScratchTarget {
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    // The constructor makes and binds two names without storage. GLDrawable::storeRenderbuffer
    // then gives the bound renderbuffer its storage, and attach comes after that, because an
    // attachment without storage leaves the framebuffer incomplete. Constructor and destructor
    // both need a current context, so tests declare the object after makeCurrent and it dies
    // before the context does.
    ScratchTarget() {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &renderbuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    }
    ~ScratchTarget() {
        glDeleteRenderbuffers(1, &renderbuffer);
        glDeleteFramebuffers(1, &framebuffer);
    }
    void attach() {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
};

TEST_F(GlesTest, ContextIsStrictEs2) {
    auto context = makeContext();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->makeCurrent());
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // The text must start with this version, so a newer context handed out for a 2.0 request fails
    // here.
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 2.0", 0), 0u) << version;
}

TEST_F(GlesTest, RobustAccessWhenOffered) {
    auto context = makeContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->robustAccess(), display->offersRobustAccess());
    ASSERT_TRUE(context->makeCurrent());
    // Without the extension the query would raise GL_INVALID_ENUM and the error check below would
    // fail.
    if (context->robustAccess()) {
        GLint robust = 0;
        glGetIntegerv(GL_CONTEXT_ROBUST_ACCESS_EXT, &robust);
        EXPECT_EQ(robust, GL_TRUE);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlesTest, DisplayIsOnePerProcess) {
    auto again = GLDisplay::open();
    EXPECT_EQ(again.get(), display.get());
}

TEST_F(GlesTest, ShareGroupSeesTextures) {
    auto first = makeContext();
    GLContextConfig shared;
    shared.shareWith = first.get();
    auto second = makeContext(shared);
    auto stranger = makeContext();
    ASSERT_TRUE(first && second && stranger);

    ASSERT_TRUE(first->makeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixel[4] = {10, 200, 30, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // One context's changes are sure to be seen by another only once they are complete, so the
    // upload is finished before the switch.
    glFinish();

    ASSERT_TRUE(second->makeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(larch::testing::readTexturePixels(texture, 1, 1), std::vector<uint8_t>(pixel, pixel + 4));

    // Texture names are numbers that count within a share group. The stranger has made no texture,
    // so the same number means nothing there.
    ASSERT_TRUE(stranger->makeCurrent());
    EXPECT_FALSE(glIsTexture(texture));

    // Under the stranger the delete would be silently ignored, as the name is unknown there.
    ASSERT_TRUE(first->makeCurrent());
    glDeleteTextures(1, &texture);
}

TEST_F(GlesTest, CreateWithoutDisplayFails) {
    std::string error;
    EXPECT_FALSE(GLContextHandle::create(nullptr, {}, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(GlesTest, CurrentScopesRestoreWhatWasCurrent) {
    auto a = makeContext();
    auto b = makeContext();
    ASSERT_TRUE(a && b);
    // Starting with no current context lets the last check show that the outer scope restores even
    // that state.
    GLContextHandle::clearCurrent();
    {
        GLCurrentScope outer(*a);
        EXPECT_TRUE(outer.ok());
        EXPECT_TRUE(a->isCurrent());
        {
            GLCurrentScope inner(*b);
            EXPECT_TRUE(inner.ok());
            EXPECT_TRUE(b->isCurrent());
        }
        EXPECT_TRUE(a->isCurrent());
    }
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(GlesTest, DestroyingTheCurrentContextLeavesNoneCurrent) {
    auto context = makeContext();
    ASSERT_TRUE(context && context->makeCurrent());
    // EGL keeps a destroyed context alive while it is current, so the handle has to release it
    // from the thread as well.
    context.reset();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(GlesTest, PbufferIsFramebufferZero) {
    GLContextConfig config;
    config.pbufferWidth = 16;
    config.pbufferHeight = 8;
    auto context = makeContext(config);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->pbufferWidth(), 16);
    EXPECT_EQ(context->pbufferHeight(), 8);
    ASSERT_TRUE(context->makeCurrent());
    // Framebuffer 0 is the surface the context was made current with, here the 16x8 pbuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLFrame frame = readFramebuffer(16, 8);
    ASSERT_EQ(frame.rgba.size(), 16u * 8u * 4u);
    EXPECT_EQ(frame.rgba[0], 0);
    EXPECT_EQ(frame.rgba[1], 255);
    // 16 x 8 x 4 is 512 bytes, so this is byte 511, the alpha of the last pixel.
    EXPECT_EQ(frame.rgba[frame.rgba.size() - 1], 255);
}

TEST_F(GlesTest, DrawableStorageRefusesWhatGlCannotHold) {
    auto context = makeContext();
    ASSERT_TRUE(context && context->makeCurrent());
    GLDrawable drawable;
    drawable.setSize(8, 8);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(drawable.storeRenderbuffer()) << "no renderbuffer bound";

    ScratchTarget target;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // No width, a negative height, and a width one past the driver's own limit. After each refusal
    // the stored width must still be 0.
    const int sizes[][2] = {{0, 8}, {8, -1}, {maxSize + 1, 8}};
    for (const auto& size : sizes) {
        drawable.setSize(size[0], size[1]);
        EXPECT_FALSE(drawable.storeRenderbuffer()) << size[0] << "x" << size[1];
        EXPECT_EQ(drawable.storedWidth(), 0);
    }
    EXPECT_FALSE(drawable.present()) << "nothing stored yet";
    // A refused present does not count.
    EXPECT_EQ(drawable.sink().presentCount(), 0);
}

TEST_F(GlesTest, PresentedFrameWritesMatchingPng) {
    auto context = makeContext();
    ASSERT_TRUE(context && context->makeCurrent());
    ScratchTarget target;
    GLDrawable drawable;
    drawable.setSize(7, 5);  // odd width: rows are not a multiple of the pack alignment below
    ASSERT_TRUE(drawable.storeRenderbuffer());
    EXPECT_EQ(drawable.storedWidth(), 7);
    EXPECT_EQ(drawable.storedHeight(), 5);
    GLint format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA8_OES);
    target.attach();
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    // Red everywhere, blue in GL's bottom row: the picture's last row.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the scissor box, so the blue covers 7x1 pixels from the lower left corner,
    // which is GL's row 0.
    glScissor(0, 0, 7, 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    ASSERT_TRUE(drawable.present());
    EXPECT_EQ(drawable.sink().presentCount(), 1);
    EXPECT_TRUE(drawable.sink().lastFrame().rgba.empty()) << "frames are not kept by default";

    // A row is 7 x 4 = 28 bytes, and an alignment of 8 would pad it to 32. The frame must still be
    // read as tight rows and the caller's 8 put back: the pixel comparison would show shifted
    // rows, the query below a lost setting.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    drawable.sink().setKeepFrames(true);
    // The first frame was not kept, so a second present is needed to have one to write.
    ASSERT_TRUE(drawable.present());
    EXPECT_EQ(drawable.sink().presentCount(), 2);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);

    const larch::testing::TempFolder temp("gles");
    const std::string path = temp.file("frame.png");
    std::string error;
    ASSERT_TRUE(drawable.sink().writeLastFrame(path, &error)) << error;

    larch::testing::RgbaImage image;
    ASSERT_TRUE(larch::testing::readPngFile(path, image, &error)) << error;
    ASSERT_EQ(image.width, 7u);
    ASSERT_EQ(image.height, 5u);

    for (uint32_t y = 0; y < 5; ++y) {
        for (uint32_t x = 0; x < 7; ++x) {
            const uint8_t* p = image.at(x, y);
            // GL counts rows from the bottom and PNG from the top, so GL row 0 of 5 is picture row
            // 4.
            const bool bottom = y == 4;
            EXPECT_EQ(p[0], bottom ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[1], 0) << x << "," << y;
            EXPECT_EQ(p[2], bottom ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[3], 255) << x << "," << y;
        }
    }
}

TEST(GlesPng, RefusesBadFramesAndPaths) {
    const larch::testing::TempFolder temp("gles");
    std::string error;
    EXPECT_FALSE(writePng(temp.file("empty.png"), GLFrame{}, &error));
    EXPECT_FALSE(error.empty());

    // A 2x2 RGBA frame needs 16 bytes; this one holds 3.
    GLFrame mismatched{2, 2, std::vector<uint8_t>(3)};
    EXPECT_FALSE(writePng(temp.file("bad.png"), mismatched, &error));

    GLFrame good{1, 1, {1, 2, 3, 4}};
    // Cleared so that the path found below must come from this call's message.
    error.clear();
    EXPECT_FALSE(writePng("/nonexistent-dir/larch/x.png", good, &error));
    EXPECT_NE(error.find("/nonexistent-dir/larch/x.png"), std::string::npos) << error;

    FrameSink sink;
    EXPECT_FALSE(sink.writeLastFrame(temp.file("none.png"), &error));
}

}  // namespace
}  // namespace platform
