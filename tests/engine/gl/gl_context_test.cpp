// GL contexts: share groups, switching, viewport mapping to the screen, the frame's end, and the
// screen's drawable with its present.
#include "engine/gl/gl_context.h"

#include "engine/core/stage_metrics.h"
#include "engine/gl/drawing_buffer.h"
#include "platform/gles/gles.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Drives real GL contexts through sharing, switching, viewport mapping, the frame's end and
// presenting, and checks the results by asking GL as well as the record. The program's own
// glFinish raises the counter below and then forwards, so a test can see when a switch finishes a
// context's commands. A fake owner and a fake drawing buffer count frame ends and blits in the
// same way. The screen metrics and draw counters are shared by the whole process, so the fixture
// sets them back before each test. Secondaries take a pointer to their primary, which is therefore
// made first.
int gGLContextTestFinishCalls = 0;

}  // namespace

// Counts glFinish calls made by the program, forwarding to the GL library.
extern "C" void GL_APIENTRY glFinish() {
    // RTLD_NEXT finds the next definition after this one, which is the GL library's. Calling
    // glFinish by name here would recurse without end. The static keeps the lookup to one call.
    static auto real = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glFinish"));
    // Going on without the library's function would call through a null pointer.
    if (!real) std::abort();
    ++gGLContextTestFinishCalls;
    real();
}

namespace larch {
namespace {

// Stands in for a canvas. The flag picks the path through presentFrame: a 2D owner gets endFrame,
// a WebGL owner does not.
class RecordingOwner : public GLContextOwner {
public:
    explicit RecordingOwner(bool webGL) { isWebGL = webGL; }
    void endFrame() override { ++endFrames; }
    int endFrames = 0;
};

// A blit that counts itself as one draw call, without GL.
class CountingDrawingBuffer : public DrawingBuffer {
public:
    // The context takes ownership of the buffer, so the count lives in the test and is reached by
    // reference. The test must not let the buffer draw once that variable is gone.
    explicit CountingDrawingBuffer(int& blits) : DrawingBuffer(nullptr), blits_(blits) {}
    void draw() override {
        ++blits_;
        // The blit has to show up in the frame's total: 7 calls before it make the 8 that the
        // frame end test expects.
        ++drawCallCount;
    }

private:
    int& blits_;
};

class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        StageMetrics::reset(nullptr);
        drawCallCount = 0;
        lastFrameDrawCalls = 0;
    }
    void TearDown() override {
        // The test body's local contexts are already destroyed at this point. Dropping the shared
        // object here makes the next test start with its own.
        GLContext::releaseSharedContextObject();
        StageMetrics::reset(nullptr);
    }

    // Asks GL and not the record, so a test sees the box that really reached the driver.
    static std::array<GLint, 4> viewport() {
        std::array<GLint, 4> box{};
        glGetIntegerv(GL_VIEWPORT, box.data());
        return box;
    }
};

TEST_F(GLContextTest, SecondaryContextsShareTexturesWithThePrimary) {
    GLContext primary;
    ASSERT_TRUE(primary.eglContext());
    EXPECT_TRUE(primary.isPrimary);
    EXPECT_GT(primary.maxTextureSize, 0);
    primary.makeCurrent();
    const GLuint texture = GLState::genTexture();
    // A generated name becomes a texture only when it is first bound; until then glIsTexture
    // answers false, even in the context that made it.
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    const unsigned char pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);

    GLContext first(&primary);
    GLContext second(&primary);
    EXPECT_FALSE(first.isPrimary);
    EXPECT_NE(first.id, second.id);
    for (GLContext* secondary : {&first, &second}) {
        secondary->makeCurrent();
        EXPECT_EQ(GLContext::current(), secondary);
        EXPECT_EQ(GLState::current, secondary->state());
        EXPECT_TRUE(glIsTexture(texture));
        // Framebuffers are not shared: each context has its own default framebuffer bound.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), secondary->getDefaultFramebuffer());
        GLint blendDst = 0;
        // GL itself starts this factor at GL_ZERO, so the value shows that each new context has
        // had its blend function set in GL and not just recorded.
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDst);
        EXPECT_EQ(blendDst, GL_ONE_MINUS_SRC_ALPHA);
    }
    // GLState calls work on the current context's record, and the primary's record is the one that
    // has this texture bound.
    primary.makeCurrent();
    GLState::deleteTexture(texture);
}

