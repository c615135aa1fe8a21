// The WebGL context base on real GL: the GL context and drawing buffer of its own that every
// context draws into, the screen canvas, destruction, getParameter on Mesa and the extensions.
#include "engine/gl/webgl/webgl_context.h"

#include "engine/core/script/typed_array_args.h"
#include "engine/gl/drawing_buffer.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace larch {
namespace {

using webgltest::WebGLTest;

// Exercises the WebGL context from its creation to its destruction and compares three views of it:
// the context's own fields, getParameter's answers and what GL itself reports through glGet. An
// offscreen context takes its GL context at its first operation and a screen one at creation, so a
// test that calls GL directly must first have made that context current. The primary GL context is
// the state the contexts compete for: its owner and drawing buffer tell which canvas the screen
// shows, and its drawn flag whether that canvas has been drawn on. The last tests check how
// extension names are matched to what the driver reports.
class WebGLContextTest : public WebGLTest {};

// Whatever the runtime mode, a context draws into a drawing buffer of its own at the canvas's size:
// a canvas that is never shown takes nothing of the screen.
TEST_F(WebGLContextTest, EveryContextDrawsIntoItsOwnDrawingBuffer) {
    // The same expectations hold for each mode; streaming the mode into the checks tells which
    // pass failed.
    for (int mode : {0, 1, 2}) {
        engine->mode = mode;
        NativeRef<WebGLRenderingContext> first = WebGLRenderingContextBase::create(false);
        EXPECT_EQ(first->glContext, nullptr);
        first->clearColor(0, 0, 0, 0);  // any operation attaches
        // Asserted, not just expected, because the lines below dereference the pointer.
        ASSERT_NE(first->glContext, nullptr) << mode;
        EXPECT_FALSE(first->glContext->isPrimary) << mode;
        EXPECT_TRUE(first->ownsGLContext());
        // The link runs both ways here, while the primary context stays without an owner, as
        // nothing was made for the screen.
        EXPECT_EQ(first->glContext->owner, first.get());
        EXPECT_EQ(primary()->owner, nullptr) << mode;
        ASSERT_TRUE(first->drawingBufferTexture);
        EXPECT_EQ(first->defaultFramebuffer, first->glContext->getDefaultFramebuffer());
        // These are the initial values WebGL gives for the depth clear value and the depth mask.
        EXPECT_EQ(first->clearDepthValue, 1.0f);
        EXPECT_TRUE(first->depthMaskValue);
        EXPECT_EQ(first->maxTextureSize, primary()->maxTextureSize);
        EXPECT_GT(first->maxViewportDims[0], 0);
        // No size was set, so the canvas is 1 pixel wide and not 0: a framebuffer whose images
        // have no area could not be complete.
        EXPECT_EQ(first->canvasWidth, 1);
        EXPECT_EQ(first->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        first->clear(GL_COLOR_BUFFER_BIT);
        EXPECT_FALSE(primary()->drawn) << mode;  // drawing off the screen marks nothing
    }
}

TEST_F(WebGLContextTest, AContextMadeForTheScreenShowsItsDrawingBuffer) {
    NativeRef<WebGLRenderingContext> screen = WebGLRenderingContextBase::create(true);
    // No WebGL call comes between creation and this check: a screen context attaches at once.
    ASSERT_NE(screen->glContext, nullptr);
    EXPECT_FALSE(screen->glContext->isPrimary);
    EXPECT_EQ(primary()->owner, screen.get());
    ASSERT_TRUE(primary()->drawingBuffer);
    // The screen shows the very texture the context draws into, so the two names must agree.
    EXPECT_EQ(primary()->drawingBuffer->texture, screen->drawingBufferTexture->name);
    screen->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(primary()->drawn);

    // A later one takes the screen over.
    NativeRef<WebGLRenderingContext> later = WebGLRenderingContextBase::create(true);
    EXPECT_EQ(primary()->owner, later.get());
    EXPECT_EQ(primary()->drawingBuffer->texture, later->drawingBufferTexture->name);
    // The clear above set the flag; it is reset so that the next check sees only what the
    // displaced context does.
    primary()->drawn = false;
    screen->clear(GL_COLOR_BUFFER_BIT);
    // The displaced context still draws into its own buffer, but that is no longer a change to the
    // screen.
    EXPECT_FALSE(primary()->drawn);
}

TEST_F(WebGLContextTest, ANewCanvasSizeGivesAClearedDrawingBufferOfThatSize) {
    NativeRef<WebGLRenderingContext> canvas = WebGLRenderingContextBase::create(false);
    // Attaches the GL context first, so the resizes below have to replace a drawing buffer that
    // exists.
    canvas->clear(GL_COLOR_BUFFER_BIT);
    canvas->setCanvasHeight(20);
    canvas->clearColor(1, 0, 0, 1);
    canvas->clear(GL_COLOR_BUFFER_BIT);
    // A scissored clear touches only the scissor box, so the resize must clear the whole new
    // buffer in spite of this and leave the test enabled afterwards.
    canvas->enable(GL_SCISSOR_TEST);
    webgltest::startCallLog();
    // Only the width changes here; the height of 20 set before has to appear in the new storage
    // too.
    canvas->setCanvasWidth(30);
    const std::vector<std::string> calls = webgltest::stopCallLog();
    auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(
        has(gltest::glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 30, 20, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0})));
    // The default attributes ask for depth and no stencil.
    EXPECT_TRUE(has(gltest::glCall("glRenderbufferStorage", {GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 30, 20})));
    // Filled with nines so that a read which writes nothing cannot pass for transparent black.
    // Pixel (29, 19) is the last one of 30 x 20.
    std::array<uint8_t, 4> pixel{9, 9, 9, 9};
    ASSERT_TRUE(canvas->readPixels(29, 19, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel, kElementUint8));
    // Zeros and not red: the new buffer's clear does not use the game's clear colour.
    EXPECT_EQ(pixel, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(canvas->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 16);
    // The game's own state is as it left it.
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, (std::array<GLfloat, 4>{1, 0, 0, 1}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(WebGLContextTest, DrawToDrawingBufferMakesTheContextTheScreenCanvas) {
    NativeRef<WebGLRenderingContext> canvas = WebGLRenderingContextBase::create(false);
    canvas->clear(GL_COLOR_BUFFER_BIT);
    // Kept to show that moving to the screen does not swap the GL context, which would lose the
    // game's objects and state.
    const GLContext* own = canvas->glContext;
    canvas->drawToDrawingBuffer();
    // It keeps its GL context (and all the game set there) and the screen shows its texture.
    EXPECT_EQ(canvas->glContext, own);
    EXPECT_EQ(primary()->owner, canvas.get());
    ASSERT_TRUE(primary()->drawingBuffer);
    EXPECT_EQ(primary()->drawingBuffer->texture, canvas->drawingBufferTexture->name);
    // Kept to show that a second call leaves the existing drawing buffer object in place.
    const DrawingBuffer* made = primary()->drawingBuffer.get();
    canvas->drawToDrawingBuffer();
    EXPECT_EQ(primary()->drawingBuffer.get(), made);

    // When it goes, the screen shows nothing of it any more.
    canvas = {};
    // Dropping the last reference destroys the context, so an owner pointer left here would
    // dangle.
    EXPECT_EQ(primary()->owner, nullptr);
    EXPECT_FALSE(primary()->drawingBuffer);
}

TEST_F(WebGLContextTest, ParametersComeFromGLOrFromTheContext) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    // glGetString below is called directly and answers for whichever GL context is current.
    gl->makeContextCurrent();
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_STREQ(gl->getParameter(GL_VERSION).text(), ("WebGL 1.0 (" + version + ")").c_str());
    EXPECT_STREQ(gl->getParameter(GL_VENDOR).text(), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_STREQ(gl->getParameter(GL_RENDERER).text(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    webgltest::startCallLog();
    const ScriptValue maxTexture = gl->getParameter(GL_MAX_TEXTURE_SIZE);
    // An empty log shows that the limit comes from the context's field, without asking GL.
    EXPECT_TRUE(webgltest::stopCallLog().empty());
    EXPECT_EQ(maxTexture.number(), gl->maxTextureSize);

    GLint attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attribs);
    EXPECT_EQ(gl->getParameter(GL_MAX_VERTEX_ATTRIBS).number(), attribs);
    EXPECT_EQ(gl->getParameter(GL_UNPACK_ALIGNMENT).number(), 4);

    gl->enable(GL_BLEND);
    gl->cullFace(GL_FRONT);
    gl->clearColor(0.25f, 0.5f, 0.75f, 1);
    gl->lineWidth(1);
    // WebGL answers capabilities as booleans, so the kind matters as well as the value.
    EXPECT_EQ(gl->getParameter(GL_BLEND).kind(), kValueBoolean);
    EXPECT_TRUE(gl->getParameter(GL_BLEND).boolean());
    EXPECT_FALSE(gl->getParameter(GL_DEPTH_TEST).boolean());
    EXPECT_EQ(gl->getParameter(GL_CULL_FACE_MODE).number(), GL_FRONT);
    gl->blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->activeTexture(GL_TEXTURE1);
    EXPECT_EQ(gl->getParameter(GL_BLEND_DST_RGB).number(), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl->getParameter(GL_ACTIVE_TEXTURE).number(), GL_TEXTURE1);
    // Back to unit 0 after the query, so the texture bound further down lands on that unit and is
    // read back from it.
    gl->activeTexture(GL_TEXTURE0);
    EXPECT_EQ(gl->getParameter(GL_LINE_WIDTH).number(), 1.0);

    const ScriptValue clear = gl->getParameter(GL_COLOR_CLEAR_VALUE);
    // Kind and length are asserted before the bytes are read as four floats.
    ASSERT_EQ(clear.kind(), kValueFloat32Buffer);
    ASSERT_EQ(clear.length(), 4u);
    const auto* rgba = static_cast<const float*>(clear.bytes());
    EXPECT_FLOAT_EQ(rgba[1], 0.5f);
    EXPECT_EQ(gl->getParameter(GL_DEPTH_RANGE).length(), 2u);
    const ScriptValue dims = gl->getParameter(GL_MAX_VIEWPORT_DIMS);
    ASSERT_EQ(dims.kind(), kValueInt32Buffer);
    ASSERT_EQ(dims.length(), 2u);
    EXPECT_EQ(static_cast<const int32_t*>(dims.bytes())[0], gl->maxViewportDims[0]);

    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 5);
    // The flag was set with 5 and reads back as true: a value other than 0 turns it on.
    EXPECT_TRUE(gl->getParameter(WebGLRenderingContextBase::kUnpackFlipY).boolean());
    EXPECT_FALSE(gl->getParameter(WebGLRenderingContextBase::kUnpackPremultiplyAlpha).boolean());
    // Only the low byte of the kind is compared; the bits above it are left unchecked.
    EXPECT_EQ(gl->getParameter(GL_COMPRESSED_TEXTURE_FORMATS).kind() & 0xFF, kValueUint32Buffer);

    NativeRef<WebGLBuffer> buffer = gl->createBuffer();
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    {
        // The value holds a reference of its own, so the block ends its life as soon as the count
        // is checked.
        const ScriptValue bound = gl->getParameter(GL_ARRAY_BUFFER_BINDING);
        EXPECT_EQ(bound.object(), buffer.get());
        EXPECT_EQ(buffer->refCount(), 3);  // creator, context, value
    }
    EXPECT_EQ(gl->getParameter(GL_TEXTURE_BINDING_2D).object(), texture.get());
    const ScriptValue none = gl->getParameter(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    // Nothing bound answers as an object value holding null, not as undefined.
    EXPECT_EQ(none.kind(), kValueObject);
    EXPECT_EQ(none.object(), nullptr);
    EXPECT_TRUE(gl->getParameter(GL_COLOR_WRITEMASK).isUndefined());
    EXPECT_EQ(gl->getParameter(GL_SAMPLE_COVERAGE).kind(), kValueBoolean);
    EXPECT_FALSE(gl->getParameter(GL_SAMPLE_COVERAGE).boolean());
}

TEST_F(WebGLContextTest, TheScreenCanvasViewportParameterIsInCanvasPixelsWhateverTheScreenScale) {
    // Window 200 x 300 at ratio 2 with the canvas at (5, 0): shown at scale 2, offset (10, 0).
    StageMetrics::setScreen(200, 300, 2);
    StageMetrics::setCanvasWidth(200);
    StageMetrics::setCanvasHeight(300);
    StageMetrics::setCanvasStyleLeft(5);
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    // At scale 2 and offset 10 this box would be 200 pixels wide and start 10 in on the screen;
    // the page must still read back what it set.
    gl->viewport(0, 0, 100, 100);
    const ScriptValue box = gl->getParameter(GL_VIEWPORT);
    ASSERT_EQ(box.length(), 4u);
    const auto* values = static_cast<const int32_t*>(box.bytes());
    EXPECT_EQ((std::array<int32_t, 4>{values[0], values[1], values[2], values[3]}),
              (std::array<int32_t, 4>{0, 0, 100, 100}));
    EXPECT_EQ(gl->viewportRect, (std::array<int, 4>{0, 0, 100, 100}));
}

TEST_F(WebGLContextTest, ExtensionRegistryListsSupportedNamesInTableOrder) {
    WebGLExtensionRegistry registry;
    // The driver names the derivatives first, yet the list puts the compressed texture format
    // first: the order is the registry's own. The name without a WebGL counterpart is left out.
    registry.build("GL_OES_standard_derivatives GL_EXT_other GL_IMG_texture_compression_pvrtc");
    EXPECT_EQ(registry.supportedList(),
              (std::vector<std::string>{"WEBGL_compressed_texture_pvrtc", "OES_standard_derivatives"}));
    EXPECT_EQ(registry.extensionId("WEBKIT_OES_standard_derivatives"), WebGLExtensionRegistry::kStandardDerivatives);
    // Letter case is ignored in the vendor prefix and in the name.
    EXPECT_EQ(registry.extensionId("webkit_oes_Standard_Derivatives"), WebGLExtensionRegistry::kStandardDerivatives);
    EXPECT_EQ(registry.extensionId("MOZ_WEBGL_compressed_texture_pvrtc"),
              WebGLExtensionRegistry::kCompressedTexturePVRTC);
    // The driver string above does not report float textures, so the name gives no id.
    EXPECT_EQ(registry.extensionId("OES_texture_float"), WebGLExtensionRegistry::kNotAvailable);
    // One vendor prefix is taken off, not two in a row.
    EXPECT_EQ(registry.extensionId("MOZ_WEBKIT_OES_standard_derivatives"), WebGLExtensionRegistry::kNotAvailable);
    EXPECT_EQ(registry.extensionId("GL_EXT_other"), WebGLExtensionRegistry::kNotAvailable);
    EXPECT_TRUE(registry.hasGLExtension("GL_EXT_other"));
    // GL_EXT begins a reported name but is not one itself, so names must match whole and not as
    // substrings.
    EXPECT_FALSE(registry.hasGLExtension("GL_EXT"));
}

TEST_F(WebGLContextTest, GetExtensionMakesOneObjectOnlyForWhatTheDriverReports) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    const WebGLExtensionRegistry& registry = gl->extensionRegistry();
    EXPECT_EQ(gl->getSupportedExtensions(), registry.supportedList());

    // Capturing starts before the first getExtension call, since its warning is checked later.
    testing::LogCapture log(LOG_DEBUG);
    // Whether float textures exist depends on the driver, so both outcomes have a branch.
    const bool hasFloat = registry.hasGLExtension("GL_OES_texture_float");
    ScriptValue first = gl->getExtension("WEBKIT_OES_texture_float");
    ScriptValue second = gl->getExtension("OES_texture_float");
    if (hasFloat) {
        auto* extension = first.object() ? first.object()->as<WebGLExtensionObject>() : nullptr;
        ASSERT_NE(extension, nullptr);
        // The prefixed and the plain spelling lead to one shared object.
        EXPECT_EQ(first.object(), second.object());
        EXPECT_STREQ(extension->extensionName(), "OES_texture_float");
        EXPECT_NE(first.object()->as<OES_texture_float>(), nullptr);
    } else {
        EXPECT_EQ(first.object(), nullptr);
        EXPECT_TRUE(
            log.has("WARNING", "WebGLRenderingContextBase::getExtension WEBKIT_OES_texture_float not implemented!"));
    }
    const ScriptValue unknown = gl->getExtension("EXT_texture_filter_anisotropic");
    EXPECT_EQ(unknown.kind(), kValueObject);
    EXPECT_EQ(unknown.object(), nullptr);
    EXPECT_TRUE(
        log.has("WARNING", "WebGLRenderingContextBase::getExtension EXT_texture_filter_anisotropic not implemented!"));
}

}  // namespace
}  // namespace larch