TEST_F(GLContextTest, LeavingASecondaryContextFinishesItsCommands) {
    GLContext primary;
    GLContext secondary(&primary);
    primary.makeCurrent();

    // Making the contexts and the first switch may finish commands too, so counting starts here,
    // with the primary current.
    gGLContextTestFinishCalls = 0;
    secondary.makeCurrent();
    EXPECT_EQ(gGLContextTestFinishCalls, 0);  // leaving the primary
    primary.makeCurrent();
    EXPECT_EQ(gGLContextTestFinishCalls, 1);  // leaving the secondary
    primary.makeCurrent();
    EXPECT_EQ(gGLContextTestFinishCalls, 1);  // already current: nothing
}

// A destroyed context that stayed current would leave dangling pointers, so the context, the
// record and the platform's binding are each checked.
TEST_F(GLContextTest, DestroyingTheCurrentContextLeavesNoneCurrent) {
    auto primary = std::make_unique<GLContext>();
    primary->makeCurrent();
    EXPECT_EQ(GLContext::current(), primary.get());
    primary.reset();
    EXPECT_EQ(GLContext::current(), nullptr);
    EXPECT_EQ(GLState::current, nullptr);
    EXPECT_TRUE(platform::GLCurrentBinding::capture().isNone());
}

TEST_F(GLContextTest, NamesAreDeletedInTheContextThatMadeThemWhateverIsCurrent) {
    GLContext primary;
    auto secondary = std::make_unique<GLContext>(&primary);
    secondary->makeCurrent();
    // Taken while the secondary is current, to be compared later with the binding that the delete
    // calls ran under.
    const platform::GLCurrentBinding secondaryBinding = platform::GLCurrentBinding::capture();
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLuint texture = GLState::genTexture();
    // A home remembers the context that is current at this moment, so it must be taken before the
    // switch to the primary.
    const GLNameHome home = GLNameHome::current();
    EXPECT_EQ(home.context(), secondary.get());

    // The last field says whether the platform's context is cleared before the delete. The
    // framebuffer goes while the primary is current, the texture while none is.
    const std::tuple<const char*, GLNameKind, GLuint, bool> deletes[] = {
        {"glDeleteFramebuffers", GLNameKind::Framebuffer, framebuffer, false},
        {"glDeleteTextures", GLNameKind::Texture, texture, true},
    };
    for (const auto& [call, kind, name, noneCurrent] : deletes) {
        SCOPED_TRACE(call);
        primary.makeCurrent();
        // This clears only the platform's binding. GLContext::current() still answers the primary,
        // so deleteName has to put back what the platform had and not what GLContext believes.
        if (noneCurrent) platform::GLContextHandle::clearCurrent();
        const platform::GLCurrentBinding before = platform::GLCurrentBinding::capture();
        home.deleteName(kind, name);
        EXPECT_EQ(webgltest::lastDelete(call).name, name);
        EXPECT_TRUE(webgltest::lastDelete(call).binding == secondaryBinding);
        EXPECT_TRUE(platform::GLCurrentBinding::capture() == before);
        EXPECT_EQ(GLContext::current(), &primary);
        EXPECT_EQ(GLState::current, primary.state());
    }
    // The record of the context that made the framebuffer follows GL.
    EXPECT_EQ(secondary->state()->framebuffer, 0u);

    // Once the context is gone, a name its share group keeps goes in the primary; a framebuffer
    // went with it.
    secondary->makeCurrent();
    // Both names are made in the secondary, which is then destroyed. The texture lives on in the
    // share group, while the framebuffer belonged to that context alone.
    const GLuint kept = GLState::genTexture();
    const GLuint own = GLState::genFramebuffer();
    const GLNameHome gone = GLNameHome::current();
    secondary.reset();
    primary.makeCurrent();
    const platform::GLCurrentBinding primaryBinding = platform::GLCurrentBinding::capture();
    gone.deleteName(GLNameKind::Texture, kept);
    gone.deleteName(GLNameKind::Framebuffer, own);
    EXPECT_EQ(gone.context(), nullptr);
    EXPECT_EQ(webgltest::lastDelete("glDeleteTextures").name, kept);
    EXPECT_TRUE(webgltest::lastDelete("glDeleteTextures").binding == primaryBinding);
    // Framebuffer names are counted per context, so deleting this number in the primary could
    // remove an unrelated framebuffer that happens to have the same one.
    EXPECT_NE(webgltest::lastDelete("glDeleteFramebuffers").name, own);
}

TEST_F(GLContextTest, ViewportIsMappedOnTheScreenAndLeftAsItIsOffscreen) {
    // Window 100 x 100 at ratio 2 with the canvas at (5, 10): scale 2, offset (10, 20) from the
    // top, so the canvas's lowest row lies 20 backing rows below the screen's in GL's rows.
    StageMetrics::setScreen(100, 100, 2);
    StageMetrics::setCanvasWidth(100);
    StageMetrics::setCanvasHeight(100);
    StageMetrics::setCanvasStyleLeft(5);
    StageMetrics::setCanvasStyleTop(10);
    ASSERT_FLOAT_EQ(StageMetrics::getScaleX(), 2);
    ASSERT_FLOAT_EQ(StageMetrics::getOffsetY(), 20);
    // The screen has 200 backing rows; taking away the canvas's 200 and the 20 above it leaves
    // -20.
    ASSERT_FLOAT_EQ(StageMetrics::getGLOffsetY(), -20);

    GLContext primary;
    RecordingOwner owner(true);
    owner.viewportRect = {0, 0, 100, 50};
    owner.scissorRect = {1, 2, 3, 4};
    primary.applyViewport(false);  // no owner: nothing
    EXPECT_FALSE(primary.viewportScaled);
    primary.owner = &owner;

    primary.applyViewport(false);
    // x is 0 * 2 + 10, y is 0 * 2 - 20, and the size 100 x 50 doubles to 200 x 100.
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{10, -20, 200, 100}));
    std::array<GLint, 4> scissor{};
    glGetIntegerv(GL_SCISSOR_BOX, scissor.data());
    // The scissor takes the same mapping: 1 * 2 + 10 = 12, 2 * 2 - 20 = -16, and 3 x 4 becomes 6 x
    // 8.
    EXPECT_EQ(scissor, (std::array<GLint, 4>{12, -16, 6, 8}));
    EXPECT_TRUE(primary.viewportScaled);

    // Already in screen space: only a forced apply sends it again.
    GLState::viewport(0, 0, 1, 1);
    primary.applyViewport(false);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1, 1}));
    primary.applyViewport(true);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{10, -20, 200, 100}));

    const GLuint offscreen = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, offscreen);
    primary.applyViewport(false);
    // An offscreen target has no screen scale or offset, so the owner's rectangle goes to GL
    // unchanged and the scaled flags drop.
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 100, 50}));
    EXPECT_FALSE(primary.viewportScaled);
    EXPECT_FALSE(primary.scissorScaled);
    // GL falls back to framebuffer 0 when the bound one is deleted, and the direct delete below
    // does not go through GLState. Binding the default first keeps the record true.
    GLState::bindFramebuffer(GL_FRAMEBUFFER, primary.getDefaultFramebuffer());
    glDeleteFramebuffers(1, &offscreen);
}

TEST_F(GLContextTest, FrameEndBlitsAndRollsTheDrawCountOnlyWhenDrawn) {
    GLContext primary;
    int blits = 0;
    primary.drawingBuffer = std::make_unique<CountingDrawingBuffer>(blits);
    primary.drawn = true;
    primary.presentFrame();  // no owner: nothing at all
    EXPECT_EQ(blits, 0);

    RecordingOwner canvas(false);
    primary.owner = &canvas;
    // A count other than zero shows that a frame without drawing leaves it alone, neither cleared
    // nor rolled over.
    drawCallCount = 7;
    primary.drawn = false;
    primary.presentFrame();
    EXPECT_EQ(canvas.endFrames, 1);  // a canvas 2D owner renders its frame every frame
    EXPECT_EQ(blits, 0);
    EXPECT_EQ(drawCallCount, 7u);
    EXPECT_EQ(lastFrameDrawCalls, 0u);

    primary.drawn = true;
    primary.presentFrame();
    EXPECT_EQ(blits, 1);
    // The total is taken after the blit: 7 + 1 = 8. Reading it before the blit would give 7.
    EXPECT_EQ(lastFrameDrawCalls, 8u);
    EXPECT_EQ(drawCallCount, 0u);

    RecordingOwner webgl(true);
    primary.owner = &webgl;
    // The drawn flag is not set again before this call, and the blit still comes.
    primary.presentFrame();
    EXPECT_EQ(webgl.endFrames, 0);
    EXPECT_EQ(blits, 2);
}

TEST_F(GLContextTest, DrawableStoresTheScreenAndSwapDiscardsAndPresents) {
    GLContext primary;
    platform::GLDrawable layer;
    layer.setSize(8, 6);
    primary.makeCurrent();
    const GLuint otherRenderbuffer = GLState::genRenderbuffer();
    // Another renderbuffer is bound first, so a binding left behind by attachDrawable would show
    // in the checks below.
    GLState::bindRenderbuffer(GL_RENDERBUFFER, otherRenderbuffer);
    primary.attachDrawable(layer);
    EXPECT_EQ(layer.storedWidth(), 8);
    EXPECT_NE(primary.colorRenderbuffer, 0u);
    EXPECT_NE(primary.depthRenderbuffer, 0u);

    // GL is back in step with the record after the direct binds.
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), otherRenderbuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), primary.getDefaultFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GT(stencilBits, 0);

    GLState::clearColor(1, 0, 0, 1);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    layer.sink().setKeepFrames(true);
    primary.swapBuffers();
    EXPECT_EQ(layer.sink().presentCount(), 1);
    // 8 x 6 pixels of 4 bytes make 192. The assertion stops the test before an empty frame is
    // indexed.
    ASSERT_EQ(layer.sink().lastFrame().rgba.size(), 8u * 6u * 4u);
    EXPECT_EQ(layer.sink().lastFrame().rgba[0], 255);
    EXPECT_EQ(layer.sink().lastFrame().rgba[1], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A new layout takes the new size; the next present shows it.
    layer.setSize(4, 4);
    primary.attachDrawable(layer);
    primary.swapBuffers();
    EXPECT_EQ(layer.sink().presentCount(), 2);
    EXPECT_EQ(layer.sink().lastFrame().width, 4);
    glDeleteRenderbuffers(1, &otherRenderbuffer);
}

// A swap with nothing to show must be harmless: no present and no GL error.
TEST_F(GLContextTest, SwapWithoutADrawablePresentsNothing) {
    GLContext primary;
    primary.makeCurrent();
    primary.swapBuffers();
    EXPECT_EQ(primary.drawable(), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLContextTest, PrimaryStencilBufferFollowsTheBackingSize) {
    StageMetrics::setScreen(20, 10, 2);
    GLContext primary;
    primary.makeCurrent();
    const GLuint stencil = primary.getStencilRenderbuffer();
    ASSERT_NE(stencil, 0u);
    // The first call makes the buffer and later calls answer the same name.
    EXPECT_EQ(primary.getStencilRenderbuffer(), stencil);
    GLint width = 0;
    // This query reads whichever renderbuffer is bound, so it relies on getStencilRenderbuffer
    // leaving its own bound. A width of 20 points at ratio 2 gives 40.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 40);

    // The new size is only marked here; attachStencilBuffer takes it up and clears the mark.
    primary.setSize(30, 15);
    EXPECT_TRUE(primary.sizeDirty);
    const GLuint target = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, target);
    primary.attachStencilBuffer(30, 15);
    EXPECT_FALSE(primary.sizeDirty);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 30, 15}));
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    // The name survives the change of size, so holders of the old name stay valid.
    EXPECT_EQ(static_cast<GLuint>(attached), stencil);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, primary.getDefaultFramebuffer());
    glDeleteFramebuffers(1, &target);
}

TEST_F(GLContextTest, SharedContextObjectIsMadeOnceAndOutlivesItsRelease) {
    GLContext primary;
    GLSharedContextObject* shared = GLContext::getSharedContextObject(&primary);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GLContext::getSharedContextObject(&primary), shared);
    ASSERT_NE(shared->context(), nullptr);
    EXPECT_FALSE(shared->context()->isPrimary);

    // The context class holds one reference and this adds a second, so the release below leaves 1
    // and the object stays alive.
    shared->retain();  // a canvas holding it
    GLContext::releaseSharedContextObject();
    EXPECT_EQ(shared->refCount(), 1);
    GLSharedContextObject* fresh = GLContext::getSharedContextObject(&primary);
    // The old object is still alive, so the new one cannot have been given its address.
    EXPECT_NE(fresh, shared);
    // Gives up the last reference, so the pointer must not be used after this. The fresh object
    // goes in TearDown.
    shared->release();
}

}  // namespace
}  // namespace larch
